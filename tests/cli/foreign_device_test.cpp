// Another maker's device behind HART-IP: from HART 6 on, command 0's bytes 1
// and 2 are the expanded device type and HART 7 names the maker in bytes
// 17-18, so a device that copies the Quendal's expanded device type still
// tells its own maker. Every job that writes into the device, or shows its
// values under the module's labels, must refuse it before the first such
// frame; a Quendal of any universal revision is served.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>

#include "device/simulated_quendal.h"
#include "tests/hart/hartip_peer.h"
#include "tests/support/fixture.h"

namespace {

using hartip_test::RunningServer;
using testing_support::RunDdhost;

// A simulated device behind a HART-IP server on a free port, counting every
// command that reached it.
class CountingPeer {
 public:
  explicit CountingPeer(const std::vector<std::pair<std::string, std::int64_t>>& identity)
      : sim_(std::make_shared<device::SimulatedQuendal>()) {
    for (const auto& [name, value] : identity) sim_->Set(name, host::Variant(value));
    server_ = std::make_unique<RunningServer>(hart::ip::ServerOptions{}, [this](hart::ByteSpan frame) {
      if (auto d = hart::DecodeFrame(frame); d.ok()) ++received_[d.frame->command];
      return sim_->Handle(frame);
    });
  }
  std::string url() const { return "hartip://127.0.0.1:" + std::to_string(server_->port()); }
  int Received(int command) const { return received_[static_cast<std::size_t>(command)]; }
  void Forget() {
    for (auto& n : received_) n = 0;
  }

 private:
  std::shared_ptr<device::SimulatedQuendal> sim_;
  std::array<std::atomic<int>, 256> received_{};
  std::unique_ptr<RunningServer> server_;
};

std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

struct Identity {
  const char* what;
  std::vector<std::pair<std::string, std::int64_t>> set;
  const char* reported;  // what the refusal names; nullptr: the device is a Quendal and is served
};

const Identity kDevices[] = {
    {"HART 7, another maker, the Quendal's expanded device type",
     {{"universal_revision", 7}, {"expanded_device_type", 0xF3A9}, {"manufacturer_id", 0x0026}},
     "it reports manufacturer 38, expanded device type 0xF3A9"},
    {"HART 7, Velmora, another expanded device type",
     {{"universal_revision", 7}, {"expanded_device_type", 0xF3B0}},
     "it reports manufacturer 243, expanded device type 0xF3B0"},
    {"HART 6, another maker's expanded device type",
     {{"universal_revision", 6}, {"expanded_device_type", 0x26A9}},
     "it reports manufacturer 38, expanded device type 0x26A9"},
    {"HART 7 Quendal", {{"universal_revision", 7}}, nullptr},
    {"HART 6 Quendal", {{"universal_revision", 6}}, nullptr},
};

TEST(ForeignDevice, EveryWritingJobRefusesAnotherMakersDeviceBeforeWriting) {
  const std::string dataset = "/tmp/ddhost_foreign_" + std::to_string(::getpid()) + ".json";
  ASSERT_EQ(RunDdhost({"upload", "--out", dataset}).exit_code, 0);
  const std::vector<std::string> jobs[] = {
      {"write", "Param_AI_Tag_0", "TANK-2"},
      {"edit", "Param_AI_Tag_0", "TANK-2"},
      {"table", "write", "1", "--point", "4:0", "--point", "20:100"},
      {"download", dataset},
      {"run", "post_edit_Param_AI_Tag_0_online", "--online", "--set", "Param_AI_Tag_0=TANK-2"},
  };
  for (const auto& device : kDevices) {
    CountingPeer peer(device.set);
    for (const auto& job : jobs) {
      peer.Forget();
      std::vector<std::string> args = {"--device", peer.url()};
      args.insert(args.end(), job.begin(), job.end());
      const auto r = RunDdhost(args);
      if (!device.reported) {
        EXPECT_EQ(r.exit_code, 0) << device.what << ": " << Joined(args) << r.err;
        EXPECT_GT(peer.Received(171), 0) << device.what << ": " << Joined(args);
        continue;
      }
      EXPECT_EQ(r.exit_code, 1) << device.what << ": " << Joined(args) << r.out;
      EXPECT_EQ(peer.Received(171), 0) << device.what << ": " << Joined(args) << "wrote into the device";
      EXPECT_TRUE(r.out.empty()) << device.what << ": " << Joined(args) << r.out;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << device.what << ": one line, got " << r.err;
      EXPECT_EQ(r.err.rfind("ddhost: " + job[0], 0), 0u) << device.what << ": names the job: " << r.err;
      EXPECT_NE(r.err.find("the connected device is not the one this module describes: " +
                           std::string(device.reported) + "; the module describes manufacturer 243 (Velmora), "
                           "expanded device type 0xF3A9 (Quendal)"),
                std::string::npos)
          << device.what << ": " << r.err;
    }
  }
  std::remove(dataset.c_str());
}

TEST(ForeignDevice, WatchShowsNoValuesOfAnotherMakersDevice) {
  CountingPeer peer(kDevices[0].set);
  const auto r = RunDdhost({"--device", peer.url(), "watch", "Param_ActAI1", "--count", "2", "--interval", "0.01"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_EQ(r.err.rfind("ddhost: watch: the connected device is not the one this module describes", 0), 0u) << r.err;
  EXPECT_EQ(peer.Received(170), 0);
}

// The page does not start on another maker's device, and says it is another
// device, not one that cannot be reached.
TEST(ForeignDevice, TheWebPageRefusesAnotherMakersDeviceInItsOwnWords) {
  const auto r = RunDdhost({"web", "--device-set", "manufacturer_id=38", "--listen", "127.0.0.1:0"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(r.err.rfind("ddhost: the connected device is not the one this module describes: it reports manufacturer 38", 0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find("cannot reach"), std::string::npos) << r.err;
}

TEST(ForeignDevice, ARefusalNamesTheJobTheUserRan) {
  const std::string dataset = "/tmp/ddhost_foreign_named_" + std::to_string(::getpid()) + ".json";
  ASSERT_EQ(RunDdhost({"upload", "--out", dataset}).exit_code, 0);
  const struct {
    std::vector<std::string> args;
    const char* job;
  } cases[] = {
      {{"menu", "online"}, "menu online"},
      {{"diff", dataset, "device"}, "diff"},
      {{"upload"}, "upload"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"--device-set", "manufacturer_id=38"});
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 1) << Joined(args) << r.err;
    EXPECT_EQ(r.err.rfind("ddhost: " + std::string(c.job) + ": the connected device is not the one", 0), 0u)
        << Joined(args) << r.err;
  }
  std::remove(dataset.c_str());
}

}  // namespace
