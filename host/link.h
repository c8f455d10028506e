#pragma once
// How the host sends a command to the device: the command link computes the
// command's layout through the module, builds the request from current
// values, exchanges frames with the device and stores the reply.
#include <string>
#include <string_view>
#include <vector>

#include "hostmodel/variant.h"

namespace host {

class Variable;
struct DeviceIdentity;

// The values a command reads its request from and stores its reply into.
// A method run passes its own view (its unsaved assignments included).
class CommandValues {
 public:
  virtual ~CommandValues() = default;
  virtual hostmodel::Variant Get(std::string_view name) = 0;
  virtual void Store(const std::string& name, const hostmodel::Variant& value) = 0;
  // The same for a name the host has looked up already: `known` is the
  // host's variable of that name, or nullptr when it has none. Views that
  // see only the host's values take it instead of looking the name up.
  virtual hostmodel::Variant GetKnown(std::string_view name, Variable* /*known*/) { return Get(name); }
  virtual void StoreKnown(const std::string& name, Variable* /*known*/, const hostmodel::Variant& value) {
    Store(name, value);
  }
};

struct CommandOutcome {
  bool ok = false;                  // false: no answer, a malformed reply, or an error response code
  int response_code = -1;           // -1 when no reply came
  std::string message;              // what went wrong, worded for the user
  // Variables stored from the reply, in reply order: names the link keeps
  // (never copies made for the outcome), valid as long as the link.
  std::vector<std::string_view> stored;
  // The host's variable of each name of `stored` (nullptr: the host has
  // none), where the link found them when it laid the command out; empty
  // from a link that did not.
  std::vector<Variable*> stored_variables;
  std::vector<std::string> notes;   // what the host skipped or noticed while decoding
  // No reply came after the transport's own retries, or the connection
  // failed: a job stops at once instead of sending the next command.
  bool link_lost = false;
  int device_status = -1;           // the reply's device status byte; -1 when no reply came

  // As a fresh outcome, the lists keeping their room.
  void Reset() {
    ok = false;
    response_code = -1;
    message.clear();
    stored.clear();
    stored_variables.clear();
    notes.clear();
    link_lost = false;
    device_status = -1;
  }
};

class CommandLink {
 public:
  virtual ~CommandLink() = default;
  virtual CommandOutcome Send(int number, CommandValues& values) = 0;
  // The same into `out`, whose lists keep their room for a job that sends
  // one command after another: what they held goes.
  virtual void Send(int number, CommandValues& values, CommandOutcome& out) { out = Send(number, values); }
  // The identity the device's last command-0 (or command-11) reply gave,
  // decoded from the reply's own bytes; null from a link that keeps no
  // reply's bytes.
  virtual const DeviceIdentity* ReportedIdentity() const { return nullptr; }
};

}  // namespace host
