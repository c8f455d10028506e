// A soak: many random jobs of a technician (writes, reads, uploads,
// downloads, table transfers, method runs) through the real ddhost against
// the simulated Quendal behind `ddhost serve`, while a relay damages the
// device's replies at random (no answer, a damaged check byte, an error
// response code, a dropped connection) and the device is restarted now and
// then. Afterwards host, device and files must agree: every parameter a job
// reported as written holds that value in the device, every job that did
// not do all it was asked said so in one line, no dataset or state file
// is damaged, and the audit trail holds exactly the writes that happened.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/robust/support/fault_proxy.h"
#include "tests/robust/support/robust_support.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;

// Parameters a job writes with `ddhost write`, each with the values it may
// take; none has actions that write other parameters, so a reported write
// decides the device's value alone.
struct Writable {
  const char* name;
  enum { Text, Number, Choice } kind;
  double low, high;  // Number: the range (values on a 0.5 grid); Choice: 0..high
};
constexpr Writable kWritables[] = {
    {"Param_AI_Tag_0", Writable::Text, 0, 0},          {"Param_AI_Tag_1", Writable::Text, 0, 0},
    {"Param_Calc_Tag_0", Writable::Text, 0, 0},        {"Param_Calc_Tag_1", Writable::Text, 0, 0},
    {"Param_AI_Damping_0", Writable::Number, 0, 999},  {"Param_AI_Damping_1", Writable::Number, 0, 999},
    {"Param_AI_DecimalPoint_0", Writable::Choice, 0, 4}, {"Param_AI_DecimalPoint_1", Writable::Choice, 0, 4},
    {"Param_DispContrast", Writable::Choice, 0, 6},
};

std::string RandomValue(const Writable& w, std::mt19937& rng) {
  switch (w.kind) {
    case Writable::Text: {
      static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
      std::string s = "T";
      const int n = static_cast<int>(rng() % 11);
      for (int i = 0; i < n; ++i) s += kChars[rng() % (sizeof kChars - 1)];
      return s;
    }
    case Writable::Number: {
      const double v = w.low + static_cast<double>(rng() % static_cast<unsigned>((w.high - w.low) * 2)) / 2;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", v);
      return buf;
    }
    case Writable::Choice:
      return std::to_string(rng() % (static_cast<unsigned>(w.high) + 1));
  }
  return {};
}

// A value as the device's state file and a dataset keep it: the written
// text for a text parameter, else its number.
nlohmann::json AsKept(const Writable& w, const std::string& written) {
  if (w.kind == Writable::Text) return written;
  return std::stod(written);
}

bool SameValue(const nlohmann::json& held, const nlohmann::json& believed) {
  if (held.is_string() || believed.is_string()) return held == believed;
  if (held.is_number() && believed.is_number()) {
    return std::fabs(held.get<double>() - believed.get<double>()) < 1e-6;
  }
  return false;
}

// Every value the host was told the device took, against the device's
// state file (saved when its server ends); the number of values checked.
std::size_t CheckDevice(const std::string& state, const std::map<std::string, nlohmann::json>& believed,
                        const std::string& when) {
  const auto held = robust::ReadJsonFile(state);
  EXPECT_TRUE(held) << "the device's state file is damaged " << when;
  if (!held) return 0;
  const auto& parameters = (*held)["parameters"];
  for (const auto& [name, value] : believed) {
    EXPECT_TRUE(parameters.contains(name) && SameValue(parameters[name], value))
        << name << ": the host was told the device took " << value.dump() << ", the device holds "
        << (parameters.contains(name) ? parameters[name].dump() : "nothing") << " " << when;
  }
  return believed.size();
}

// A failed job says so in one line on standard error, in words, with no
// library text.
void ExpectHonestFailure(const testing_support::CommandResult& r, const std::string& job) {
  EXPECT_EQ(r.exit_code, 1) << job << "\n" << r.err;
  std::string err = r.err;
  while (!err.empty() && err.back() == '\n') err.pop_back();
  EXPECT_FALSE(err.empty()) << job << " failed without a word";
  for (const char* library : {"exception", "what():", "basic_", "std::", "terminate"}) {
    EXPECT_EQ(err.find(library), std::string::npos) << job << ": " << err;
  }
}

// The audit trail's records from byte `from` on, each line parsed; a line
// that is not a whole record counts as torn (none may be: no job is killed
// here). `end` is where the next reading starts.
struct Trail {
  std::vector<nlohmann::json> records;
  int torn = 0;
  std::size_t end = 0;
};
Trail ReadTrail(const std::string& path, std::size_t from = 0) {
  Trail t;
  const std::string text = robust::ReadFile(path);
  t.end = text.size();
  std::istringstream lines(text.substr(std::min(from, text.size())));
  for (std::string line; std::getline(lines, line);) {
    auto doc = nlohmann::json::parse(line, nullptr, false);
    if (doc.is_object() && doc.contains("parameter")) t.records.push_back(std::move(doc));
    else ++t.torn;
  }
  return t;
}

bool Refused(const nlohmann::json& record) { return record.contains("refused"); }

// What one job added to the trail, checked against what the job reported:
// a reported write adds exactly its one record of the value the device took;
// a failed write at most one record; a job that only reads adds none.
void CheckJobRecords(const std::vector<nlohmann::json>& added, const std::string& job, bool reported_written,
                     const char* name, const nlohmann::json& value) {
  if (reported_written) {
    ASSERT_EQ(added.size(), 1u) << job << ": a reported write must leave exactly one record";
    EXPECT_EQ(added[0]["parameter"], name) << job;
    EXPECT_FALSE(Refused(added[0])) << job << ": " << added[0].dump();
    EXPECT_TRUE(SameValue(added[0]["new"], value)) << job << ": the trail holds " << added[0]["new"].dump();
    EXPECT_EQ(added[0]["job"], "write") << job;
  } else if (name != nullptr) {
    EXPECT_LE(added.size(), 1u) << job << ": one write asked for, more records made";
    for (const auto& r : added) EXPECT_EQ(r["parameter"], name) << job;
  } else {
    EXPECT_TRUE(added.empty()) << job << " wrote nothing, yet the trail grew by " << added.size();
  }
}

// An upload's post-read actions write each output's range and each relay's
// function, set points and hysteresis back as the device holds them: its
// records are those, at most once each, and name the upload.
void CheckUploadRecords(const std::vector<nlohmann::json>& added) {
  static const std::set<std::string> kWrittenBack = {
      "Param_AO_LowerRange_0",  "Param_AO_UpperRange_0",   "Param_AO_LowerRange_1",   "Param_AO_UpperRange_1",
      "Param_Relay_Function_0", "Param_Relay_SetPoint_0",  "Param_Relay_SetPoint2_0", "Param_Relay_Hysteresis_0",
      "Param_Relay_Function_1", "Param_Relay_SetPoint_1",  "Param_Relay_SetPoint2_1", "Param_Relay_Hysteresis_1"};
  std::set<std::string> seen;
  for (const auto& r : added) {
    const std::string name = r["parameter"].get<std::string>();
    EXPECT_EQ(r["job"], "upload") << r.dump();
    EXPECT_TRUE(kWrittenBack.count(name)) << "upload wrote " << name;
    EXPECT_TRUE(seen.insert(name).second) << "upload wrote " << name << " twice";
    if (!Refused(r) && r.contains("old") && !r["old"].is_null()) EXPECT_TRUE(SameValue(r["old"], r["new"])) << r.dump();
  }
}

// The last value the trail says each parameter took, against what the host
// was told the device holds (`unwritten`: values a download found in place
// and so did not write; the trail knows nothing of them).
void CheckTrailAgainstBelieved(const Trail& trail, const std::map<std::string, nlohmann::json>& believed,
                               const std::set<std::string>& unwritten) {
  EXPECT_EQ(trail.torn, 0) << "the audit trail holds torn lines";
  std::map<std::string, nlohmann::json> last;
  for (const auto& r : trail.records) {
    if (!Refused(r)) last[r["parameter"].get<std::string>()] = r["new"];
  }
  for (const auto& [name, value] : believed) {
    if (unwritten.count(name) != 0) continue;
    const auto it = last.find(name);
    EXPECT_TRUE(it != last.end() && SameValue(it->second, value))
        << name << ": the host was told the device took " << value.dump() << ", the trail's last record says "
        << (it != last.end() ? it->second.dump() : "nothing");
  }
}

struct Figures {
  std::map<std::string, int> jobs, failed;
  std::map<robust::Damage, int> faults;
  int restarts = 0;
  int replies = 0;
  std::size_t checked = 0;
  std::size_t records = 0;
  int total() const {
    int n = 0;
    for (const auto& [k, v] : jobs) n += v;
    return n;
  }
};

// One technician with one device of their own: jobs until the time is up.
void Technician(int id, std::chrono::seconds budget, int max_jobs, std::uint32_t seed, Figures& f) {
  robust::TempFolder dir("soak" + std::to_string(id));
  const std::string state = dir / "device.json";
  auto serve = std::make_unique<robust::Serve>(state);
  robust::FaultProxy proxy(serve->port(), seed);
  // Half the jobs run on a quiet line, half on a noisy one.
  const robust::FaultOdds noisy{.no_answer = 2, .check_byte = 12, .error_code = 12, .drop = 6};
  const std::string device = "hartip://127.0.0.1:" + std::to_string(proxy.port());
  std::mt19937 rng(seed);

  const std::string audit = dir / "audit.jsonl";
  const testing_support::EnvChanges env{{"DDHOST_AUDIT_LOG", audit}};
  std::size_t seen = 0;  // bytes of the trail already checked
  // Runs one job; `added` gets the records it appended to the trail.
  std::vector<nlohmann::json> added;
  auto run = [&](const std::vector<std::string>& args) {
    auto r = RunDdhost(args, env);
    Trail now = ReadTrail(audit, seen);
    EXPECT_EQ(now.torn, 0) << args.back() << " left a torn line in the audit trail";
    added = std::move(now.records);
    seen = now.end;
    return r;
  };

  std::map<std::string, nlohmann::json> believed;  // what the host was told the device holds
  std::set<std::string> unwritten;                 // believed without a write: a download left them
  std::string dataset = dir / "dataset.json";
  std::string good_dataset;                     // the last dataset an upload reported whole
  const auto end = std::chrono::steady_clock::now() + budget;
  while (std::chrono::steady_clock::now() < end && f.total() < max_jobs) {
    proxy.SetOdds(rng() % 2 ? noisy : robust::FaultOdds{});
    const unsigned roll = rng() % 100;
    if (roll < 45) {
      const Writable& w = kWritables[rng() % std::size(kWritables)];
      const std::string value = RandomValue(w, rng);
      ++f.jobs["write"];
      const auto r = run({"--device", device, "--timeout", "0.5", "write", w.name, value});
      CheckJobRecords(added, std::string("write ") + w.name + " " + value, r.exit_code == 0, w.name,
                      AsKept(w, value));
      if (r.exit_code == 0) {
        believed[w.name] = AsKept(w, value);
        unwritten.erase(w.name);
      } else {
        ++f.failed["write"];
        ExpectHonestFailure(r, std::string("write ") + w.name);
        believed.erase(w.name);  // the device may hold either value now
      }
    } else if (roll < 60) {
      const Writable& w = kWritables[rng() % std::size(kWritables)];
      ++f.jobs["read"];
      const auto r = run({"--device", device, "--timeout", "0.5", "read", w.name});
      CheckJobRecords(added, std::string("read ") + w.name, false, nullptr, {});
      if (r.exit_code != 0) {
        ++f.failed["read"];
        ExpectHonestFailure(r, std::string("read ") + w.name);
      } else {
        EXPECT_NE(r.out.find(w.name), std::string::npos) << r.out;
      }
    } else if (roll < 75) {
      const std::string before = robust::ReadFile(dataset);
      ++f.jobs["upload"];
      const auto r = run({"--device", device, "--timeout", "0.5", "upload", "--out", dataset});
      CheckUploadRecords(added);
      const auto doc = robust::ReadJsonFile(dataset);
      if (r.exit_code == 0) {
        ASSERT_TRUE(doc) << "upload reported success and left no whole dataset";
        EXPECT_EQ(doc->dump().find("null"), std::string::npos) << "a reported upload holds values not read";
        good_dataset = robust::ReadFile(dataset);
      } else {
        ++f.failed["upload"];
        ExpectHonestFailure(r, "upload");
        EXPECT_TRUE(robust::ReadFile(dataset) == before) << "a failed upload changed the earlier file";
      }
    } else if (roll < 85 && !good_dataset.empty()) {
      const std::string file = dir / "to_download.json";
      { std::ofstream(file, std::ios::binary) << good_dataset; }
      ++f.jobs["download"];
      const auto r = run({"--device", device, "--timeout", "0.5", "download", file});
      if (r.exit_code == 0) {
        for (const auto& record : added) EXPECT_FALSE(Refused(record)) << "a reported download: " << record.dump();
      }
      if (r.exit_code != 0) {
        ++f.failed["download"];
        ExpectHonestFailure(r, "download");
        believed.clear();  // any value may have been written
      } else {
        // The device now holds the dataset's values (the parameters tracked
        // here are all written by a download).
        believed.clear();
        const auto values = nlohmann::json::parse(good_dataset)["values"];
        for (const auto& w : kWritables) {
          if (!values.contains(w.name)) continue;
          // A readable dataset keeps the raw value beside its label and text.
          const auto& v = values[w.name];
          believed[w.name] = v.is_object() && v.contains("raw") ? v["raw"] : v;
          const bool written = std::any_of(added.begin(), added.end(), [&](const nlohmann::json& record) {
            return record["parameter"] == w.name && !Refused(record);
          });
          if (written) unwritten.erase(w.name);
          else unwritten.insert(w.name);
        }
      }
    } else if (roll < 93) {
      const bool write = rng() % 2;
      std::vector<std::string> args{"--device", device, "--timeout", "0.5", "table", write ? "write" : "read", "1"};
      if (write) {
        for (int n = 0; n < 4; ++n) {
          args.push_back("--point");
          args.push_back(std::to_string(n * 10) + ":" + std::to_string(n * 7 % 11));
        }
      }
      ++f.jobs[write ? "table write" : "table read"];
      const auto r = run(args);
      if (!write) CheckJobRecords(added, "table read", false, nullptr, {});
      if (r.exit_code != 0) {
        ++f.failed[write ? "table write" : "table read"];
        ExpectHonestFailure(r, write ? "table write" : "table read");
      }
    } else if (roll < 98) {
      ++f.jobs["method run"];
      const auto r = run({"--device", device, "--timeout", "0.5", "run", "ReadTableFromDevice_00", "--online"});
      if (r.exit_code != 0) {
        ++f.failed["method run"];
        ExpectHonestFailure(r, "run ReadTableFromDevice_00");
      }
    } else {
      // The device restarts: the server ends (keeping its state) and starts again.
      ASSERT_EQ(serve->Stop(), 0) << "serve did not end cleanly";
      f.checked += CheckDevice(state, believed, "at a restart");
      serve = std::make_unique<robust::Serve>(state);
      proxy.SetUpstream(serve->port());
      ++f.restarts;
    }
    if (::testing::Test::HasFatalFailure()) break;
  }

  proxy.SetOdds({});
  ASSERT_EQ(serve->Stop(), 0);
  f.checked += CheckDevice(state, believed, "at the end");
  const Trail trail = ReadTrail(audit);
  CheckTrailAgainstBelieved(trail, believed, unwritten);
  f.records = trail.records.size();
  if (!good_dataset.empty()) {
    EXPECT_TRUE(robust::ReadJsonFile(dataset)) << "the dataset file is damaged";
  }

  f.faults = proxy.Injected();
  f.replies = proxy.Replies();

}

TEST(Soak, RandomJobsUnderInjectedFaultsLeaveHostDeviceAndFilesInAgreement) {
  const auto budget = robust::Budget("DDHOST_SOAK_SECONDS", std::chrono::seconds(150), std::chrono::seconds(15));
  const int max_jobs = robust::Count("DDHOST_SOAK_JOBS", 100000, 100000);
  const int technicians = robust::Count("DDHOST_SOAK_TECHNICIANS", 4, 2);
  const auto seed = static_cast<std::uint32_t>(robust::Count("DDHOST_SOAK_SEED", 20261213, 20261213));
  std::vector<Figures> figures(static_cast<std::size_t>(technicians));
  std::vector<std::thread> running;
  for (int t = 0; t < technicians; ++t) {
    running.emplace_back(Technician, t, budget, max_jobs / technicians, seed + static_cast<std::uint32_t>(t),
                         std::ref(figures[static_cast<std::size_t>(t)]));
  }
  for (auto& t : running) t.join();
  Figures all;
  for (const auto& f : figures) {
    for (const auto& [k, v] : f.jobs) all.jobs[k] += v;
    for (const auto& [k, v] : f.failed) all.failed[k] += v;
    for (const auto& [k, v] : f.faults) all.faults[k] += v;
    all.restarts += f.restarts;
    all.replies += f.replies;
    all.checked += f.checked;
    all.records += f.records;
  }
  int injected = 0;
  for (const auto& [k, v] : all.faults) injected += v;
  std::printf("soak: %d technicians, %d jobs in %lld s, %d restarts of a device; faults injected into %d of %d replies:",
              technicians, all.total(), static_cast<long long>(budget.count()), all.restarts, injected, all.replies);
  for (const auto& [kind, n] : all.faults) std::printf(" %s %d,", robust::DamageName(kind), n);
  std::printf("\nsoak: jobs (failed and said so):");
  for (const auto& [kind, n] : all.jobs) std::printf(" %s %d (%d),", kind.c_str(), n, all.failed[kind]);
  std::printf("\nsoak: %zu parameter values checked in the devices against what the host was told; %zu records "
              "in the audit trails, each job's checked against what the job reported\n",
              all.checked, all.records);
  EXPECT_GT(injected, 0);
}

}  // namespace
