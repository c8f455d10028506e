// Mutated frames thrown at the decoder, the device and the host's link:
// none of them may crash, read outside its input or throw.
#include <gtest/gtest.h>

#include <random>

#include "device/simulated_quendal.h"
#include "host/command_link.h"
#include "tests/support/fixture.h"

namespace {

using hart::Bytes;

// Applies one to four random edits: overwrite a byte, flip one bit, truncate to a length from 0 to
// the current size, insert a byte, or append one. On an empty buffer the overwrite and the flip do
// nothing and an insert goes at the start, so each edit stays in bounds.
Bytes Mutate(Bytes b, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = b.empty() ? 0 : rng() % b.size();
    switch (rng() % 5) {
      case 0: if (!b.empty()) b[at] = static_cast<std::uint8_t>(byte(rng)); break;
      case 1: if (!b.empty()) b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
      case 2: b.resize(rng() % (b.size() + 1)); break;
      case 3: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(byte(rng))); break;
      default: b.push_back(static_cast<std::uint8_t>(byte(rng))); break;
    }
  }
  return b;
}

// Five requests followed by two replies; tests that feed the device index only the first five.
std::vector<Bytes> Seeds() {
  const auto me = hart::Address::Unique(243, 169, 732225);
  return {
      hart::EncodeFrame(hart::Request(hart::Address::Polling(0), 0, {})),
      hart::EncodeFrame(hart::Request(me, 13, {})),
      hart::EncodeFrame(hart::Request(me, 170, {0x20, 0x90})),
      hart::EncodeFrame(hart::Request(me, 171, {0x20, 0xF0, 0x41, 0x20, 0x00, 0x00})),
      hart::EncodeFrame(hart::Request(me, 171, {0x10, 0x50, 0x00, 0x02})),
      hart::EncodeFrame(hart::Reply(me, 170, 0, 0, Bytes{0x20, 0x90, 'm', 'b', 'a', 'r', ' '})),
      hart::EncodeFrame(hart::Reply(hart::Address::Polling(0), 0, 0, 0,
                                    Bytes{254, 243, 169, 5, 5, 4, 103, 0x10, 0, 0x0B, 0x2C, 0x41})),
  };
}

TEST(HartFuzz, DecoderTakesAnyBytes) {
  // A fixed seed makes every run produce the same mutations, so a failure can be replayed.
  std::mt19937 rng(20240917);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto seeds = Seeds();
    const Bytes b = Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng);
    // Each mutated buffer is decoded twice, first requiring zero preambles and then two.
    for (std::size_t pre : {0u, 2u}) {
      const auto r = hart::DecodeFrame(b, {pre});
      if (r.ok()) {
        ++accepted;
        // What the decoder takes, it can write back byte for byte.
        EXPECT_EQ(hart::EncodeFrame(*r.frame), b);
      } else {
        EXPECT_FALSE(r.message.empty());
      }
    }
  }
  // Guards against mutations so harsh that nothing decodes, which would leave the round-trip check
  // above untested.
  EXPECT_GT(accepted, 100);
}

TEST(HartFuzz, DeviceAnswersOrStaysSilentButNeverBreaks) {
  auto loaded = testing_support::LoadHost();
  device::SimulatedQuendal sim;
  std::mt19937 rng(7);
  int answered = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto seeds = Seeds();
    // i % 5 picks only the request seeds.
    const Bytes request = Mutate(seeds[static_cast<std::size_t>(i) % 5], rng);
    Bytes reply;
    ASSERT_NO_THROW(reply = sim.Handle(request));
    // An empty reply means the device stayed silent, which is allowed.
    if (reply.empty()) continue;
    ++answered;
    EXPECT_TRUE(hart::DecodeFrame(reply).ok());
    // When the device reports itself unreachable, its clock is advanced by kRestartTime so later
    // iterations can get answers again, which the count below needs.
    if (!sim.Reachable()) sim.Advance(device::SimulatedQuendal::kRestartTime);
  }
  EXPECT_GT(answered, 100);
}

class ReplayTransport final : public hart::Transport {
 public:
  std::mt19937 rng{99};
  // Must be set before the first Exchange.
  hart::Transport* real = nullptr;
  Bytes Exchange(hart::ByteSpan request) override {
    Bytes reply = real->Exchange(request);
    // One reply in four passes unchanged; the rest are mutated in the same way as the decoder's
    // inputs.
    return rng() % 4 == 0 ? reply : Mutate(reply, rng);
  }
  std::string Describe() const override { return "a damaged line"; }
};

class SimLine final : public hart::Transport {
 public:
  device::SimulatedQuendal* sim = nullptr;
  // sim must point at a live device before the link sends anything.
  Bytes Exchange(hart::ByteSpan request) override { return sim->Handle(request); }
  std::string Describe() const override { return "the simulated Quendal"; }
};

TEST(HartFuzz, TheLinkTurnsDamagedRepliesIntoFailedSteps) {
  auto loaded = testing_support::LoadHost();
  device::SimulatedQuendal sim;
  SimLine line;
  line.sim = &sim;
  auto damaged = std::make_shared<ReplayTransport>();
  damaged->real = &line;
  host::HartCommandLink link(*loaded.host, damaged);
  host::HostValues values(*loaded.host);
  int failed = 0, ok = 0;
  for (int i = 0; i < 2000; ++i) {
    // Every third step sends command 0 and the others send command 170.
    const int number = (i % 3 == 0) ? 0 : 170;
    // The index alternates between 0x2090 and 0x2091 from step to step.
    loaded->SetValue("variable_array_index", hostmodel::Variant(std::int64_t{0x2090 + (i % 2)}));
    host::CommandOutcome out;
    ASSERT_NO_THROW(out = link.Send(number, values));
    (out.ok ? ok : failed)++;
    if (!out.ok) {
      EXPECT_FALSE(out.message.empty());
    }
  }
  // Both bounds make sure that clean and damaged replies were each seen often enough to test.
  EXPECT_GT(ok, 100);
  EXPECT_GT(failed, 100);
}

}  // namespace
