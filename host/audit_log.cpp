/*
 * Appends audit records to a log file as one JSON line each, and reads them back through a filter.
 * Record turns an AuditRecord into a line with ToJson, makes the folder and file owner-only when
 * they are missing, opens without waiting so that a pipe is refused, then writes and syncs the
 * file, and also the folder for a new file. ReadAuditLog reads up to the size the file had when
 * opened, splits it at newlines and hands each line to TakeLine, which parses it through FromJson
 * and applies the device and time filters. Unreadable or overlong lines only raise the skip count.
 * Times are UTC texts with milliseconds, which AuditTimeMs turns into milliseconds since 1970.
 */
#include "host/audit_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <filesystem>

#include "host/file_io.h"

namespace host {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& reason) {
  throw FileError("cannot " + what + " the audit log '" + path + "': " + reason +
                  "; set DDHOST_AUDIT_LOG to keep it elsewhere");
}

// Common error numbers get a short wording for the message; any other keeps the strerror text.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  std::string reason = std::strerror(error);
  if (error == ENOSPC) reason = "the disk is full";
  if (error == EACCES || error == EPERM) reason = "permission denied";
  if (error == EISDIR) reason = "it is a folder";
  if (error == ENXIO) reason = "it is a pipe or socket, not a file";
  Fail(what, path, reason);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Tries the password entry of the effective user first, then USER, then LOGNAME, and falls back to
// the numeric id.
std::string UserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  for (const char* name : {"USER", "LOGNAME"}) {
    if (!Env(name).empty()) return Env(name);
  }
  return "uid " + std::to_string(::geteuid());
}

// HOME wins over the password entry; the current folder is the last resort.
std::string HomeFolder() {
  if (!Env("HOME").empty()) return Env("HOME");
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March so that the leap day falls at the end of a year. An era is 400 years
  // of 146097 days. Tracing the first day of 1970 gives y=1969, era=4, yoe=369, doy=306 and
  // doe=135080, and 4*146097+135080-719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Writes the whole line with one write; a short write is reported, since a
// record is either whole in the file or a failure the job reports.
void AppendLine(int fd, const std::string& path, const std::string& line) {
  // Only an interrupted write is retried. A write that takes part of the line is reported as a
  // full disk, so that no record is half written without an error.
  ssize_t n;
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) Fail("append to", path, errno);
  if (static_cast<std::size_t>(n) != line.size()) Fail("append to", path, ENOSPC);
}

}  // namespace

nlohmann::ordered_json AuditRecord::ToJson() const {
  nlohmann::ordered_json doc = {{"time", time},
          {"device_id", device_id ? nlohmann::ordered_json(*device_id) : nlohmann::ordered_json(nullptr)},
          {"tag", tag},
          {"parameter", parameter},
          {"label", label},
          {"old", old_value},
          {"new", new_value},
          {"unit", unit},
          {"job", job},
          {"user", user}};
  // The refused member appears only on failure, and an empty error text still marks it.
  if (!ok) doc["refused"] = error.empty() ? std::string("refused") : error;
  return doc;
}

std::optional<AuditRecord> AuditRecord::FromJson(const nlohmann::ordered_json& doc) {
  // Time and parameter must be strings; anything less is not a record, and the reader counts the
  // line as skipped.
  if (!doc.is_object() || !doc.contains("time") || !doc["time"].is_string() || !doc.contains("parameter") ||
      !doc["parameter"].is_string()) {
    return std::nullopt;
  }
  auto text = [&](const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  AuditRecord r;
  r.time = text("time");
  r.parameter = text("parameter");
  r.tag = text("tag");
  r.label = text("label");
  r.unit = text("unit");
  r.job = text("job");
  r.user = text("user");
  // A device id is taken only when it is an integer; otherwise it stays unset.
  if (auto it = doc.find("device_id"); it != doc.end() && it->is_number_integer()) r.device_id = it->get<std::int64_t>();
  r.old_value = doc.value("old", nlohmann::ordered_json());
  r.new_value = doc.value("new", nlohmann::ordered_json());
  // The presence of refused marks a failure, whatever its value; a text that is not a string
  // becomes "refused".
  if (auto it = doc.find("refused"); it != doc.end()) {
    r.ok = false;
    r.error = it->is_string() ? it->get<std::string>() : std::string("refused");
  }
  return r;
}

AuditLog::AuditLog(std::string path) : path_(std::move(path)) {}

std::string AuditLog::DefaultPath() {
  // An explicit setting wins; otherwise an absolute XDG_STATE_HOME is used, else ~/.local/state
  // under the home folder.
  if (!Env("DDHOST_AUDIT_LOG").empty()) return Env("DDHOST_AUDIT_LOG");
  std::filesystem::path state = Env("XDG_STATE_HOME");
  // The XDG rules ignore a relative setting.
  if (state.empty() || state.is_relative()) state = std::filesystem::path(HomeFolder()) / ".local" / "state";
  return (state / "ddhost" / "audit.jsonl").string();
}

void AuditLog::Record(AuditRecord record) const {
  if (record.time.empty()) record.time = AuditNow();
  if (record.user.empty()) record.user = UserName();
  // Texts from a device need not be valid UTF-8; they are kept readable
  // rather than refused, so the record is never lost over a character.
  std::string line = record.ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  const std::filesystem::path target(path_);
  bool created = false;
  // The folder is made only when missing, then limited to its owner; existing folders keep their
  // permissions.
  if (target.has_parent_path() && !std::filesystem::exists(target.parent_path())) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) Fail("make the folder of", path_, ec.value());
    std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all, ec);
  }
  // Opened without waiting, and a pipe refused: a record must never hang a
  // job on a reader that is not there. A device such as /dev/null takes it.
  int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // The first open lacks O_CREAT, so an existing file keeps its mode. Only when the file does not
  // exist is it created with mode 0600, and created notes that its folder entry must be synced.
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    created = fd >= 0;
  }
  if (fd < 0) Fail("open", path_, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    Fail("open", path_, error);
  }
  // Only regular files and character devices such as /dev/null are written to.
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
    ::close(fd);
    Fail("append to", path_, NotAFile(st.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A record torn by an earlier crash has no line end: the new record starts
  // on a line of its own, so the torn one cannot take it down with it.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    // Reads the last byte in place; if it is not a newline, the record is prefixed with one.
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
  }
  try {
    AppendLine(fd, path_, line);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Only regular files are synced. errno is saved at once because close may change it.
  const int synced = S_ISREG(st.st_mode) ? ::fsync(fd) : 0;
  const int sync_error = errno;
  ::close(fd);
  if (synced != 0) Fail("flush", path_, sync_error);
  // A file made by this call needs its folder synced too; a failure to open the folder is not
  // reported.
  if (created && target.has_parent_path()) {
    // The new file's name must survive a crash too.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
}

namespace {

// Keeps the records of one line of the log that the filter lets through.
void TakeLine(const std::string& line, const AuditFilter& filter, AuditReading& out) {
  // Blank lines are ignored without being counted as skipped.
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  // Parses without exceptions, so a damaged line becomes a discarded value and is counted as
  // skipped.
  const auto doc = nlohmann::ordered_json::parse(line, nullptr, false);
  auto record = doc.is_discarded() ? std::nullopt : AuditRecord::FromJson(doc);
  if (!record) {
    ++out.skipped;
    return;
  }
  // With a device filter set, records without a device id are dropped too. With a time filter set,
  // a record whose time cannot be read is dropped.
  if (filter.device_id && record->device_id != filter.device_id) return;
  if (filter.since_ms) {
    const auto t = AuditTimeMs(record->time);
    if (!t || *t < *filter.since_ms) return;
  }
  out.records.push_back(std::move(*record));
}

}  // namespace

AuditReading ReadAuditLog(const std::string& path, const AuditFilter& filter) {
  AuditReading out;
  std::error_code ec;
  // A log that does not exist yet is no error; the caller sees missing instead.
  if (!std::filesystem::exists(path, ec)) {
    out.missing = true;
    return out;
  }
  try {
    InputFile file(path);
    if (file.size() > kAuditLogReadLimit) {
      throw FileError("cannot read the audit log '" + path + "': it is larger than " +
                      SizeInWords(kAuditLogReadLimit) +
                      "; move it away to keep it as an archive (a new log starts with the next value written)");
    }
    // Read a piece at a time up to the size it had when opened: records
    // appended meanwhile wait for the next reading, and no line is held
    // longer than a record can be.
    std::uint64_t left = file.size();
    std::string line;
    bool overlong = false;
    char buffer[65536];
    while (left > 0) {
      const std::size_t n = file.Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer)));
      // Stops early if the file shrank after it was opened.
      if (n == 0) break;
      left -= n;
      for (std::size_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
          if (overlong) ++out.skipped;
          else TakeLine(line, filter, out);
          line.clear();
          overlong = false;
        } else if (!overlong) {
          line += buffer[i];
          // A line longer than any record is dropped and its memory released. The bytes up to the
          // next newline are ignored, and the line counts once as skipped.
          if (line.size() > kLongestAuditLine) {
            overlong = true;
            line.clear();
            line.shrink_to_fit();
          }
        }
      }
    }
    // A last line without a newline is still taken, or counted as skipped if overlong.
    if (overlong) ++out.skipped;
    else TakeLine(line, filter, out);
  } catch (const FileError& e) {
    const std::string text = e.what();
    // Errors that already name the audit log pass through unchanged; others get it appended.
    if (text.find("the audit log") != std::string::npos) throw;
    throw FileError(text + " (the audit log)");
  }
  return out;
}

std::optional<std::int64_t> AuditTimeMs(const std::string& iso) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
  const char* p = iso.c_str();
  // %n checks the exact width: a field written with fewer digits than 4-2-2 moves used off 10 and
  // is refused.
  if (std::sscanf(p, "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
  p += used;
  // Accepts a date alone, or a date with HH:MM after a T or a space, then optional :SS and .mmm,
  // then an optional Z. For example, 01:02:03.004 adds 3723004 ms to the day.
  if (*p == 'T' || *p == ' ') {
    ++p;
    used = 0;
    if (std::sscanf(p, "%2d:%2d%n", &h, &mi, &used) != 2 || used != 5) return std::nullopt;
    p += used;
    if (*p == ':') {
      used = 0;
      if (std::sscanf(p, ":%2d%n", &s, &used) != 1 || used != 3) return std::nullopt;
      p += used;
      if (*p == '.') {
        used = 0;
        if (std::sscanf(p, ".%3d%n", &ms, &used) != 1 || used != 4) return std::nullopt;
        p += used;
      }
    }
  }
  if (*p == 'Z') ++p;
  if (*p != '\0') return std::nullopt;
  // Second 60 is let through for a leap second.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  return ((days * 24 + h) * 60 + mi) * 60000 + s * 1000 + ms;
}

std::optional<std::int64_t> ParseAuditTime(const std::string& text, std::int64_t now_ms) {
  // A time given in full is tried first. Otherwise the text is a count and a unit, so "90m" gives
  // now_ms - 90*60000 = now_ms - 5400000.
  if (auto t = AuditTimeMs(text)) return t;
  if (text.size() < 2) return std::nullopt;
  const char unit = text.back();
  const std::string number = text.substr(0, text.size() - 1);
  // At most 9 digits keeps n*scale below the int64 range even in days, since 999999999*86400000 is
  // about 8.6e16.
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const std::int64_t n = std::stoll(number);
  std::int64_t scale = 0;
  switch (unit) {
    case 's': scale = 1000; break;
    case 'm': scale = 60'000; break;
    case 'h': scale = 3'600'000; break;
    case 'd': scale = 86'400'000; break;
    default: return std::nullopt;
  }
  return now_ms - n * scale;
}

std::int64_t AuditNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string AuditNow() {
  const std::int64_t now = AuditNowMs();
  // The whole seconds are formatted in UTC by gmtime_r, and now%1000 supplies the milliseconds.
  const std::time_t secs = static_cast<std::time_t>(now / 1000);
  std::tm tm{};
  ::gmtime_r(&secs, &tm);
  char buf[64];  // room for any year an int holds
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(now % 1000));
  return buf;
}

}  // namespace host
