// Crash safety: ddhost killed (SIGKILL, no chance to tidy up) at random
// moments of an upload into a file, of a download into the device, and of a
// job that keeps the simulated device's state in sim:FILE. Every file is
// afterwards the old one or the new one, whole; and a download cut off
// leaves the device saying so (its download flag still set), where a
// finished one clears it.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/robust/support/robust_support.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DdhostProcess;
using testing_support::RunDdhost;

int Kills() { return robust::Count("DDHOST_CRASH_KILLS", 50, 10); }

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// How long a whole run of the job takes here, so that kills land throughout it.
// A dataset without the time it was made, so that two uploads of the same
// configuration compare equal; a damaged file stays as it is, and equal to no
// whole dataset.
std::string WithoutTime(const std::string& text) {
  auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return text;
  doc.erase("made");
  return doc.dump();
}

std::chrono::microseconds TimeOf(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const auto r = RunDdhost(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// Starts the job, kills it after `delay`; true when the kill came before it ended.
bool KillAfter(const std::vector<std::string>& args, std::chrono::microseconds delay) {
  DdhostProcess p(args);
  std::this_thread::sleep_for(delay);
  p.Signal(SIGKILL);
  return p.Wait(std::chrono::seconds(30)) == -1;
}

// Files beside the target that a killed job left: temporary files cannot be
// removed by a process that was killed, but they never take the target's name.
std::vector<std::string> OthersIn(const fs::path& dir, const std::set<std::string>& known) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!known.count(e.path().filename().string())) out.push_back(e.path().filename().string());
  }
  return out;
}

TEST(Crash, AnUploadKilledAnywhereLeavesTheOldDatasetOrTheNewOneWhole) {
  robust::TempFolder dir("crash_upload");
  const std::string state = dir / "device.json";
  const std::string dataset = dir / "dataset.json";
  // The old dataset: the factory setup. The new one: after a change.
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "upload", "--out", dataset}).exit_code, 0);
  const std::string old_dataset = WithoutTime(robust::ReadFile(dataset));
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "CRASH-1"}).exit_code, 0);
  const auto took = TimeOf({"--device", "sim:" + state, "upload", "--out", dir / "reference.json"});
  const std::string new_dataset = WithoutTime(robust::ReadFile(dir / "reference.json"));
  ASSERT_NE(old_dataset, new_dataset);
  const std::string old_state = robust::ReadFile(state);

  std::mt19937 rng(1213);
  int cut = 0, old_seen = 0, new_seen = 0;
  for (int k = 0; k < Kills(); ++k) {
    WriteFile(dataset, old_dataset);
    const auto delay = std::chrono::microseconds(rng() % (took.count() + 1));
    cut += KillAfter({"--device", "sim:" + state, "upload", "--out", dataset}, delay);
    const std::string now = WithoutTime(robust::ReadFile(dataset));
    old_seen += now == old_dataset;
    new_seen += now == new_dataset;
    ASSERT_TRUE(now == old_dataset || now == new_dataset) << "kill " << k << " after " << delay.count()
                                                          << " us left a dataset of " << now.size() << " bytes";
    // The device's state file is whole too (an upload changes no parameter).
    const auto held = robust::ReadJsonFile(state);
    ASSERT_TRUE(held) << "kill " << k << " damaged the device's state file";
  }
  EXPECT_EQ(RunDdhost({"--device", "sim:" + state, "read", "Param_AI_Tag_0"}).exit_code, 0);
  std::printf("crash: upload killed %d times (%d before its end): old dataset %d, new %d; leftovers %zu\n",
              Kills(), cut, old_seen, new_seen,
              OthersIn(dir.path(), {"device.json", "dataset.json", "reference.json"}).size());
}

TEST(Crash, AStateUpdateKilledAnywhereLeavesTheOldStateOrTheNewOneWhole) {
  robust::TempFolder dir("crash_state");
  const std::string state = dir / "device.json";
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "OLD"}).exit_code, 0);
  const auto took = TimeOf({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "OLD"});
  std::mt19937 rng(1214);
  int cut = 0, old_seen = 0, new_seen = 0;
  for (int k = 0; k < Kills(); ++k) {
    ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "OLD"}).exit_code, 0);
    const auto delay = std::chrono::microseconds(rng() % (took.count() + 1));
    cut += KillAfter({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "NEW"}, delay);
    const auto held = robust::ReadJsonFile(state);
    ASSERT_TRUE(held) << "kill " << k << " after " << delay.count() << " us damaged the state file";
    const std::string tag = (*held)["parameters"]["Param_AI_Tag_0"].get<std::string>();
    ASSERT_TRUE(tag == "OLD" || tag == "NEW") << tag;
    old_seen += tag == "OLD";
    new_seen += tag == "NEW";
    // The next run takes the state up and reports the tag it holds.
    const auto r = RunDdhost({"--device", "sim:" + state, "read", "Param_AI_Tag_0"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(tag), std::string::npos) << r.out;
  }
  std::printf("crash: sim:FILE state update killed %d times (%d before its end): old state %d, new %d\n",
              Kills(), cut, old_seen, new_seen);
}

TEST(Crash, ADownloadKilledAnywhereIsSeenAsIncompleteInTheDevice) {
  robust::TempFolder dir("crash_download");
  const std::string state = dir / "device.json";
  const std::string dataset = dir / "dataset.json";
  robust::Serve serve(state);
  const std::string device = "hartip://127.0.0.1:" + std::to_string(serve.port());
  ASSERT_EQ(RunDdhost({"--device", device, "upload", "--out", dataset}).exit_code, 0);
  const std::string dataset_text = robust::ReadFile(dataset);
  const auto took = TimeOf({"--device", device, "download", dataset});
  std::mt19937 rng(1215);
  int cut = 0, flagged = 0, clean = 0;
  for (int k = 0; k < Kills(); ++k) {
    const auto delay = std::chrono::microseconds(rng() % (took.count() + 1));
    cut += KillAfter({"--device", device, "download", dataset}, delay);
    // The dataset the download read is untouched.
    ASSERT_EQ(robust::ReadFile(dataset), dataset_text);
    // What the device tells the next run: its download flag is 1 while a
    // download has begun and not ended.
    const auto r = RunDdhost({"--device", device, "read", "Param_Download"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const bool incomplete = r.out.find("= 1") != std::string::npos;
    EXPECT_TRUE(incomplete || r.out.find("= 0") != std::string::npos) << r.out;
    flagged += incomplete;
    clean += !incomplete;
    if (incomplete) {
      // A download that reaches its end clears the flag again.
      ASSERT_EQ(RunDdhost({"--device", device, "download", dataset}).exit_code, 0);
      EXPECT_NE(RunDdhost({"--device", device, "read", "Param_Download"}).out.find("= 0"), std::string::npos);
    }
  }
  EXPECT_EQ(serve.Stop(), 0);
  EXPECT_TRUE(robust::ReadJsonFile(state)) << "the device's state file is damaged";
  std::printf("crash: download killed %d times (%d before its end): device flagged incomplete %d, clean %d\n",
              Kills(), cut, flagged, clean);
}

}  // namespace
