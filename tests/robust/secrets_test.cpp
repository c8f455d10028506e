// Secrets stay secret: the site's service code (QUENDAL_SERVICE_CODE) is
// entered into the device to unlock its service parameters, and must then
// turn up nowhere a technician's session leaves traces: standard output and
// error of every job (traces included), datasets, a watch's CSV file (whose
// rows go to a plant's broker as well), and the audit trail.
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/robust/support/robust_support.h"
#include "tests/support/fixture.h"
#include "tests/support/process.h"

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
      {"--device", device, "watch", "Param_SERVICECODE", "Param_AI_Tag_0", "--count", "2", "--interval", "0.1",
       "--csv", dir / "watch.csv"},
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
  for (const auto& file : {dir / "dataset.json", dir / "watch.csv"}) {
    EXPECT_FALSE(robust::ReadFile(file).empty()) << file << " was not written";
  }
  for (const auto& file : {dir / "dataset.json", dir / "watch.csv", audit}) {
    EXPECT_EQ(robust::ReadFile(file).find(kCode), std::string::npos) << file << " holds the service code";
  }
}

// The pre-shared key of secure HART-IP sessions: never shown, whatever the
// job or its failure, and never taken from a file others may read.
TEST(Secrets, TheSessionKeyIsNeverShownAndALooseKeyFileIsRefused) {
  robust::TempFolder dir("secrets_key");
  const std::string key = dir / "site.key";
  const std::string hex = "5f3e2d1c0b0a09f8e7d6c5b4a3928170";
  std::ofstream(key) << "bench:" << hex << "\n";
  ::chmod(key.c_str(), 0600);
  // The key's bytes in either case of hex, and its first half alone.
  const auto shows_key = [&](const std::string& text) {
    std::string lower = text;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(hex.substr(0, 16)) != std::string::npos || lower.find(hex.substr(16)) != std::string::npos;
  };

  testing_support::DdhostProcess serve({"--device", "sim:" + (dir / "device.json"), "--psk-file", key, "serve",
                                        "--port", "0"});
  ASSERT_TRUE(serve.WaitForOutput("hartip://", std::chrono::seconds(30))) << serve.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string out = serve.out();
  const auto at = out.find("hartip://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string url = "hartip://127.0.0.1:" + std::to_string(std::stoi(out.substr(at + 19)));

  const std::vector<std::vector<std::string>> jobs = {
      {"--device", url, "--psk-file", key, "identify"},
      {"--device", url, "--psk-file", key, "read", "Param_AI_Tag_0", "--trace"},
      {"--device", url, "--psk-file", key, "upload", "--out", dir / "dataset.json"},
      {"--device", url, "identify"},  // plaintext: refused by the secure server
  };
  for (const auto& args : jobs) {
    const auto r = RunDdhost(args);
    EXPECT_FALSE(shows_key(r.out + r.err)) << args.back() << " shows the key:\n" << r.out << r.err;
  }
  EXPECT_FALSE(shows_key(robust::ReadFile(dir / "dataset.json")));

  // A key file others may read is refused, by the client and by the server,
  // without a word of its content; so is a damaged one.
  ::chmod(key.c_str(), 0644);
  auto r = RunDdhost({"--device", url, "--psk-file", key, "identify"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.err.find("chmod 600"), std::string::npos) << r.err;
  EXPECT_FALSE(shows_key(r.out + r.err));
  r = RunDdhost({"--device", "sim", "--psk-file", key, "serve", "--port", "0"});
  EXPECT_NE(r.exit_code, 0) << "a server took a key file others may read";
  EXPECT_FALSE(shows_key(r.out + r.err));
  ::chmod(key.c_str(), 0600);
  std::ofstream(key, std::ios::trunc) << "bench " << hex << "\n";  // no colon: not a key line
  r = RunDdhost({"--device", url, "--psk-file", key, "identify"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(shows_key(r.out + r.err)) << r.err;

  serve.Signal(SIGTERM);
  EXPECT_EQ(serve.Wait(std::chrono::seconds(20)), 0);
  EXPECT_FALSE(shows_key(serve.out() + serve.err())) << "the server showed the key";
}

}  // namespace
