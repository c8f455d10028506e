#pragma once
// What `ddhost web` answers, apart from HTTP: the device's identity, the
// menu trees in the page's form, edits, methods, transfers, tables, the
// audit trail and live samples, each one a job of the host run under one
// lock, since the host and the device serve one job at a time.
//
// Online (a device connected) the host holds the device's configuration,
// read when the session starts and kept up to date by every job; offline
// it holds a dataset's values, and every edit is written back to the file.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/describe.h"
#include "host/progress.h"
#include "host/transfer.h"
#include "host/watch.h"

namespace host {

// A request the page may not have: the HTTP status and one line in the
// user's words saying what failed and what to do.
class WebRefusal : public std::runtime_error {
 public:
  WebRefusal(int status, const std::string& text) : std::runtime_error(text), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Values the page never gets to see: the code that unlocks the device's
// service settings.
bool IsSecretValue(const std::string& name);

struct WebSessionOptions {
  std::string dataset_path;       // offline: the dataset being edited; empty: online
  Clock* device_clock = nullptr;  // the simulated device's clock, moved on between samples
  std::string audit_log;          // where edits and downloads are recorded (empty: the default)
  std::chrono::milliseconds busy_limit{30000};  // how long a request waits for the device
};

class WebSession {
 public:
  // Online: connects and reads the device's configuration; offline: loads
  // the dataset. Throws JobFailure in the user's words.
  WebSession(DeviceJobs& jobs, WebSessionOptions options);
  ~WebSession();

  bool online() const { return options_.dataset_path.empty(); }
  // The device gave no answer to the last sample.
  bool lost() const { return lost_; }

  Json Identity();
  // which: online, offline, observe, trend.
  Json Menu(const std::string& which, const std::string& lang);
  Json Value(const std::string& name);
  Json Edit(const Json& body, const std::string& lang);
  Json RunMethod(const std::string& name, const std::string& lang, ProgressObserver& progress);
  Json Upload(ProgressObserver& progress);
  Json Diff(const std::string& dataset, const std::string& lang);
  Json Download(const std::string& dataset, const std::string& lang, ProgressObserver& progress);
  Json TableRead(int table, ProgressObserver& progress);
  Json TableWrite(int table, const Json& body, ProgressObserver& progress);
  Json Audit();
  // The module's icon ("device" or "manufacturer") as a PNG file.
  std::string Icon(const std::string& which);
  std::vector<std::string> Languages();

  // One sample of the observe and trend menus' values, in the page's form
  // for each language asked for; nullopt when offline, when the device is
  // busy with a job (the sample is skipped), or when it gave no answer
  // (`lost` then says why). The simulated device's clock moves on by the
  // interval first.
  std::optional<std::map<std::string, Json>> TakeSample(double interval_seconds,
                                                        const std::set<std::string>& languages, std::string* lost);

 private:
  std::unique_lock<std::timed_mutex> Lock();
  void NeedDevice(const std::string& what) const;
  void Resync();
  Json ChangeJson(const std::string& name, const Json& old_value, const Json& new_value,
                  const std::string& old_display, const std::string& new_display, const std::string& lang);
  void Record(const std::string& name, const Variant& before, const Variant& after, const std::string& job);
  // Every value that differs from `before` now, as changes; each recorded in
  // the audit trail under `job` unless it is null.
  Json ChangesSince(const std::map<std::string, Variant>& before, const std::string& lang, const char* job);
  void KeepDataset();

  DeviceJobs& jobs_;
  Host& host_;
  WebSessionOptions options_;
  std::timed_mutex device_;
  Json dataset_;  // offline: the document being edited
  Json dataset_identity_;
  std::unique_ptr<Sampler> sampler_;
  std::atomic<bool> lost_{false};
  std::vector<std::string> languages_;
};

}  // namespace host
