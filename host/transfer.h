#pragma once
// The host's jobs over a connected device: connecting, uploading the
// device's configuration, downloading a configuration into it, and editing
// one value with the actions the device description attaches to it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/method_runtime.h"

namespace host {

// Parameter index of every indexed variable, as the module's
// variable_array_val maps them.
std::map<std::string, std::int64_t> ParameterIndexes(Host& host);

struct Step {
  std::string variable;
  std::int64_t index = -1;  // -1: a host variable without index (not sent)
  bool ok = true;
  bool skipped = false;  // read only for the host: not written
  std::string message;
};

struct TransferReport {
  // A hook refused the transfer: the value of __DDC__abort_process and its text.
  std::int64_t abort_reason = 0;
  std::string abort_text;
  std::vector<Step> steps;
  bool refused() const { return abort_reason != 0; }
  std::size_t failures() const;
};

class DeviceJobs {
 public:
  DeviceJobs(Host& host, MethodRuntime& runtime);

  // Command 0, then the post-read actions of what it stored (the device's
  // identity makes the host's work online). The reason on failure.
  std::optional<std::string> Connect();
  // Reads one parameter with command 170 (or writes it with 171) under its index.
  Step Read(const std::string& variable);
  Step Write(const std::string& variable);

  // __DDC__init_upload, then every entry of upload_variables in order, read
  // from the device; the post-read actions of what was read run once the
  // whole configuration is in the host, so they see the device's values.
  TransferReport Upload();
  // __DDC__init_download, then every entry of download_variables written in
  // order (those the host shows read only are skipped, as for a user), then
  // __DDC__post_download. Writes go on after a failed one; each failure is
  // reported.
  TransferReport Download();

  // Assigns the value; online (after Connect) writes it to the device and
  // runs its post-write actions; then runs its post-edit actions.
  Step Edit(const std::string& variable, const Variant& value, bool online);

  // The text the host shows for a value of an enumerated variable.
  std::string EnumText(const std::string& variable, std::int64_t value);

 private:
  // Command 170 or 171 for the variable under its parameter index.
  Step Exchange(const std::string& variable, int command);
  // Runs a hook with __DDC__abort_process reset to 0 first; the reason it left.
  std::int64_t RunHook(const std::string& method, TransferReport& report);
  std::vector<std::string> MenuVariables(const std::string& menu);
  std::vector<std::string> Actions(const std::string& variable, int which);

  Host& host_;
  MethodRuntime& runtime_;
  std::map<std::string, std::int64_t> indexes_;
};

}  // namespace host
