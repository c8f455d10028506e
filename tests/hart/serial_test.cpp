// HART over a serial line, end to end through a pseudo-terminal pair: the
// master's framing, response time-out and retries against a slave that
// answers at once, late, or never.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "hart/serial.h"

namespace {

using hart::Bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace serial = hart::serial;

// A line with a slave at its far end whose answers the test shapes.
class Line {
 public:
  // delay(n): how long the slave waits before answering its n-th request
  // (from 1); nullopt: it stays silent.
  using Delay = std::function<std::optional<milliseconds>(int n)>;
  explicit Line(Delay delay) : delay_(std::move(delay)) {
    char name[256];
    if (::openpty(&far_, &near_, name, nullptr, nullptr) != 0) return;
    path_ = name;
    slave_ = std::make_unique<serial::Slave>(far_, [this](hart::ByteSpan frame) {
      const int n = ++requests_;
      const auto wait = delay_(n);
      if (!wait) return Bytes{};
      std::this_thread::sleep_for(*wait);
      auto d = hart::DecodeFrame(frame);
      if (!d.ok()) return Bytes{};
      return hart::EncodeFrame(hart::Reply(d.frame->address, d.frame->command, 0, 0, d.frame->data));
    });
    thread_ = std::thread([this] { slave_->Run(stop_); });
  }
  ~Line() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(far_);
    ::close(near_);
  }
  const std::string& path() const { return path_; }
  int requests() const { return requests_; }
  // The slave's count once it reached `n` or a second passed: a retry the
  // late answer overtook is read by the slave only after that answer left.
  int RequestsOnceAt(int n) const {
    const auto until = Clock::now() + milliseconds(1000);
    while (requests_ < n && Clock::now() < until) std::this_thread::sleep_for(milliseconds(1));
    return requests_;
  }

 private:
  Delay delay_;
  int far_ = -1, near_ = -1;
  std::string path_;
  std::unique_ptr<serial::Slave> slave_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Bytes ReadTag() {
  return hart::EncodeFrame(hart::Request(hart::Address::Unique(0x33, 0xA9, 732225), 13, {1, 2, 3}, 7));
}

hart::TransportOptions Timing(milliseconds timeout, int retries) {
  hart::TransportOptions o;
  o.timeout = timeout;
  o.retries = retries;
  return o;
}

TEST(SerialLine, TheTimingIsHarts) {
  EXPECT_EQ(serial::kCharacterTime.count(), 9166);
  EXPECT_EQ(serial::kMasterTimeout.count(), 302);
  EXPECT_EQ(serial::kFrameGap.count(), 73);
  EXPECT_EQ(serial::ParseUrl("serial:/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_FALSE(serial::ParseUrl("serial:"));
  EXPECT_FALSE(serial::ParseUrl("/dev/ttyUSB0"));
}

TEST(SerialLine, ADeviceThatAnswersAtOnceOrLateWithinTheTimeOut) {
  for (int delay_ms : {0, 200}) {
    Line line([&](int) { return milliseconds(delay_ms); });
    serial::Master master(line.path(), Timing(milliseconds(500), 0));
    const auto reply = hart::DecodeFrame(master.Exchange(ReadTag()));
    ASSERT_TRUE(reply.ok()) << delay_ms << " ms: " << reply.message;
    EXPECT_EQ(reply.frame->type, hart::FrameType::SlaveToMaster);
    EXPECT_EQ(reply.frame->command, 13);
    EXPECT_EQ(reply.frame->payload().size(), 3u);
    EXPECT_EQ(line.requests(), 1);
  }
}

TEST(SerialLine, AnAnswerLaterThanTheTimeOutIsRetriedAndTheStaleOneDropped) {
  // The first answer comes after the master gave up on it; the retry is answered in time.
  Line line([](int n) { return n == 1 ? milliseconds(450) : milliseconds(0); });
  serial::Master master(line.path(), Timing(milliseconds(300), 2));
  const auto reply = hart::DecodeFrame(master.Exchange(ReadTag()));
  ASSERT_TRUE(reply.ok()) << reply.message;
  EXPECT_EQ(line.RequestsOnceAt(2), 2);
  // The next exchange gets its own answer, not the stale one.
  const auto next = hart::DecodeFrame(master.Exchange(ReadTag()));
  ASSERT_TRUE(next.ok()) << next.message;
  EXPECT_EQ(line.requests(), 3);
}

TEST(SerialLine, ASilentDeviceIsGivenUpAfterTheRetries) {
  Line line([](int) { return std::nullopt; });
  serial::Master master(line.path(), Timing(milliseconds(200), 2));
  const auto start = Clock::now();
  EXPECT_TRUE(master.Exchange(ReadTag()).empty());
  const auto took = Clock::now() - start;
  EXPECT_EQ(line.requests(), 3);
  EXPECT_GE(took, milliseconds(600));
  EXPECT_LT(took, milliseconds(2000));
}

TEST(SerialLine, TheReaderFindsFramesAmongNoise) {
  serial::FrameReader reader;
  const Bytes frame = hart::EncodeFrame(hart::Reply(hart::Address::Polling(1), 0, 0, 0, Bytes{1, 2}, 5));
  Bytes stream{0x00, 0x55, 0xFF, 0x06, 0x12};  // noise, a lone preamble, a stray delimiter
  stream.insert(stream.end(), frame.begin(), frame.end());
  int found = 0;
  for (auto b : stream) {
    if (reader.Feed(b)) {
      ++found;
      EXPECT_EQ(reader.frame(), frame);
    }
  }
  EXPECT_EQ(found, 1);
}

TEST(SerialLine, NoSuchPortIsAConnectionFailure) {
  EXPECT_THROW(serial::Master("/nonexistent/ttyUSB9", {}), hart::TransportError);
}

}  // namespace
