#pragma once
// Puts the audit log on the host's line to the device for the length of a
// job: every parameter written with command 171 (by the job itself or by a
// method it runs) becomes one record, with the value the device held before
// when the host read it earlier in the job, and whether the device took it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/audit_log.h"
#include "host/host.h"
#include "host/link.h"

namespace host {

class AuditTrail {
 public:
  // Opens the log first (a job that cannot leave a trail writes nothing:
  // throws FileError) and wraps the host's command link until destroyed.
  // `job` names the job in every record (write, edit, download, table write).
  AuditTrail(Host& host, std::string job, const std::string& path = AuditLog::DefaultPath());
  ~AuditTrail();
  AuditTrail(const AuditTrail&) = delete;
  AuditTrail& operator=(const AuditTrail&) = delete;

  // Records that could not be appended, in the user's words; empty when
  // every write is in the log.
  const std::vector<std::string>& failures() const;
  // The parameters recorded, in order.
  const std::vector<std::string>& recorded() const;

  class Link;

 private:
  Host& host_;
  std::shared_ptr<CommandLink> original_;
  std::shared_ptr<Link> link_;
};

}  // namespace host
