// Downloads and table writes that cannot leave the device half-configured,
// against the simulated device behind a double that refuses chosen commands.
#include <gtest/gtest.h>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "hart/frame.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "tests/support/fixture.h"
#include "tests/support/sim_jobs.h"

namespace {

using hostmodel::Variant;

// Passes frames to the simulated device, except the n-th request of one
// command (counted from 1), which it answers itself: with a response code
// and no data, or not at all.
class RefusingTransport final : public hart::Transport {
 public:
  explicit RefusingTransport(std::shared_ptr<device::SimulatedQuendal> device) : inner_(std::move(device)) {}
  void Refuse(int command, int nth, int response_code) {
    command_ = command;
    nth_ = nth;
    code_ = response_code;
  }
  hart::Bytes Exchange(hart::ByteSpan request) override {
    auto decoded = hart::DecodeFrame(request);
    if (decoded.frame) {
      const auto& f = *decoded.frame;
      ++sent_[f.command];
      if (command_ < 0 || f.command == command_) ++counted_;
      if ((command_ < 0 || f.command == command_) && counted_ == nth_) {
        if (code_ < 0) return {};
        return hart::EncodeFrame(hart::Reply(f.address, f.command, static_cast<std::uint8_t>(code_), 0, {}));
      }
    }
    return inner_.Exchange(request);
  }
  std::string Describe() const override { return "the device double"; }
  int Sent(int command) const { return sent_.count(command) ? sent_.at(command) : 0; }
  int Counted() const { return counted_; }

 private:
  device::SimTransport inner_;
  int command_ = -1;  // -1: every command counts
  int nth_ = 0;
  int code_ = 0;
  int counted_ = 0;
  std::map<int, int> sent_;
};

using World = testing_support::SimJobs<RefusingTransport>;

// The device's settings, without the values it changes by itself.
std::map<std::string, Variant> Settings(device::SimulatedQuendal& sim) {
  auto all = sim.Parameters();
  for (auto it = all.begin(); it != all.end();) {
    const auto& n = it->first;
    const bool live = n.rfind("Param_Act", 0) == 0 || n.rfind("Param_Min", 0) == 0 || n.rfind("Param_Max", 0) == 0 ||
                      n == "Param_Op_Hour";
    it = live ? all.erase(it) : std::next(it);
  }
  return all;
}

using testing_support::ChangedDataset;

TEST(SafeDownload, AForeignDeviceAnsweringTheCheckWithAnErrorGetsNothingWritten) {
  // A device of another maker that does not know command 170: the check's
  // first read is answered with "command not implemented".
  const std::string dataset = ChangedDataset();
  World w;
  const auto before = Settings(*w.sim_);
  w.wire_->Refuse(170, 1, 64);
  try {
    host::DownloadDataset(*w.jobs_, dataset, "the dataset", {.rollback = false});
    FAIL() << "the download went through";
  } catch (const host::JobFailure& e) {
    EXPECT_NE(std::string(e.what()).find("__DDC__init_download could not be completed: SendCommand(170)"),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("nothing was written"), std::string::npos) << e.what();
  }
  EXPECT_EQ(w.wire_->Sent(171), 0) << "no write reached the device";
  EXPECT_EQ(Settings(*w.sim_), before);
}

TEST(SafeDownload, ARefusedWritePutsBackWhatWasWrittenBefore) {
  const std::string dataset = ChangedDataset();
  World w;
  const auto before = Settings(*w.sim_);
  // The 40th write of the download is refused (write protection).
  w.wire_->Refuse(171, 40, 7);
  try {
    host::DownloadDataset(*w.jobs_, dataset, "the dataset", {});
    FAIL() << "the download went through";
  } catch (const host::JobFailure& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("the device refused"), std::string::npos) << text;
    EXPECT_NE(text.find("(response code 7)"), std::string::npos) << text;
    EXPECT_NE(text.find("the device holds its earlier configuration"), std::string::npos) << text;
  }
  EXPECT_EQ(Settings(*w.sim_), before) << "every setting is back";
  EXPECT_EQ(w.sim_->Get("Param_Download").AsInt(), 0);
}

TEST(SafeDownload, WithoutRollbackTheFailureSaysWhatStays) {
  const std::string dataset = ChangedDataset();
  World w;
  w.wire_->Refuse(171, 40, 7);
  try {
    host::DownloadDataset(*w.jobs_, dataset, "the dataset", {.rollback = false});
    FAIL() << "the download went through";
  } catch (const host::JobFailure& e) {
    EXPECT_NE(std::string(e.what()).find("stay in the device (no rollback)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(w.sim_->Get("Param_AI_Unit_0").AsText(), "bar") << "written before the refusal";
}

TEST(SafeDownload, AGoodDatasetGoesInWhole) {
  const std::string dataset = ChangedDataset();
  World w;
  const auto r = host::DownloadDataset(*w.jobs_, dataset, "the dataset", {});
  EXPECT_GT(r.written, 80u);
  EXPECT_EQ(w.sim_->Get("Param_AI_Unit_0").AsText(), "bar");
  EXPECT_EQ(w.sim_->Get("Param_AI_Tag_0").AsText(), "12E3") << "text stays text";
  EXPECT_EQ(w.sim_->Get("Param_DispContrast").AsInt(), 3);
}

TEST(SafeTable, AWriteFailedAtAnyStepLeavesTheDeviceOutOfDownloadMode) {
  const std::vector<std::pair<double, double>> points = {{1, 1}, {5, 50}, {9, 120}};
  const int steps = testing_support::FramesOfTableWrite<RefusingTransport>(1, points);
  ASSERT_GT(steps, 5);
  // Step 1 is the job's own identity check (command 0); from step 2 on, the
  // table method's reads and writes.
  for (int n = 2; n <= steps; ++n) {
    for (int code : {6, -1}) {  // an error response code, or no answer at all
      World w;
      ASSERT_FALSE(w.jobs_->Attach().has_value());
      w.wire_->Refuse(-1, w.wire_->Counted() + n, code);
      try {
        host::TableTransfer(*w.jobs_, 1, true, points);
        ADD_FAILURE() << "step " << n << " failed, yet the table write succeeded";
      } catch (const host::JobFailure& e) {
        EXPECT_NE(std::string(e.what()).find("is incomplete"), std::string::npos) << n << ": " << e.what();
      }
      EXPECT_EQ(w.sim_->Get("Param_Download").AsInt(), 0) << "step " << n << ", code " << code;
      EXPECT_EQ(w.h().GetValue("StatusCallback_00").AsInt(), 21) << "the abort method ran (INVALID)";
    }
  }
}

}  // namespace
