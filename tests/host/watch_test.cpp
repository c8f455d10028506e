// The watch's schedule on virtual clocks: samples due at k x interval, the
// device's clock moved between them, the ends it can come to; and the
// progress a table method's own values give.
#include "host/watch.h"

#include <gtest/gtest.h>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "host/method_runtime.h"
#include "host/table_progress.h"
#include "tests/support/fixture.h"

namespace {

// Bundles a loaded host with a simulated device that it reaches through a command link over
// SimTransport; each test builds its own World, so device state and injected faults stay within
// one test.
struct World {
  testing_support::LoadedHost loaded = testing_support::LoadHost();
  std::shared_ptr<device::SimulatedQuendal> sim = std::make_shared<device::SimulatedQuendal>();
  World() {
    loaded->SetCommandLink(
        std::make_shared<host::HartCommandLink>(*loaded.host, std::make_shared<device::SimTransport>(sim)));
  }
};

TEST(RunWatch, SamplesAtTheIntervalWithTheDevicesClockMovedOnAndTheEndsItComesTo) {
  World w;
  host::Sampler sampler(*w.loaded, {"Param_ActAI1", "Param_Op_Hour"});
  // Connect must return a false result before any sampling, or the test stops here.
  ASSERT_FALSE(sampler.Connect());
  // Reads the simulated device's own clock; it is passed to RunWatch, which must move the device's
  // time on between samples.
  cli::SimClock device(w.sim);
  const double device_start = device.Now();

  struct Case {
    host::WatchPlan plan;
    int interrupt_after;  // samples, -1: never
    host::WatchEnd end;
    std::size_t samples;
  };
  // Samples fall at 0, interval, 2 x interval and so on: interval 0.5 over 2.0 gives 0, 0.5, 1.0
  // and 1.5 (four, since 2.0 itself is not taken), 2.01 also admits 2.0 for five, and a count of 3
  // at 2.0 gives 0, 2 and 4.
  const Case cases[] = {
      {{.interval = 2.0, .count = 3}, -1, host::WatchEnd::Count, 3},
      {{.interval = 0.5, .duration = 2.0}, -1, host::WatchEnd::Duration, 4},
      {{.interval = 0.5, .duration = 2.01}, -1, host::WatchEnd::Duration, 5},
      {{.interval = 1.0}, 2, host::WatchEnd::Interrupted, 2},
  };
  for (const auto& c : cases) {
    // A fresh pace clock for each case, so elapsed restarts at zero for the exact k x interval
    // check below.
    host::VirtualClock pace;
    std::vector<double> when, values;
    const double device_before = device.Now();
    const auto result = host::RunWatch(
        sampler, c.plan, pace, &device,
        [&](const host::Sample& s) {
          when.push_back(s.elapsed);
          ASSERT_EQ(s.values.size(), 2u);
          EXPECT_TRUE(s.values[0].ok) << s.values[0].error;
          values.push_back(s.values[0].value.AsDouble());
          EXPECT_EQ(s.device_status, 0);
        },
        [&] { return c.interrupt_after >= 0 && static_cast<int>(when.size()) >= c.interrupt_after; });
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.samples, c.samples);
    ASSERT_EQ(when.size(), c.samples);
    for (std::size_t k = 0; k < when.size(); ++k) EXPECT_DOUBLE_EQ(when[k], k * c.plan.interval);
    // The device lived through the same time between the samples.
    EXPECT_NEAR(device.Now() - device_before, (c.samples - 1) * c.plan.interval, 0.002);
    // Consecutive readings of Param_ActAI1 must differ, which needs the device's time to move
    // between samples.
    for (std::size_t k = 1; k < values.size(); ++k) EXPECT_NE(values[k], values[k - 1]) << "the input moves";
  }
  EXPECT_GT(device.Now(), device_start);
}

TEST(RunWatch, ADeviceThatGoesSilentEndsTheWatchWithTheReason) {
  World w;
  host::Sampler sampler(*w.loaded, {"Param_ActAI1"});
  ASSERT_FALSE(sampler.Connect());
  host::VirtualClock pace;
  std::size_t seen = 0;
  const auto result = host::RunWatch(
      sampler, {.interval = 1.0, .count = 10}, pace, nullptr,
      [&](const host::Sample&) {
        // Silent from now on, retries included.
        if (++seen == 2) {
          for (int n = 1; n <= 20; ++n) w.sim->InjectFault(n, {device::FaultKind::NoAnswer});
        }
      },
      [] { return false; });
  // After the faults the next sample finds the device silent, so the watch ends as DeviceLost with
  // its two delivered samples and a non-empty reason, well short of the count of 10.
  EXPECT_EQ(result.end, host::WatchEnd::DeviceLost);
  EXPECT_EQ(result.samples, 2u);
  EXPECT_FALSE(result.message.empty());
}

TEST(ParseDuration, SecondsMinutesHours) {
  EXPECT_EQ(host::ParseDuration("90"), 90.0);
  EXPECT_EQ(host::ParseDuration("90s"), 90.0);
  EXPECT_EQ(host::ParseDuration("1.5m"), 90.0);
  EXPECT_EQ(host::ParseDuration("2h"), 7200.0);
  EXPECT_EQ(host::ParseDuration("0.25"), 0.25);
  // Bare numbers are seconds, and s, m and h scale them (1.5m is 90); the rejects are empty text,
  // a unit with no number, zero, a negative, two points, an unknown unit, exponent form and a lone
  // point.
  for (const char* bad : {"", "s", "0", "-1", "1.2.3", "5d", "1e3", "."}) EXPECT_FALSE(host::ParseDuration(bad)) << bad;
}

}  // namespace

namespace {

// Captures each progress step as its done count and "job item" text, and each finished job, so
// they can be compared after the table read.
struct Recorded : host::ProgressObserver {
  std::vector<std::pair<std::size_t, std::string>> steps;
  std::vector<std::string> finished;
  void Progress(std::string_view job, std::string_view item, std::size_t done, std::size_t total) override {
    EXPECT_EQ(total, 64u);
    steps.emplace_back(done, std::string(job) + " " + std::string(item));
  }
  void Finished(std::string_view job) override { finished.emplace_back(job); }
};

TEST(TableProgress, ABrokenTableReadEndsItsProgressWhereItStopped) {
  World w;
  host::MethodRuntime runtime(*w.loaded);
  runtime.SetClock(std::make_shared<cli::SimClock>(w.sim));
  Recorded seen;
  {
    host::TableProgress progress(runtime, seen);
    // The units are read first (two commands), then X of points 1, 2, 3.
    runtime.SetFailAt(5);
    runtime.Execute("ReadTableFromDevice_00");
  }
  ASSERT_EQ(seen.steps.size(), 3u);
  EXPECT_EQ(seen.steps[0], (std::pair<std::size_t, std::string>{0, "table read 1 "}));
  EXPECT_EQ(seen.steps[1], (std::pair<std::size_t, std::string>{1, "table read 1 Param_Calc_LinX_1_0"}));
  EXPECT_EQ(seen.steps[2], (std::pair<std::size_t, std::string>{2, "table read 1 Param_Calc_LinX_2_0"}));
  // The abort method's INVALID status ends the bar.
  EXPECT_EQ(seen.finished, std::vector<std::string>{"table read 1"});
  EXPECT_EQ(w.loaded->GetValue("StatusCallback_00").AsInt(), 21);
}

}  // namespace
