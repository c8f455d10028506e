#include "host/audit_trail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/command_link.h"
#include "host/file_io.h"
#include "host/transfer.h"

namespace host {
namespace {

constexpr int kReadParameter = 170;
constexpr int kWriteParameter = 171;
constexpr int kReadTag = 13;
constexpr const char* kIndexVariable = "variable_array_index";

// The log can take records: its folder exists and the file opens for
// appending. Nothing is written to it. The open does not wait and a pipe or
// socket is refused: a job must not hang on a log nobody reads, nor find
// out only after the device took the values that its records go nowhere.
void CheckWritable(const std::string& path) {
  AuditLog probe(path);
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path() && !std::filesystem::exists(target.parent_path(), ec)) {
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!ec) std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all, ec);
  }
  auto refuse = [&](const std::string& reason) {
    throw FileError("cannot open the audit log '" + path + "': " + reason +
                    "; nothing was written to the device (set DDHOST_AUDIT_LOG to keep the log elsewhere)");
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    refuse(error == EACCES || error == EPERM ? "permission denied"
           : error == EISDIR                 ? "it is a folder"
           : error == ENOENT                 ? "its folder cannot be made"
           : error == ENXIO                  ? "it is a pipe or socket, not a file"
                                             : std::strerror(error));
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (known && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) refuse(NotAFile(info.st_mode));
}

}  // namespace

class AuditTrail::Link final : public CommandLink {
 public:
  Link(Host& host, std::shared_ptr<CommandLink> inner, std::string job, std::string path)
      : inner_(std::move(inner)), host_(host), job_(std::move(job)), log_(std::move(path)) {
    for (const auto& [name, index] : ParameterIndexes(host)) names_[index] = name;
  }

  CommandOutcome Send(int number, CommandValues& values) override {
    if (number != kReadParameter && number != kWriteParameter) return Pass(number, values);
    const auto it = names_.find(values.Get(kIndexVariable).AsInt());
    if (it == names_.end()) return Pass(number, values);
    const std::string& name = it->second;
    if (number == kReadParameter) {
      CommandOutcome outcome = Pass(number, values);
      if (outcome.ok) known_[name] = values.Get(name);
      return outcome;
    }
    if (!tag_asked_ && host_.GetValue("tag").AsText().empty()) {
      // The tag names the device in the log; command 13 reports it. Its
      // reply stays out of the host's values: the job's own work sees none of it.
      tag_asked_ = true;
      AsideValues aside(host_);
      if (inner_->Send(kReadTag, aside).ok) tag_ = aside.Text("tag");
    }
    const Variant sent = values.Get(name);
    CommandOutcome outcome = Pass(number, values);
    const auto before = known_.find(name);
    AuditRecord record = AuditRecordFor(host_, name, before != known_.end() ? before->second : Variant(),
                                        outcome.ok ? values.Get(name) : sent, job_);
    if (record.tag.empty()) record.tag = tag_;
    if (!outcome.ok) {
      record.ok = false;
      record.error = outcome.message;
      if (outcome.response_code >= 0) record.error += " (response code " + std::to_string(outcome.response_code) + ")";
    } else {
      known_[name] = values.Get(name);
    }
    try {
      log_.Record(record);
      recorded_.push_back(name);
    } catch (const FileError& e) {
      failures_.push_back(e.what());
    }
    return outcome;
  }

  const DeviceIdentity* ReportedIdentity() const override { return inner_->ReportedIdentity(); }

  std::vector<std::string> failures_;
  std::vector<std::string> recorded_;
  std::shared_ptr<CommandLink> inner_;

 private:
  CommandOutcome Pass(int number, CommandValues& values) { return inner_->Send(number, values); }

  Host& host_;
  std::string job_;
  AuditLog log_;
  std::map<std::int64_t, std::string> names_;  // parameter index -> variable
  std::map<std::string, Variant> known_;       // what the device held when last read or written
  bool tag_asked_ = false;
  std::string tag_;
};

AuditTrail::AuditTrail(Host& host, std::string job, const std::string& path) : host_(host) {
  CheckWritable(path);
  original_ = host.shared_command_link();
  if (!original_) return;
  link_ = std::make_shared<Link>(host, original_, std::move(job), path);
  host.SetCommandLink(link_);
}

AuditTrail::~AuditTrail() {
  if (link_) host_.SetCommandLink(original_);
}

const std::vector<std::string>& AuditTrail::failures() const {
  static const std::vector<std::string> none;
  return link_ ? link_->failures_ : none;
}

const std::vector<std::string>& AuditTrail::recorded() const {
  static const std::vector<std::string> none;
  return link_ ? link_->recorded_ : none;
}

}  // namespace host
