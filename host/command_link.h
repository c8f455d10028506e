#pragma once
// The host's HART master: sends a command the module describes and stores
// the reply. To send command N it computes the command item through the
// module (so 170 and 171 name the variable of the current
// variable_array_index), encodes the request from the current values by the
// variables' type descriptions, exchanges frames over a transport, checks
// the reply and stores what it carries.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "hart/transport.h"
#include "host/command_layout.h"
#include "host/host.h"
#include "host/identity.h"

namespace host {

// The host's own values: what a command sends and where its reply goes
// outside a method run.
class HostValues final : public CommandValues {
 public:
  explicit HostValues(Host& host) : host_(host) {}
  hostmodel::Variant Get(std::string_view name) override;
  void Store(const std::string& name, const hostmodel::Variant& value) override;
  hostmodel::Variant GetKnown(std::string_view name, Variable* known) override;
  void StoreKnown(const std::string& name, Variable* known, const hostmodel::Variant& value) override;

 private:
  Host& host_;
};

// What the host holds is sent, and the reply is kept aside, out of the
// host's values: for a command the job's own work must not see.
class AsideValues final : public CommandValues {
 public:
  explicit AsideValues(Host& host) : host_(host) {}
  hostmodel::Variant Get(std::string_view name) override;
  void Store(const std::string& name, const hostmodel::Variant& value) override { stored_[name] = value; }
  // A text the reply carried, empty when it carried none.
  std::string Text(std::string_view name) const;

 private:
  Host& host_;
  std::map<std::string, hostmodel::Variant, std::less<>> stored_;
};

struct LinkOptions {
  std::uint8_t polling_address = 0;  // the address command 0 is sent to
  // When set, the device is found by its tag with command 11 instead of by
  // its polling address.
  std::string tag;
};

class HartCommandLink final : public CommandLink {
 public:
  HartCommandLink(Host& host, std::shared_ptr<hart::Transport> transport, LinkOptions options = {});

  CommandOutcome Send(int number, CommandValues& values) override;
  void Send(int number, CommandValues& values, CommandOutcome& out) override;

  // Where command layouts come from; the module through the host unless set.
  using LayoutSource = std::function<CommandLayout(int number, CommandValues& values)>;
  void SetLayoutSource(LayoutSource source) { layout_source_ = std::move(source); }

  // The device's unique address, once a command-0 reply told it.
  const std::optional<hart::Address>& unique_address() const { return unique_; }
  // The identity of the last command-0 or command-11 reply.
  const std::optional<DeviceIdentity>& identity() const { return identity_; }
  const DeviceIdentity* ReportedIdentity() const override { return identity_ ? &*identity_ : nullptr; }
  hart::Transport& transport() { return *transport_; }

  // The layout of command N as the module describes it for these values,
  // computed anew, its fields looked up in the host (LayoutField's
  // host_variable and info_only).
  CommandLayout ModuleLayout(int number, CommandValues& values);
  // The same layout, kept: a command's layout depends only on its number
  // and the value of variable_array_index, so each pair is computed through
  // the module once per link. A computation that reported an error (an
  // index that names no parameter) is not kept, so it reports again.
  const CommandLayout& KeptLayout(int number, CommandValues& values);
  // Type code and size of a variable, from its computed attributes.
  std::optional<hart::FieldType> TypeOf(const std::string& variable);

 private:
  // A command number and the value of variable_array_index it was laid out for.
  struct LayoutKey {
    int number = 0;
    std::int64_t index = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const {
      return std::hash<std::int64_t>{}(k.index * 256 + k.number);
    }
  };
  // Computes the layout KeptLayout has not kept yet, and keeps it unless
  // the computation reported an error.
  [[gnu::noinline]] const CommandLayout& NewLayout(const LayoutKey& key, CommandValues& values);
  // The layout the source set with SetLayoutSource gives, its fields looked
  // up; kept until the next command.
  [[gnu::noinline]] const CommandLayout& GivenLayout(int number, CommandValues& values);
  const std::string& CommandName(int number);
  // What the link knows of a variable a layout names, found once: the host's
  // variable (nullptr: the host has none) and its wire type (looked up when
  // first asked; nullopt: none the host can send). The name is the entry's
  // key, which stays where it is as more are kept: the view outcomes hold.
  struct Known {
    Variable* variable = nullptr;
    bool typed = false;
    std::optional<hart::FieldType> type;
  };
  std::pair<const std::string, Known>& KnownOf(const std::string& name);
  // Fills in what LayoutField keeps of the host for every field.
  void LookUpFields(CommandLayout& layout);
  void SendOnce(int number, CommandValues& values, CommandOutcome& out);
  // Learns the unique address from a command-0 reply (frame data, status included).
  void LearnIdentity(hart::ByteSpan data);
  // Sends a bare command 0 (or command 11 with the tag) to learn the unique
  // address; the reason on failure.
  std::optional<std::string> Identify();
  // One request out, one checked reply back; the reason on failure.
  std::optional<std::string> Exchange(const hart::Frame& request, hart::Frame& reply);
  [[gnu::cold]] std::string NoAnswer(const hart::Frame& request) const;

  Host& host_;
  std::shared_ptr<hart::Transport> transport_;
  LinkOptions options_;
  LayoutSource layout_source_;
  std::optional<hart::Address> unique_;
  std::optional<DeviceIdentity> identity_;
  std::uint8_t preambles_ = 5;
  bool lost_ = false;  // the last exchange got no reply or the connection failed
  std::map<int, std::string> command_names_;
  // Node-based: a kept layout stays where it is while more are kept.
  std::unordered_map<LayoutKey, CommandLayout, LayoutKeyHash> layouts_;
  std::unordered_map<std::string, Known> known_;
  Variable* index_variable_ = nullptr;  // the host's variable_array_index (nullptr: none)
  CommandLayout unkept_;  // the last layout KeptLayout could not keep
  CommandLayout given_;   // the last layout the layout source gave
  // What the last request asked for and what its reply carried; their room
  // is reused by the next command.
  std::vector<std::pair<const char*, std::int64_t>> asked_;  // by the text of a kept name
  Encoded request_;
  DecodedReply decoded_;
};

// Text of a HART response code the command's table does not list.
std::string CommonResponseText(int code);

}  // namespace host
