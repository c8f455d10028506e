#pragma once
// The audit trail: every value the host writes into a device, one JSON line
// per parameter, appended to a log that outlives the job.
//
// Where: the file DDHOST_AUDIT_LOG names when it is set; otherwise
// $XDG_STATE_HOME/ddhost/audit.jsonl, or ~/.local/state/ddhost/audit.jsonl
// when XDG_STATE_HOME is not set (the folders are made on first use, for the
// user only).
//
// A record is one line:
//   {"time":"2026-12-13T14:41:40.123Z","device_id":1234,"tag":"TANK-01",
//    "parameter":"Param_AI_Damping_0","label":"Damping","old":1.0,"new":2.5,
//    "unit":"s","job":"download","user":"alice"}
// `old` and `new` hold the values as the device holds them (null when the
// value before the write is not known). A write the device refused carries
// one more key, "refused", with the device's reason; `new` is then the value
// that was sent. Each record goes to the file in one
// write, opened for appending, and is flushed to disk before Record returns,
// so a job that crashes leaves every record it made whole; at worst the
// record being written when the machine stopped is torn, and readers skip it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostmodel/variant.h"

namespace host {

class Host;

struct AuditRecord {
  std::string time;  // UTC, ISO 8601 with milliseconds; Record fills it in when empty
  std::optional<std::int64_t> device_id;
  std::string tag;
  std::string parameter;
  std::string label;
  nlohmann::ordered_json old_value;  // null: not known
  nlohmann::ordered_json new_value;
  std::string unit;
  std::string job;   // write, edit, download, table write
  std::string user;  // Record fills in the user running the host when empty
  // Whether the device took the value; a refused write keeps the device's
  // reason ("refused" in the record, present only then).
  bool ok = true;
  std::string error;

  nlohmann::ordered_json ToJson() const;
  // A record from one line's document; nullopt when it is none.
  static std::optional<AuditRecord> FromJson(const nlohmann::ordered_json& doc);
};

class AuditLog {
 public:
  // The log at `path`; DefaultPath() for the documented place.
  explicit AuditLog(std::string path);
  // DDHOST_AUDIT_LOG, else the XDG state folder's ddhost/audit.jsonl.
  static std::string DefaultPath();

  // Appends one record whole and flushed to disk. Throws FileError (the
  // user's words: which file, why) when it cannot.
  void Record(AuditRecord record) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct AuditFilter {
  std::optional<std::int64_t> device_id{};
  std::optional<std::int64_t> since_ms{};  // records at or after this time (ms since 1970, UTC)
};

struct AuditReading {
  std::vector<AuditRecord> records;  // in the order they were appended
  std::size_t skipped = 0;           // lines that are no record (a torn last line, damage)
  bool missing = false;              // no log yet
};

// The largest log `ddhost log` reads: over a million records, years of a
// technician's work. Records go on being appended beyond it; the log is then
// to be moved away as an archive. A line longer than any record is damage.
inline constexpr std::uint64_t kAuditLogReadLimit = std::uint64_t{256} << 20;
inline constexpr std::size_t kLongestAuditLine = std::size_t{1} << 20;

// Reads the log, keeping the records the filter lets through. A missing file
// is an empty log. Throws FileError when the file cannot be read, is no
// regular file (a device, a pipe) or is larger than kAuditLogReadLimit.
AuditReading ReadAuditLog(const std::string& path, const AuditFilter& filter = {});

// A time a user gives: "2026-12-13", "2026-12-13T14:05", "2026-12-13 14:05:30",
// each optionally ending in "Z" (all UTC), or an age back from `now_ms`: "90s",
// "30m", "2h", "7d". Milliseconds since 1970; nullopt when it is none of these.
std::optional<std::int64_t> ParseAuditTime(const std::string& text, std::int64_t now_ms);
// Milliseconds since 1970 of a record's time; nullopt when malformed.
std::optional<std::int64_t> AuditTimeMs(const std::string& iso);
// The record for one parameter written into the connected device: the
// device's id and tag and the parameter's label and unit as the host holds
// them now, the values before and after as the device holds them (an empty
// `before`: not known). `job` names what wrote it (write, edit, download,
// table write).
AuditRecord AuditRecordFor(Host& host, const std::string& parameter, const hostmodel::Variant& before,
                           const hostmodel::Variant& after, const std::string& job);

// The present time as a record has it.
std::string AuditNow();
std::int64_t AuditNowMs();

}  // namespace host
