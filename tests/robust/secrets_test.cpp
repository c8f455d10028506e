// Secrets stay secret: the site's service code (QUENDAL_SERVICE_CODE) is
// entered into the device to unlock its service parameters, and must then
// turn up nowhere a technician's session leaves traces: standard output and
// error of every job (traces included), datasets, and the audit trail.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/robust/support/robust_support.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;

// A code no other value of the device or its datasets spells.
constexpr const char* kCode = "7392";

TEST(Secrets, TheServiceCodeAppearsInNoOutputDatasetOrAuditTrail) {
  robust::TempFolder dir("secrets");
  const std::string state = dir / "device.json";
  const std::string audit = dir / "audit.jsonl";
  const testing_support::EnvChanges env = {{"QUENDAL_SERVICE_CODE", kCode}, {"DDHOST_AUDIT_LOG", audit}};
  const std::string device = "sim:" + state;
  const std::vector<std::vector<std::string>> jobs = {
      {"--device", device, "write", "Param_SERVICECODE", kCode},
      {"--device", device, "read", "Param_SERVICECODE"},
      {"--device", device, "write", "Param_Diag_SerialNo", "QD999"},  // a service parameter, now unlocked
      {"--device", device, "edit", "Param_SERVICECODE", kCode, "--trace"},
      {"--device", device, "upload", "--out", dir / "dataset.json"},
      {"--device", device, "download", dir / "dataset.json", "--trace"},
      {"--device", device, "upload"},
      {"--device", device, "menu", "online"},
      {"describe", "--json", "--set", std::string("Param_SERVICECODE=") + kCode},
      {"--device", device, "run", "__DDC__init_download", "--online", "--set",
       std::string("Param_SERVICECODE=") + kCode},
      {"info", "--json"},
      {"--help"},
      {"log"},
  };
  for (const auto& args : jobs) {
    const auto r = RunDdhost(args, env);
    std::string job;
    for (const auto& a : args) job += a + " ";
    EXPECT_EQ(r.out.find(kCode), std::string::npos) << job << "shows the service code:\n" << r.out;
    EXPECT_EQ(r.err.find(kCode), std::string::npos) << job << "shows the service code:\n" << r.err;
  }
  for (const auto& file : {dir / "dataset.json", audit}) {
    EXPECT_EQ(robust::ReadFile(file).find(kCode), std::string::npos) << file << " holds the service code";
  }
}

}  // namespace
