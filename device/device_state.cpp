// The simulated Quendal's state kept as a JSON text between runs: what the
// device holds in its memory (parameters, identity, the saved user setup)
// and where its clock stands, so that it takes up exactly where it was.
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "hart/unambiguous_json.h"
#include "device/quendal_state.h"

namespace device {
namespace {

using Json = nlohmann::json;

// LoadState refuses any text whose "format" differs from this.
constexpr const char* kFormat = "quendal-simulated-device-state";
// LoadState also refuses any other version, so changing this makes every saved state unreadable.
constexpr int kVersion = 1;

// Every defect in a loaded state ends up as std::invalid_argument, including the messages of
// Coerce and Identity::Set that are caught and thrown again here.
[[noreturn]] void Damaged(const std::string& why) { throw std::invalid_argument(why); }

// JSON has no "not a number" nor infinities; they go as the texts that read back as them.
Json ToJson(const Variant& v) {
  if (v.IsText()) return v.AsText();
  // Integers are written as JSON integers, so FromJson takes them back as integers through
  // is_number_integer and not as doubles.
  if (v.IsInteger()) return v.AsInt();
  // An empty value is written as null, which FromJson turns back into an empty Variant.
  if (v.IsEmpty()) return nullptr;
  const double d = v.AsDouble();
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  return d;
}

Variant FromJson(const Json& j, const std::string& what) {
  // Texts, including "nan" and "inf", come back as text Variants; turning them into numbers is
  // left to Coerce or AsDouble.
  if (j.is_string()) return Variant(j.get<std::string>());
  // Told before converting: a larger number would come out negative, and might fit.
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    Damaged(what + " is " + j.dump() + ", larger than any value the device holds");
  }
  if (j.is_number_integer()) return Variant(j.get<std::int64_t>());
  // Whatever number remains here is a floating one.
  if (j.is_number()) return Variant(j.get<double>());
  if (j.is_null()) return Variant();
  // Booleans, arrays and objects end here.
  Damaged(what + " is neither a number nor a text");
}

// The object is keyed by value name, one entry for each stored value.
Json Values(const std::map<std::string, Variant, std::less<>>& values) {
  Json out = Json::object();
  for (const auto& [name, value] : values) out[name] = ToJson(value);
  return out;
}

// An empty section is accepted and then overrides nothing.
const Json& Section(const Json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_object()) Damaged(std::string("it has no '") + key + "' section");
  return *it;
}

// Only a non-negative integer that fits the signed count passes: a negative time, a fraction such
// as 1.5, or a value above INT64_MAX is damage.
std::int64_t Milliseconds(const Json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    Damaged(std::string("'") + key + "' is not a time in milliseconds");
  }
  return it->get<std::int64_t>();
}

// Each stored parameter in its own type; a parameter the file leaves out
// keeps the value it has in `into`. A setup holds only what a reset restores.
void ReadParameters(const Json& section, const ParameterStore& params, Setup& into, bool setup = false) {
  for (const auto& [name, j] : section.items()) {
    const ParameterRow* row = params.Find(name);
    // The name is checked first, so Coerce never throws std::out_of_range here.
    if (row == nullptr) Damaged("the device has no parameter " + name);
    // Only with `setup` set: a row that a reset keeps must not appear in the saved user setup.
    if (setup && row->kept_on_reset) Damaged("the user setup holds " + name + ", which no reset restores");
    try {
      into[name] = params.Coerce(name, FromJson(j, name));
    } catch (const std::invalid_argument& e) {
      Damaged(e.what());
    }
  }
}

}  // namespace

std::string SimulatedQuendal::SaveState() const {
  // The lock is held for the whole snapshot, so clock, parameters and setup all come from one
  // moment.
  std::lock_guard lock(mutex_);
  const State& s = *s_;
  Json doc = {{"format", kFormat}, {"version", kVersion}};
  doc["clock_ms"] = s.now.count();
  doc["restart_until_ms"] = s.down_until.count();
  doc["cold_start"] = s.cold_start;
  // Goes through ToJson, so hours that are not a number or are infinite are written as text.
  doc["operating_hours"] = ToJson(Variant(s.process.operating_hours()));
  doc["identity"] = Values(s.identity.All());
  Json parameters = Json::object();
  for (const auto& [name, value] : s.params.All()) parameters[name] = ToJson(value);
  doc["parameters"] = std::move(parameters);
  Json setup = Json::object();
  for (const auto& [name, value] : s.user_setup) setup[name] = ToJson(value);
  doc["user_setup"] = std::move(setup);
  // The dump indents each level by one space, leaves non-ASCII text as it is, and replaces invalid
  // UTF-8 instead of throwing; the text ends with a newline.
  return doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void SimulatedQuendal::LoadState(const std::string& text) {
  Json doc;
  try {
    // A key that appears twice arrives as hart::RepeatedKey and is reported as ambiguous, so no
    // copy of the key wins silently.
    doc = hart::ParseUnambiguous<Json>(text);
  } catch (const Json::parse_error&) {
    Damaged("it is not JSON (damaged or cut short)");
  } catch (const hart::RepeatedKey& e) {
    Damaged(std::string("it is ambiguous: ") + e.what());
  }
  // contains is checked first, so operator[] only reads an existing key.
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat) {
    Damaged("it is no state of the simulated Quendal");
  }
  if (!doc.contains("version") || doc["version"] != kVersion) {
    Damaged("it is not of state version " + std::to_string(kVersion));
  }
  // The whole state is rebuilt apart from the running one. Any throw before the swap at the end
  // leaves the device exactly as it was.
  auto fresh = std::make_unique<State>();
  State& s = *fresh;
  s.now = std::chrono::milliseconds(Milliseconds(doc, "clock_ms"));
  s.down_until = std::chrono::milliseconds(Milliseconds(doc, "restart_until_ms"));
  if (!doc.contains("cold_start") || !doc["cold_start"].is_boolean()) Damaged("'cold_start' is not true or false");
  s.cold_start = doc["cold_start"].get<bool>();

  // Identity values the file leaves out keep whatever the fresh State starts with; Set checks type
  // and maximum and works out the address again.
  for (const auto& [name, j] : Section(doc, "identity").items()) {
    if (!s.identity.Has(name)) Damaged("the device has no identity value " + name);
    try {
      s.identity.Set(name, FromJson(j, name));
    } catch (const std::invalid_argument& e) {
      Damaged(e.what());
    }
  }
  Setup parameters;
  // ReadParameters only reads the store, so the converted values are collected first and then
  // stored with Put, which checks nothing further.
  ReadParameters(Section(doc, "parameters"), s.params, parameters);
  for (const auto& [name, value] : parameters) s.params.Put(name, value);
  // The user setup starts from the factory setup, so a parameter the file leaves out of it keeps
  // its factory value.
  s.user_setup = s.FactorySetup();
  ReadParameters(Section(doc, "user_setup"), s.params, s.user_setup, true);

  // A missing entry becomes null and is refused on the next line; a text passes on to AsDouble.
  const Json hours = doc.contains("operating_hours") ? doc["operating_hours"] : Json();
  if (!hours.is_number() && !hours.is_string()) Damaged("'operating_hours' is not a number");
  // The clock goes over in seconds: clock_ms 90000 gives 90.0.
  s.process.Resume(static_cast<double>(s.now.count()) / 1000.0, FromJson(hours, "operating_hours").AsDouble());

  // The lock is taken only for the swap. The handled count and the faults are carried over from
  // the running state, since the text does not hold them.
  std::lock_guard lock(mutex_);
  s.handled = s_->handled;
  s.faults = std::move(s_->faults);
  s_ = std::move(fresh);
}

}  // namespace device
