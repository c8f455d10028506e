// The audit trail: records appended whole and kept through a crash, read
// back with filters, a torn last line left out, the documented place.
#include "host/audit_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/file_io.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using host::AuditRecord;

// mkdtemp replaces the Xs with a unique name and creates the folder; the destructor removes it
// with everything inside.
struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/ddhost-audit-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

// With the default empty time, the log stamps the record with the current time, as the first test
// checks.
AuditRecord Change(std::int64_t device, const std::string& parameter, double before, double after,
                   const std::string& time = "") {
  AuditRecord r;
  r.time = time;
  r.device_id = device;
  r.tag = "TANK-01";
  r.parameter = parameter;
  r.label = "Damping";
  r.old_value = before;
  r.new_value = after;
  r.unit = std::string("s");
  r.job = "download";
  return r;
}

std::string Content(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AuditLog, EachRecordIsOneLineWithTimeUserAndBothValues) {
  TempDir dir;
  // Neither folder exists yet, so Record must create the whole path.
  const auto path = dir.path / "deep" / "folder" / "audit.jsonl";
  host::AuditLog log(path.string());
  log.Record(Change(1234, "Param_AI_Damping_0", 1.0, 2.5));
  const auto text = Content(path);
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  // ordered_json keeps the keys in file order, which lets the next lines check that order.
  const auto doc = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "device_id", "tag", "parameter", "label", "old", "new", "unit",
                                            "job", "user"}));
  EXPECT_TRUE(host::AuditTimeMs(doc["time"].get<std::string>())) << doc["time"];
  // Allows up to 60,000 ms between the stamped time and now.
  EXPECT_LE(std::abs(*host::AuditTimeMs(doc["time"].get<std::string>()) - host::AuditNowMs()), 60'000);
  EXPECT_FALSE(doc["user"].get<std::string>().empty());
  EXPECT_EQ(doc["old"], 1.0);
  EXPECT_EQ(doc["new"], 2.5);
  // Only the user may read who changed what.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The refused key appears in the JSON only when ok is false; a write that went in has no such key.
TEST(AuditLog, AWriteTheDeviceRefusedKeepsItsReason) {
  TempDir dir;
  const auto path = (dir.path / "audit.jsonl").string();
  host::AuditLog log(path);
  AuditRecord refused = Change(1234, "Param_AI_Damping_0", 1.0, 2000.0);
  refused.ok = false;
  refused.error = "Value was too high (response code 3)";
  log.Record(refused);
  log.Record(Change(1234, "Param_AI_Damping_0", 1.0, 2.5));
  const auto reading = host::ReadAuditLog(path);
  ASSERT_EQ(reading.records.size(), 2u);
  EXPECT_FALSE(reading.records[0].ok);
  EXPECT_EQ(reading.records[0].error, "Value was too high (response code 3)");
  EXPECT_EQ(reading.records[0].ToJson()["refused"], "Value was too high (response code 3)");
  EXPECT_TRUE(reading.records[1].ok);
  EXPECT_FALSE(reading.records[1].ToJson().contains("refused")) << "a write that went in has no such key";
}

// A date-only bound means midnight. Moving the bound 1 ms past B's time drops B, so the comparison
// works to the millisecond. A device with no records gives an empty list, not an error.
TEST(AuditLog, ReadingFiltersByDeviceAndTime) {
  TempDir dir;
  const auto path = (dir.path / "audit.jsonl").string();
  host::AuditLog log(path);
  log.Record(Change(1, "A", 0, 1, "2026-12-01T08:00:00.000Z"));
  log.Record(Change(2, "B", 0, 1, "2026-12-10T09:30:00.000Z"));
  log.Record(Change(1, "C", 0, 1, "2026-12-13T14:05:00.500Z"));
  struct Case {
    host::AuditFilter filter;
    std::vector<std::string> parameters;
  };
  const Case cases[] = {
      {{}, {"A", "B", "C"}},
      {{.device_id = 1}, {"A", "C"}},
      {{.device_id = 3}, {}},
      {{.since_ms = host::AuditTimeMs("2026-12-10")}, {"B", "C"}},
      {{.since_ms = host::AuditTimeMs("2026-12-10T09:30:00.001Z")}, {"C"}},
      {{.device_id = 2, .since_ms = host::AuditTimeMs("2026-12-02")}, {"B"}},
  };
  for (const auto& c : cases) {
    const auto reading = host::ReadAuditLog(path, c.filter);
    std::vector<std::string> got;
    for (const auto& r : reading.records) got.push_back(r.parameter);
    EXPECT_EQ(got, c.parameters);
    EXPECT_EQ(reading.skipped, 0u);
  }
  // An absent file is reported through the missing flag and not as a failure.
  EXPECT_TRUE(host::ReadAuditLog((dir.path / "none.jsonl").string()).missing);
}

TEST(AuditLog, ATornLastLineIsLeftOutAndTheNextRecordStartsAfreshLine) {
  TempDir dir;
  const auto path = (dir.path / "audit.jsonl").string();
  host::AuditLog log(path);
  log.Record(Change(1, "A", 0, 1));
  {
    // What a machine that stopped in the middle of a write leaves.
    std::ofstream torn(path, std::ios::app);
    // The torn text has no newline at its end, so the log must start a new line before its next
    // record; otherwise C would be glued to the fragment and lost with it.
    torn << R"({"time":"2026-12-13T14:05:00.000Z","device_id":1,"parameter":"B","ol)";
  }
  auto reading = host::ReadAuditLog(path);
  ASSERT_EQ(reading.records.size(), 1u);
  EXPECT_EQ(reading.skipped, 1u);
  log.Record(Change(1, "C", 0, 1));
  reading = host::ReadAuditLog(path);
  ASSERT_EQ(reading.records.size(), 2u);
  EXPECT_EQ(reading.records[1].parameter, "C");
  EXPECT_EQ(reading.skipped, 1u);
}

// The child writes 20 records and kills itself with SIGKILL, so anything still buffered inside
// that process would be lost. All 20 must be on disk, which requires each Record call to hand its
// line to the OS before it returns.
TEST(AuditLog, RecordsMadeBeforeACrashAreAllThere) {
  TempDir dir;
  const auto path = (dir.path / "audit.jsonl").string();
  const pid_t child = ::fork();
  if (child == 0) {
    host::AuditLog log(path);
    for (int i = 0; i < 20; ++i) log.Record(Change(7, std::string("P").append(std::to_string(i)), i, i + 1));
    ::kill(::getpid(), SIGKILL);  // no destructor, no exit handler runs
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Confirms that the child really died from the signal rather than exiting normally.
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto reading = host::ReadAuditLog(path);
  ASSERT_EQ(reading.records.size(), 20u);
  EXPECT_EQ(reading.records[19].parameter, "P19");
  EXPECT_EQ(reading.skipped, 0u);
}

// DDHOST_AUDIT_LOG wins when it is set and non-empty. Otherwise the path is
// XDG_STATE_HOME/ddhost/audit.jsonl when that variable is absolute, and
// HOME/.local/state/ddhost/audit.jsonl in every other case, a relative XDG_STATE_HOME included.
TEST(AuditLog, TheDocumentedPlace) {
  struct Case {
    std::optional<std::string> log, state, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/var/log/plant/ddhost.jsonl", "/s", "/h", "/var/log/plant/ddhost.jsonl"},
      {std::nullopt, "/s", "/h", "/s/ddhost/audit.jsonl"},
      {"", "/s", "/h", "/s/ddhost/audit.jsonl"},
      {std::nullopt, std::nullopt, "/home/alice", "/home/alice/.local/state/ddhost/audit.jsonl"},
      {std::nullopt, "relative/state", "/home/alice", "/home/alice/.local/state/ddhost/audit.jsonl"},
  };
  auto set = [](const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  };
  for (const auto& c : cases) {
    set("DDHOST_AUDIT_LOG", c.log);
    set("XDG_STATE_HOME", c.state);
    set("HOME", c.home);
    EXPECT_EQ(host::AuditLog::DefaultPath(), c.expected);
  }
}

// A folder given as the log path must raise FileError with "cannot" and the path in its message; a
// path that runs through a regular file must raise it as well.
TEST(AuditLog, AFolderOrAnUnreachablePlaceIsReportedInWords) {
  TempDir dir;
  try {
    host::AuditLog(dir.path.string()).Record(Change(1, "A", 0, 1));
    FAIL() << "a folder took a record";
  } catch (const host::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(dir.path.string()), std::string::npos) << e.what();
  }
  std::ofstream(dir.path / "file") << "x";
  EXPECT_THROW(host::AuditLog((dir.path / "file" / "audit.jsonl").string()).Record(Change(1, "A", 0, 1)),
               host::FileError);
}

// Absolute times are read as UTC. An age in s, m, h or d counts back from now: for example, 90s
// from 12:00:00 gives 11:58:30 and 7d gives 12-06 at noon. Words, month 13, hour 25, weeks,
// negative ages and empty text are all refused.
TEST(AuditTime, UserTimesAndAges) {
  const std::int64_t now = *host::AuditTimeMs("2026-12-13T12:00:00Z");
  struct Case {
    std::string text;
    std::optional<std::string> same_as;
  };
  const Case cases[] = {
      {"2026-12-13", "2026-12-13T00:00:00.000Z"},
      {"2026-12-13T14:05", "2026-12-13T14:05:00.000Z"},
      {"2026-12-13 14:05:30", "2026-12-13T14:05:30.000Z"},
      {"2026-12-13T14:05:30Z", "2026-12-13T14:05:30.000Z"},
      {"90s", "2026-12-13T11:58:30.000Z"},
      {"30m", "2026-12-13T11:30:00.000Z"},
      {"2h", "2026-12-13T10:00:00.000Z"},
      {"7d", "2026-12-06T12:00:00.000Z"},
      {"yesterday", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-12-13T25:00", std::nullopt},
      {"5w", std::nullopt},
      {"-5m", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = host::ParseAuditTime(c.text, now);
    if (!c.same_as) {
      EXPECT_FALSE(got) << c.text;
      continue;
    }
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, *host::AuditTimeMs(*c.same_as)) << c.text;
  }
  // One day after the epoch is 86,400,000 ms, and the extra millisecond shows the fraction is
  // kept.
  EXPECT_EQ(*host::AuditTimeMs("1970-01-02T00:00:00.001Z"), 86'400'001);
}

// ddhost log as a user runs it.
TEST(AuditLogCli, ShowsFiltersAndReportsALogCutShort) {
  TempDir dir;
  const auto path = (dir.path / "audit.jsonl").string();
  host::AuditLog log(path);
  log.Record(Change(1234, "Param_AI_Damping_0", 1.0, 2.5, "2026-12-13T14:05:00.000Z"));
  log.Record(Change(99, "Param_AI_Damping_0", 1.0, 3.0, "2026-12-13T15:00:00.000Z"));
  const testing_support::EnvChanges env{{"DDHOST_AUDIT_LOG", path}};

  auto r = testing_support::RunDdhost({"log", "--device", "1234"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A line reads: time, user, job, device id with its tag in parentheses, label and parameter
  // name, then old → new and the unit; old is printed as 1.0, not 1.
  EXPECT_EQ(r.out, "2026-12-13T14:05:00.000Z  " + host::ReadAuditLog(path).records[0].user +
                       "  download  device 1234 (TANK-01)  Damping [Param_AI_Damping_0]: 1.0 \u2192 2.5 s\n");

  // The 14:30 bound leaves only the 15:00 record, which belongs to device 99.
  r = testing_support::RunDdhost({"log", "--since", "2026-12-13T14:30", "--json"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["log"], path);
  ASSERT_EQ(doc["records"].size(), 1u);
  EXPECT_EQ(doc["records"][0]["device_id"], 99);
  EXPECT_EQ(doc["skipped"], 0);

  // An unfinished line is appended; the command still exits 0, shows both whole records and counts
  // the skipped line on stderr.
  std::ofstream(path, std::ios::app) << "{\"time\":";
  r = testing_support::RunDdhost({"log", "--json"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["records"].size(), 2u);
  EXPECT_NE(r.err.find("1 line(s)"), std::string::npos) << r.err;

  // A bad option value exits with 2, and the error names the option: bad[1] is --since or
  // --device.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"log", "--since", "last week"},
                                                                {"log", "--device", "tank"}}) {
    r = testing_support::RunDdhost(bad, env);
    EXPECT_EQ(r.exit_code, 2) << bad[2];
    EXPECT_NE(r.err.find(bad[1]), std::string::npos) << r.err;
  }
  // No log yet is not an error: exit 0, nothing on stdout and a note on stderr. A folder in its
  // place exits with 1.
  r = testing_support::RunDdhost({"log"}, {{"DDHOST_AUDIT_LOG", (dir.path / "none.jsonl").string()}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no value has been written yet"), std::string::npos) << r.err;
  r = testing_support::RunDdhost({"log"}, {{"DDHOST_AUDIT_LOG", dir.path.string()}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("audit log"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The device id and tag come from the host's values, the label and unit from the parameter, and an
// empty Variant for the old value is kept as null.
TEST(AuditLog, ARecordForTheConnectedDeviceNamesItAndTheParameter) {
  auto h = testing_support::LoadHost();
  h->SetValue("device_id", host::Variant(std::int64_t{1234}));
  h->SetValue("tag", host::Variant(std::string("TANK-01")));
  const auto r = host::AuditRecordFor(*h, "Param_AI_Damping_0", host::Variant(1.0), host::Variant(2.5), "edit");
  EXPECT_EQ(r.device_id, 1234);
  EXPECT_EQ(r.tag, "TANK-01");
  EXPECT_EQ(r.label, "Damping");
  EXPECT_EQ(r.unit, "s");
  EXPECT_EQ(r.old_value, 1.0);
  EXPECT_EQ(r.new_value, 2.5);
  EXPECT_EQ(r.job, "edit");
  EXPECT_TRUE(host::AuditRecordFor(*h, "Param_AI_Damping_0", host::Variant(), host::Variant(2.5), "edit")
                  .old_value.is_null());
}

}  // namespace
