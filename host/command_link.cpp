/*
 * Sends a HART command the module describes and stores what its reply carries. Send resets the
 * outcome and runs SendOnce. SendOnce finds the command's layout, either from a set layout source
 * or computed through the host and kept per command number and index value. It then encodes the
 * request and, when the unique address is needed but not yet known, learns it through Identify.
 * After one frame pair through Exchange, it judges the response code against the layout's table
 * and stores the decoded values through the given CommandValues. The Known entries, kept layouts
 * and reused request, reply and asked buffers live as long as the link, and lost_ carries a
 * transport loss from Exchange out to the outcome.
 */
#include "host/command_link.h"

#include <algorithm>

namespace host {
namespace {

using hostmodel::Variant;

// The host variable whose value decides which layout a command gets; its value is half of every
// LayoutKey.
constexpr std::string_view kIndexVariable = "variable_array_index";

// Sets a host value for the time of a computation and puts the old one back.
class Overlay {
 public:
  // Only an existing variable whose value differs is changed; otherwise old_ stays empty and the
  // destructor puts nothing back. name_ is a view, so the name must outlive the Overlay.
  Overlay(Host& host, std::string_view name, const Variant& value) : host_(host), name_(name) {
    if (auto v = host.FindVariable(name); v && !(v->value == value)) {
      old_ = v->value;
      v->value = value;
    }
  }
  // Runs on every way out of the scope, including a throw from ComputeCommand, so the host never
  // keeps the run's index.
  ~Overlay() {
    if (old_) host_.SetValue(name_, *old_);
  }
  // A copy would put the old value back twice.
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

 private:
  Host& host_;
  std::string_view name_;
  std::optional<Variant> old_;
};

// The words of a failed exchange or step, made only when there is one
// (kept out of the path every good reply takes).
[[gnu::cold, gnu::noinline]] std::string Which(const hart::Frame& request) {
  return "command " + std::to_string(request.command);
}

[[gnu::cold, gnu::noinline]] std::string MalformedReply(const hart::Frame& request, const std::string& why) {
  return "malformed reply to " + Which(request) + ": " + why;
}

// A well-formed reply that does not answer the request, in the order the
// link checks it.
[[gnu::cold, gnu::noinline]] std::string WrongReply(const hart::Frame& request, const hart::Frame& reply) {
  // The checks follow the order of Exchange's condition; when none of the first three holds, the
  // communication-error bit is the only reason left.
  if (reply.type != hart::FrameType::SlaveToMaster) {
    return "the answer to " + Which(request) + " is no reply frame (frame type " +
           std::to_string(static_cast<int>(reply.type)) + ")";
  }
  if (reply.command != request.command) {
    return "reply to command " + std::to_string(reply.command) + " where " + Which(request) + " was sent";
  }
  if (!reply.address.SameDevice(request.address)) return "reply to " + Which(request) + " from another address";
  return "the device reported a communication error in " + Which(request) + ": " +
         hart::CommErrorText(reply.response_code());
}

[[gnu::cold, gnu::noinline]] std::string UnlistedCode(int code, int number) {
  return "response code " + std::to_string(code) + " (" + CommonResponseText(code) + "), which command " +
         std::to_string(number) + " does not list";
}

[[gnu::cold, gnu::noinline]] std::string Warning(int code, const ResponseCodeEntry& entry) {
  return "warning " + std::to_string(code) + ": " + EnglishText(entry.description);
}

[[gnu::cold, gnu::noinline]] std::string OtherAnswer(std::string_view variable, const Variant& value,
                                                      std::int64_t asked) {
  return "the device answered " + std::string(variable) + " " + value.AsText() + " to a request for " +
         std::to_string(asked) + "; the reply was not stored";
}

[[gnu::cold, gnu::noinline]] std::string NoNumber(int number) {
  return "command " + std::to_string(number) + " has no one-byte HART number";
}

[[gnu::cold, gnu::noinline]] std::string NotComputed(int number, const std::exception& e) {
  return "cannot compute command " + std::to_string(number) + ": " + e.what();
}

[[gnu::cold, gnu::noinline]] std::string Informational(const std::string& variable) {
  return variable + " is informational in the reply; not stored";
}

}  // namespace

// Identify recognises this failure by the leading words "no answer", so changing the start of this
// text changes what Identify reports.
std::string HartCommandLink::NoAnswer(const hart::Frame& request) const {
  return "no answer from " + transport_->Describe() + " to " + Which(request);
}

// A name the host does not have reads as a default Variant, and Store ignores it.
Variant HostValues::Get(std::string_view name) {
  auto v = host_.FindVariable(name);
  return v ? v->value : Variant();
}

void HostValues::Store(const std::string& name, const Variant& value) {
  if (auto v = host_.FindVariable(name)) v->value = value;
}

// A variable already looked up skips the search by name; nullptr falls back to it.
Variant HostValues::GetKnown(std::string_view name, Variable* known) {
  return known ? known->value : Get(name);
}

void HostValues::StoreKnown(const std::string& name, Variable* known, const Variant& value) {
  if (known) {
    known->value = value;
  } else {
    Store(name, value);
  }
}

// A value a reply stored aside wins over the host's, so later requests of the same job see it
// while the host's values stay as they were.
Variant AsideValues::Get(std::string_view name) {
  auto it = stored_.find(name);
  return it != stored_.end() ? it->second : host_.GetValue(name);
}

std::string AsideValues::Text(std::string_view name) const {
  auto it = stored_.find(name);
  return it != stored_.end() ? it->second.AsText() : std::string();
}

// Looked up once; nullptr when the host has no such variable, and then GetKnown searches by name
// each time.
HartCommandLink::HartCommandLink(Host& host, std::shared_ptr<hart::Transport> transport,
                                 LinkOptions options)
    : host_(host),
      transport_(std::move(transport)),
      options_(options),
      index_variable_(host.FindVariable(kIndexVariable).get()) {}

// Built on first use by computing every command item in the registry; an item without a number is
// skipped, and a later item with the same number replaces an earlier one.
const std::string& HartCommandLink::CommandName(int number) {
  if (command_names_.empty()) {
    // Computing a command may report to the error log (an index that
    // resolves to nothing); looking up the numbers is no user request.
    const std::size_t logged = host_.errors().texts.size();
    for (const auto& item : host_.registry().items) {
      if (item->ref && item->ref->Kind() == hostmodel::ItemKind::Command) {
        auto cmd = host_.ComputeCommand(item->name());
        if (cmd->number) command_names_[*cmd->number] = item->name();
      }
    }
    // Drops whatever this scan logged, so only entries older than the scan remain.
    host_.errors().texts.resize(logged);
  }
  auto it = command_names_.find(number);
  if (it == command_names_.end()) {
    throw HostError("the module describes no command " + std::to_string(number));
  }
  return it->second;
}

// try_emplace looks up the host variable only the first time a name is seen. The returned entry's
// key is the one string kept for that name; its address stays fixed because unordered_map nodes do
// not move on rehash.
std::pair<const std::string, HartCommandLink::Known>& HartCommandLink::KnownOf(const std::string& name) {
  auto [it, fresh] = known_.try_emplace(name);
  if (fresh) it->second.variable = host_.FindVariable(name).get();
  return *it;
}

std::optional<hart::FieldType> HartCommandLink::TypeOf(const std::string& variable) {
  Known& known = KnownOf(variable).second;
  // typed marks the lookup as done even when it found no type, so a variable without a sendable
  // type is not examined again.
  if (known.typed) return known.type;
  known.typed = true;
  if (known.variable != nullptr) {
    auto computed = host_.StandingAttributes(*known.variable);
    if (auto* spec = dynamic_cast<const TypeSpec*>(computed->spec.get()); spec && spec->code) {
      // A spec without a size gives size 0, and a type the codec does not support leaves the
      // result nullopt.
      hart::FieldType t{*spec->code, spec->size.value_or(0)};
      if (hart::Supported(t)) known.type = t;
    }
  }
  return known.type;
}

CommandLayout HartCommandLink::ModuleLayout(int number, CommandValues& values) {
  const std::string& name = CommandName(number);
  // The run's own view of the index decides which parameter 170 and 171 name.
  Overlay index(host_, kIndexVariable, values.Get(kIndexVariable));
  auto command = host_.ComputeCommand(name);
  // Field types come from TypeOf, so each variable's attributes are computed at most once per
  // link.
  CommandLayout layout = LayoutOf(*command, [this](const std::string& v) { return TypeOf(v); });
  LookUpFields(layout);
  return layout;
}

void HartCommandLink::LookUpFields(CommandLayout& layout) {
  const auto variable = [](const LayoutField& f) { return f.kind == LayoutField::Kind::Variable; };
  for (auto* fields : {&layout.request, &layout.reply}) {
    for (auto& f : *fields) {
      if (!variable(f)) {
        // Non-variable fields are cleared, so nothing points into known_ for them.
        f.host_variable = nullptr;
        f.kept_name = {};
        continue;
      }
      const auto& [name, known] = KnownOf(f.variable);
      f.host_variable = known.variable;
      f.kept_name = name;
    }
  }
  // The same name is the same kept text.
  const auto any_names = [&](const std::vector<LayoutField>& fields, const LayoutField& f, auto flag) {
    return std::any_of(fields.begin(), fields.end(), [&](const LayoutField& g) {
      // Comparing data() pointers works because every kept_name views the one key known_ holds for
      // that name.
      return g.*flag && variable(g) && g.kept_name.data() == f.kept_name.data();
    });
  };
  for (auto& f : layout.reply) {
    // A reply field counts as informational when any reply field flagged info names the same
    // variable, itself included.
    f.info_only = variable(f) && any_names(layout.reply, f, &LayoutField::info);
    // Marks reply fields whose variable a request INDEX item also names; SendOnce checks these
    // against what was asked.
    f.answers_index = variable(f) && any_names(layout.request, f, &LayoutField::index);
  }
}

const CommandLayout& HartCommandLink::KeptLayout(int number, CommandValues& values) {
  const Variant index = values.GetKnown(kIndexVariable, index_variable_);
  // A non-integer index has no key, so the layout is computed every time and lives in unkept_
  // until the next such call.
  if (!index.IsInteger()) [[unlikely]] return unkept_ = ModuleLayout(number, values);
  // For example, command 170 with index 3 gives key {170, 3}, which LayoutKeyHash hashes as 3 *
  // 256 + 170 = 938.
  const LayoutKey key{number, index.AsInt()};
  if (auto it = layouts_.find(key); it != layouts_.end()) [[likely]] return it->second;
  return NewLayout(key, values);
}

const CommandLayout& HartCommandLink::GivenLayout(int number, CommandValues& values) {
  // The source is asked on every command and nothing is kept; given_ is overwritten each time, so
  // the reference holds only until the next command.
  given_ = layout_source_(number, values);
  LookUpFields(given_);
  return given_;
}

const CommandLayout& HartCommandLink::NewLayout(const LayoutKey& key, CommandValues& values) {
  const std::size_t logged = host_.errors().texts.size();
  CommandLayout layout = ModuleLayout(key.number, values);
  // A computation that added to the error log goes to unkept_ instead of layouts_, so the next
  // send computes it again and logs again.
  if (host_.errors().texts.size() != logged) return unkept_ = std::move(layout);
  return layouts_.emplace(key, std::move(layout)).first->second;
}

void HartCommandLink::LearnIdentity(hart::ByteSpan data) {
  if (data.size() < 2) return;
  // The first two data bytes are the response code and device status; fewer than two, or an
  // identity that does not decode, leave what was learned before.
  auto decoded = DecodeIdentity(data.subspan(2));
  if (!decoded.identity) return;
  identity_ = decoded.identity;
  unique_ = identity_->UniqueAddress();
  // For example, a device asking for 3 preambles gets 5, and one asking for 25 gets 20.
  preambles_ = static_cast<std::uint8_t>(std::clamp<int>(identity_->request_preambles, 5, 20));
}

std::optional<std::string> HartCommandLink::Exchange(const hart::Frame& request, hart::Frame& reply) {
  hart::Bytes answer;
  try {
    answer = transport_->Exchange(hart::EncodeFrame(request));
  } catch (const hart::TransportError& e) {
    // Only a transport error or an empty answer count as a lost link; malformed or wrong replies
    // do not.
    lost_ = true;
    return std::string(e.what());
  }
  if (answer.empty()) [[unlikely]] {
    lost_ = true;
    return NoAnswer(request);
  }
  auto decoded = hart::DecodeFrame(answer, {transport_->MinReplyPreambles()});
  if (!decoded.ok()) [[unlikely]] return MalformedReply(request, decoded.message);
  // The reply is already overwritten when a check below fails, so callers must not read it after a
  // failure.
  reply = std::move(*decoded.frame);
  if (reply.type != hart::FrameType::SlaveToMaster || reply.command != request.command ||
      !reply.address.SameDevice(request.address) || (reply.response_code() & hart::kCommError)) [[unlikely]] {
    return WrongReply(request, reply);
  }
  return std::nullopt;
}

std::optional<std::string> HartCommandLink::Identify() {
  hart::Frame reply;
  if (!options_.tag.empty()) {
    // Command 11 goes to the broadcast address; only the device with the tag answers.
    hart::Bytes tag;
    // The tag is packed into 8 bytes; a tag that does not pack fails before anything is sent.
    if (auto why = hart::PutPackedAscii(options_.tag, 8, tag)) return "the tag " + options_.tag + ": " + *why;
    auto request = hart::Request(hart::Address::Unique(0, 0, 0), 11, tag, preambles_);
    if (auto why = Exchange(request, reply)) {
      // Only the NoAnswer text is reworded for the tag; a transport error's own text passes
      // through.
      if (why->rfind("no answer", 0) == 0) return "no device answers to the tag " + options_.tag;
      return why;
    }
  } else {
    auto request = hart::Request(hart::Address::Polling(options_.polling_address), 0, {}, preambles_);
    if (auto why = Exchange(request, reply)) return why;
  }
  // The command-11 reply is read the same way as a command-0 reply.
  LearnIdentity(reply.data);
  if (!unique_) {
    return std::string("the command-") + (options_.tag.empty() ? "0" : "11") +
           " reply does not tell the device's unique address";
  }
  return std::nullopt;
}

CommandOutcome HartCommandLink::Send(int number, CommandValues& values) {
  CommandOutcome out;
  Send(number, values, out);
  return out;
}

void HartCommandLink::Send(int number, CommandValues& values, CommandOutcome& out) {
  // The outcome is reset first, so a reused outcome carries nothing from an earlier command.
  out.Reset();
  SendOnce(number, values, out);
  out.link_lost = lost_;
  // Cleared after copying, so a later outcome never reports this command's loss.
  lost_ = false;
}

void HartCommandLink::SendOnce(int number, CommandValues& values, CommandOutcome& out) {
  lost_ = false;
  // The command number travels as one byte, so only 0 to 255 can be sent.
  if (number < 0 || number > 255) [[unlikely]] {
    out.message = NoNumber(number);
    return;
  }
  const CommandLayout* found = nullptr;
  try {
    // A set layout source takes precedence over the module; any exception while computing becomes
    // the outcome's message.
    found = layout_source_ ? &GivenLayout(number, values) : &KeptLayout(number, values);
  } catch (const std::exception& e) {
    out.message = NotComputed(number, e);
    return;
  }
  const CommandLayout& layout = *found;
  Encoded& request = request_;
  EncodeRequest(layout, values, request);
  if (!request.ok()) [[unlikely]] {
    out.message = request.error;
    return;
  }
  // What the request's INDEX items asked for; the reply must answer the same.
  // (Read before the reply stores anything.)
  auto& asked = asked_;
  asked.clear();
  for (const auto& f : layout.request) {
    if (f.index && f.kind == LayoutField::Kind::Variable) {
      // If two INDEX items name the same variable, the later value replaces the earlier one.
      const std::int64_t v = values.GetKnown(f.variable, f.host_variable).AsInt();
      // The link keeps one text per name: the same name is the same text.
      auto same = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == f.kept_name.data(); });
      if (same == asked.end()) {
        asked.emplace_back(f.kept_name.data(), v);
      } else {
        same->second = v;
      }
    }
  }

  // With a tag, even command 0 goes to the address command 11 found.
  const bool by_tag = !options_.tag.empty();
  // Only command 0 without a tag can go to the polling address; anything else needs the unique
  // address first.
  if ((number != 0 || by_tag) && !unique_) [[unlikely]] {
    if (auto why = Identify()) {
      out.message = "cannot reach the device: " + *why;
      return;
    }
    out.notes.push_back(by_tag ? "the host found the device by its tag with command 11 first"
                               : "the host read the device's unique address with command 0 first");
  }
  const hart::Address address =
      number == 0 && !by_tag ? hart::Address::Polling(options_.polling_address) : *unique_;
  hart::Frame reply;
  // The encoded bytes are moved into the frame rather than copied.
  hart::Frame sent = hart::Request(address, static_cast<std::uint8_t>(number), std::move(request.data), preambles_);
  auto why = Exchange(sent, reply);
  request.data = std::move(sent.data);  // its room serves the next request
  if (why) [[unlikely]] {
    out.message = std::move(*why);
    return;
  }

  const int code = reply.response_code();
  out.response_code = code;
  out.device_status = reply.device_status();
  const ResponseCodeEntry* entry = layout.FindCode(code);
  // An unlisted code or an entry of type 3 or more fails the step; types 1 and 2 only add a
  // warning note, and type 0 is success.
  bool failed = entry == nullptr || entry->type >= 3;
  if (entry == nullptr) [[unlikely]] {
    out.message = UnlistedCode(code, number);
  } else if (failed) [[unlikely]] {
    out.message = EnglishText(entry->description);
  } else if (entry->type > 0) [[unlikely]] {
    out.notes.push_back(Warning(code, *entry));
  }

  DecodedReply& decoded = decoded_;
  // The reply is decoded even after a failure, so the status bytes can still be stored.
  DecodeReply(layout, reply.data, decoded);
  if (!decoded.notes.empty()) [[unlikely]] {
    out.notes.insert(out.notes.end(), decoded.notes.begin(), decoded.notes.end());
  }
  for (const auto& v : decoded.values) {
    if (!v.field->answers_index) [[likely]] continue;
    auto it = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == v.field->kept_name.data(); });
    // Only the first mismatch sets the message, and a reply value whose name was not asked is not
    // checked.
    if (!failed && it != asked.end() && v.value.AsInt() != it->second) [[unlikely]] {
      failed = true;
      out.message = OtherAnswer(v.variable(), v.value, it->second);
    }
  }
  // Only a note; this status bit does not fail the step.
  if (reply.device_status() & 0x20) [[unlikely]] out.notes.push_back("the device reports a restart (cold start)");

  out.stored.reserve(decoded.values.size());
  out.stored_variables.reserve(decoded.values.size());
  for (const auto& v : decoded.values) {
    // A failed step keeps only what the two status bytes carry.
    if (failed && v.offset >= 2) continue;
    // Informational values are neither stored nor listed in stored.
    if (v.field->info_only) [[unlikely]] {
      out.notes.push_back(Informational(v.field->variable));
      continue;
    }
    values.StoreKnown(v.field->variable, v.field->host_variable, v.value);
    // These views point into known_, so they stay valid as long as the link does.
    out.stored.push_back(v.field->kept_name);
    out.stored_variables.push_back(v.field->host_variable);
  }
  // Only a successful command 0 refreshes the identity, unique address and preamble count.
  if (number == 0 && !failed) LearnIdentity(reply.data);
  out.ok = !failed;
}

std::string CommonResponseText(int code) {
  switch (code) {
    case 0: return "Success";
    case 2: return "Invalid selection";
    case 3: return "Passed parameter too large";
    case 4: return "Passed parameter too small";
    case 5: return "Too few data bytes received";
    case 6: return "Device-specific command error";
    case 7: return "In write protect mode";
    case 16: return "Access restricted";
    case 32: return "Busy";
    case 33: return "Delayed response initiated";
    case 34: return "Delayed response running";
    case 35: return "Delayed response dead";
    case 36: return "Delayed response conflict";
    case 64: return "Command not implemented";
    // Codes missing from this table all get the same fallback text.
    default: return "no text known";
  }
}

}  // namespace host
