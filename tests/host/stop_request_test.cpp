// A job the user stops (Ctrl-C) in the middle: it stops at its next step
// and closes as after a refused one, so the device is not left half-written.
#include <gtest/gtest.h>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "hart/frame.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "host/stop_request.h"
#include "tests/support/fixture.h"
#include "tests/support/sim_jobs.h"

namespace {

using hostmodel::Variant;

// Passes frames to the simulated device; the user asks for a stop while
// the n-th request (counted from 1) is on its way.
class InterruptedWire final : public hart::Transport {
 public:
  explicit InterruptedWire(std::shared_ptr<device::SimulatedQuendal> device) : inner_(std::move(device)) {}
  // The stop point is counted from the requests already sent, so frames exchanged while setting up
  // do not shift it. For example, with 5 counted, StopAt(20) stops on the 25th request.
  void StopAt(int nth) { stop_at_ = counted_ + nth; }
  hart::Bytes Exchange(hart::ByteSpan request) override {
    // The stop is raised before the request is passed on, so that request still reaches the
    // device. The job then meets the stop at its next step.
    if (++counted_ == stop_at_) host::RequestStop();
    if (auto decoded = hart::DecodeFrame(request); decoded.frame) {
      ++sent_[decoded.frame->command];
      // A frame on which the stop was raised already counts as sent after the stop. This is why
      // one command 170 read may appear there.
      if (host::StopRequested()) ++sent_after_stop_[decoded.frame->command];
    }
    return inner_.Exchange(request);
  }
  std::string Describe() const override { return "the device double"; }
  int Counted() const { return counted_; }
  int SentAfterStop(int command) const { return sent_after_stop_.count(command) ? sent_after_stop_.at(command) : 0; }

 private:
  device::SimTransport inner_;
  int counted_ = 0;
  int stop_at_ = 0;
  std::map<int, int> sent_, sent_after_stop_;
};

// No stop asked for when a test begins, nor left behind when it ends.
struct World : testing_support::SimJobs<InterruptedWire> {
  World() { host::ClearStopRequest(); }
  ~World() { host::ClearStopRequest(); }
};

// A job that does not fail returns a fixed text instead of an error. The text checks then fail
// with a readable message.
std::string Failure(const std::function<void()>& job) {
  try {
    job();
  } catch (const host::JobFailure& e) {
    return e.what();
  }
  return "(the job went through)";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using testing_support::ChangedDataset;

TEST(StopRequest, AStoppedDownloadPutsBackWhatItWroteAndLeavesDownloadMode) {
  const std::string dataset = ChangedDataset();
  // Stops early, midway and late in the download. Each time, the three settings must return to
  // their first values.
  for (int at : {15, 60, 120}) {
    World w;
    // Every parameter is kept, but only the three named settings are compared afterwards.
    const auto before = w.sim_->Parameters();
    w.wire_->StopAt(at);
    const std::string why = Failure([&] { host::DownloadDataset(*w.jobs_, dataset, "the dataset", {}); });
    EXPECT_TRUE(Has(why, "stopped at the user's request")) << at << ": " << why;
    EXPECT_EQ(w.sim_->Get("Param_Download").AsInt(), 0) << at << ": the closing step ran";
    for (const char* name : {"Param_AI_Unit_0", "Param_AI_Damping_0", "Param_DispContrast"}) {
      EXPECT_EQ(w.sim_->Get(name).AsText(), before.at(name).AsText()) << at << ": " << name << " is back";
    }
  }
}

TEST(StopRequest, AStoppedUploadWritesNothingAndSaysHowFarItGot) {
  World w;
  // Attaching first means StopAt counts from the requests the upload itself sends.
  ASSERT_FALSE(w.jobs_->Attach().has_value());
  w.wire_->StopAt(20);
  const std::string why = Failure([&] { host::UploadDataset(*w.jobs_); });
  EXPECT_TRUE(Has(why, "upload stopped at the user's request at ")) << why;
  EXPECT_TRUE(Has(why, "; no dataset was written")) << why;
  EXPECT_EQ(w.wire_->SentAfterStop(171), 0) << "the post-read actions' writes did not run";
  EXPECT_LE(w.wire_->SentAfterStop(170), 1) << "no read after the one on its way";
}

TEST(StopRequest, ATableWriteStoppedAtAnyStepRunsItsAbortMethod) {
  const std::vector<std::pair<double, double>> points = {{1, 1}, {5, 50}, {9, 120}};
  const int steps = testing_support::FramesOfTableWrite<InterruptedWire>(1, points);
  ASSERT_GT(steps, 5);
  // A stop is raised on each request except the last.
  for (int n = 1; n < steps; ++n) {
    World w;
    ASSERT_FALSE(w.jobs_->Attach().has_value());
    w.wire_->StopAt(n);
    const std::string why = Failure([&] { host::TableTransfer(*w.jobs_, 1, true, points); });
    EXPECT_TRUE(Has(why, "is incomplete")) << n << ": " << why;
    EXPECT_EQ(w.sim_->Get("Param_Download").AsInt(), 0) << "stopped during step " << n;
  }
}

}  // namespace
