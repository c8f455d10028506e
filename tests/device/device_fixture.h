/*
 * Gives device tests a host loaded once per test and a fresh simulated Quendal, then talks to that
 * device in raw frames. Exchange encodes a request, hands the bytes to the simulator and decodes
 * the answer into a RawReply. Command, Read and Write build their requests on Exchange, and Read
 * and Write put the two-byte parameter index first.
 */
#pragma once
// The simulated Quendal with helpers that speak raw frames to it.
#include <gtest/gtest.h>

#include <memory>

#include "device/simulated_quendal.h"
#include "hart/data.h"
#include "tests/support/fixture.h"

namespace testing_support {

// A decoded reply. answered stays false and code and status stay -1 when the device gave no bytes
// or its bytes did not decode.
struct RawReply {
  bool answered = false;
  int code = -1;
  int status = -1;
  hart::Bytes payload;
};

class SimulatedDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded_ = LoadHost();
    sim_ = std::make_shared<device::SimulatedQuendal>();
  }

  hart::Address Me() const { return hart::Address::Unique(243, 169, 732225); }

  // No bytes back returns an unanswered reply without a failure. Bytes that fail to decode add a
  // non-fatal failure and also return unanswered, so callers check answered.
  RawReply Exchange(const hart::Frame& request) {
    RawReply r;
    const auto bytes = sim_->Handle(hart::EncodeFrame(request));
    if (bytes.empty()) return r;
    const auto decoded = hart::DecodeFrame(bytes);
    EXPECT_TRUE(decoded.ok()) << decoded.message;
    if (!decoded.ok()) return r;
    r.answered = true;
    r.code = decoded.frame->response_code();
    r.status = decoded.frame->device_status();
    const auto p = decoded.frame->payload();
    r.payload.assign(p.begin(), p.end());
    return r;
  }
  RawReply Command(std::uint8_t number, hart::Bytes data = {}) {
    return Exchange(hart::Request(Me(), number, std::move(data)));
  }
  // The index goes high byte first: 0x1060 gives 0x10, 0x60.
  static hart::Bytes Index(std::uint16_t index) {
    return {static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
  }
  RawReply Read(std::uint16_t index) { return Command(170, Index(index)); }
  // Writes a value encoded as the given type.
  RawReply Write(std::uint16_t index, hart::FieldType type, const hostmodel::Variant& value) {
    hart::Bytes data = Index(index);
    // EncodeValue appends the value after the index and returns a reason only when it cannot
    // encode it. A failed encoding is recorded, but command 171 is still sent with the index
    // alone.
    auto why = hart::EncodeValue(type, value, data);
    EXPECT_FALSE(why.has_value()) << *why;
    return Command(171, data);
  }

  LoadedHost loaded_;
  std::shared_ptr<device::SimulatedQuendal> sim_;
};

}  // namespace testing_support
