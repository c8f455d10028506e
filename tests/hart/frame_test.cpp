// Token-passing frames: known bytes, round trips, and every malformed frame
// rejected with its own error.
#include <gtest/gtest.h>

#include <set>

#include "hart/frame.h"

namespace {

using hart::Address;
using hart::Bytes;
using hart::DecodeFrame;
using hart::FrameError;

// Pins EncodeFrame's output byte for byte, so any change to the preamble count, the delimiter or
// the check-byte rule shows up here first.
TEST(HartFrame, CommandZeroRequestHasTheKnownBytes) {
  // Five preambles, STX short frame, primary master at polling address 0,
  // command 0, no data; check byte 0x02 ^ 0x80 ^ 0x00 ^ 0x00.
  const Bytes bytes = hart::EncodeFrame(hart::Request(Address::Polling(0), 0, {}));
  EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}));
}

TEST(HartFrame, LongFrameCarriesTheUniqueAddress) {
  // Manufacturer 243 keeps its low six bits (0x33) beside the master bit.
  const Address a = Address::Unique(243, 169, 0x0B2C41);
  const Bytes bytes = hart::EncodeFrame(hart::Request(a, 170, {0x20, 0x90}, 5));
  // 0xF3 & 0x3F = 0x33, and with the 0x80 bit added that gives 0xB3. Then come 169 = 0xA9, the id
  // 0x0B2C41 split into 0x0B 0x2C 0x41, command 170 = 0xAA, a byte count of 2, and the two data
  // bytes.
  const Bytes head{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xB3, 0xA9, 0x0B, 0x2C, 0x41, 0xAA, 0x02, 0x20, 0x90};
  ASSERT_EQ(bytes.size(), head.size() + 1);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // The check byte covers everything after the five preambles up to the last data byte. subspan(5,
  // 15 - 5) is the ten bytes from the delimiter through 0x90.
  EXPECT_EQ(bytes.back(), hart::CheckByte(hart::ByteSpan(bytes).subspan(5, head.size() - 5)));
}

TEST(HartFrame, RoundTripsRequestsAndReplies) {
  // Covers two polling and two unique addresses; the last has all six manufacturer bits set and a
  // device id of 0xFFFFFF, to reach the edges of the address encoding.
  const Address addresses[] = {Address::Polling(0), Address::Polling(15, false),
                               Address::Unique(243, 169, 732225), Address::Unique(0x3F, 0, 0xFFFFFF)};
  for (const auto& address : addresses) {
    // 255 is the largest length the encoder takes; OversizedDataCannotBeEncoded shows that 256
    // throws.
    for (std::size_t length : {0u, 1u, 2u, 24u, 255u}) {
      Bytes data(length);
      // i * 37 + 1 truncated to a byte gives neighbouring bytes such as 1, 38 and 75, so a shifted
      // or swapped byte would not round-trip unnoticed.
      for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 1);
      for (std::uint8_t preambles : {2, 5, 20}) {
        for (bool reply : {false, true}) {
          hart::Frame f = hart::Request(address, 171, data, preambles);
          if (reply) {
            f.type = hart::FrameType::SlaveToMaster;
            // Replies keep a response code and a device status in their first two data bytes, and
            // the decoder rejects a reply with fewer (MissingStatusBytes), so short data is padded
            // with zeros.
            if (f.data.size() < 2) f.data.resize(2);
          }
          const Bytes bytes = hart::EncodeFrame(f);
          const auto decoded = DecodeFrame(bytes);
          ASSERT_TRUE(decoded.ok()) << decoded.message;
          EXPECT_EQ(decoded.frame->type, f.type);
          EXPECT_TRUE(decoded.frame->address.SameDevice(address));
          EXPECT_EQ(decoded.frame->address.bytes, address.bytes);
          EXPECT_EQ(decoded.frame->command, 171);
          EXPECT_EQ(decoded.frame->data, f.data);
          EXPECT_EQ(decoded.frame->preambles, preambles);
          // Re-encoding the decoded frame must reproduce the wire bytes exactly, preambles
          // included.
          EXPECT_EQ(hart::EncodeFrame(*decoded.frame), bytes);
        }
      }
    }
  }
}

TEST(HartFrame, ReplyStatusBytesAndPayload) {
  const Bytes payload{0x20, 0x90, 'm', 'A', ' ', ' ', ' '};
  // The arguments after the command are response code 0 and device status 0x40, which the
  // accessors below read back from the two bytes ahead of the payload.
  const auto f = hart::Reply(Address::Unique(243, 169, 1), 170, 0, 0x40, payload);
  const auto decoded = DecodeFrame(hart::EncodeFrame(f));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.frame->response_code(), 0);
  EXPECT_EQ(decoded.frame->device_status(), 0x40);
  // payload() skips the two status bytes, so it equals the seven bytes given to Reply.
  const auto p = decoded.frame->payload();
  EXPECT_EQ(Bytes(p.begin(), p.end()), payload);
}

TEST(HartFrame, SkipsExpansionBytes) {
  hart::Frame f = hart::Request(Address::Unique(1, 2, 3), 13, {});
  // Expansion bytes must round-trip and must not disturb where the decoder finds the command.
  f.expansion = {0xAB, 0xCD};
  const auto decoded = DecodeFrame(hart::EncodeFrame(f));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.frame->expansion, (Bytes{0xAB, 0xCD}));
  EXPECT_EQ(decoded.frame->command, 13);
}

TEST(HartFrame, OversizedDataCannotBeEncoded) {
  // 256 data bytes cannot fit a one-byte count, so EncodeFrame throws instead of encoding.
  EXPECT_THROW(hart::EncodeFrame(hart::Request(Address::Polling(0), 0, Bytes(256))), std::invalid_argument);
}

// A well-formed reply to damage: FF FF FF FF FF 86 B3 A9 0B 2C 41 AA 04 00 00 20 90 CK
Bytes GoodReply() {
  return hart::EncodeFrame(hart::Reply(Address::Unique(243, 169, 0x0B2C41), 170, 0, 0, Bytes{0x20, 0x90}));
}

// size() - 6 leaves out the five preambles and the final byte. The caller must therefore pass a
// frame with five preambles and a placeholder last byte.
Bytes WithCheck(Bytes b) {
  // Recomputes the check byte over delimiter..data of a five-preamble frame.
  b.back() = hart::CheckByte(hart::ByteSpan(b).subspan(5, b.size() - 6));
  return b;
}

// Holds one damaged frame, the error it must give, and a label for failure output; min_preambles
// is passed to DecodeFrame as its options.
struct Malformed {
  const char* what;
  Bytes bytes;
  FrameError error;
  std::size_t min_preambles = 2;
};

std::vector<Malformed> MalformedFrames() {
  const Bytes good = GoodReply();
  // Index 5 is the delimiter, so this copy keeps no preamble; starting at 4 keeps exactly one,
  // below the two required.
  auto without_preambles = Bytes(good.begin() + 5, good.end());
  auto one_preamble = Bytes(good.begin() + 4, good.end());
  auto bad_delimiter = good;
  bad_delimiter[5] = 0x85;
  auto short_count = good;
  // Index 12 is the byte count; 9 claims more than the four data bytes that follow.
  short_count[12] = 9;
  // The trailing zero is only room for WithCheck's check byte, so the check is valid and the
  // missing status bytes are the frame's one fault.
  auto status_only_missing = WithCheck(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x80, 0x00, 0x01, 0x00, 0x00});
  auto bad_check = good;
  // One flipped bit in the check byte, with everything else intact.
  bad_check.back() ^= 0x01;
  auto trailing = good;
  trailing.push_back(0x00);
  // The cut frames stop at set places. Eight bytes end inside the unique address, twelve end just
  // before the byte count, and dropping the last byte removes only the check byte. Seven 0xFF
  // bytes have no delimiter after them.
  return {
      {"empty", {}, FrameError::Empty},
      {"no preamble", without_preambles, FrameError::NoPreamble},
      {"one preamble where two are needed", one_preamble, FrameError::TooFewPreambles},
      {"nothing but preambles", Bytes(7, 0xFF), FrameError::EndsInPreamble},
      {"delimiter of no frame type", bad_delimiter, FrameError::BadDelimiter},
      {"long address cut", Bytes(good.begin(), good.begin() + 8), FrameError::TruncatedAddress},
      {"no byte count", Bytes(good.begin(), good.begin() + 12), FrameError::TruncatedHeader},
      {"fewer data than the count", short_count, FrameError::TruncatedData},
      {"no check byte", Bytes(good.begin(), good.end() - 1), FrameError::MissingCheckByte},
      {"check byte wrong", bad_check, FrameError::BadCheckByte},
      {"bytes after the check byte", trailing, FrameError::TrailingBytes},
      {"reply without status bytes", status_only_missing, FrameError::MissingStatusBytes},
  };
}

TEST(HartFrame, RejectsEveryMalformedFrameWithItsOwnError) {
  std::set<std::string> messages;
  std::set<FrameError> errors;
  for (const auto& m : MalformedFrames()) {
    // The braces carry only the minimum preamble count, which is 2 for every case here.
    const auto r = DecodeFrame(m.bytes, {m.min_preambles});
    EXPECT_EQ(r.error, m.error) << m.what << ": " << r.message;
    EXPECT_FALSE(r.message.empty()) << m.what;
    messages.insert(r.message);
    errors.insert(r.error);
  }
  // Set sizes equal to the case count prove that no two cases share an error or a message text.
  EXPECT_EQ(errors.size(), MalformedFrames().size());
  EXPECT_EQ(messages.size(), MalformedFrames().size());
}

TEST(HartFrame, ADamagedFrameStillShowsItsHeader) {
  auto bytes = GoodReply();
  // XOR with 0xFF changes every bit, so the check byte cannot match by chance.
  bytes.back() ^= 0xFF;
  const auto r = DecodeFrame(bytes);
  ASSERT_EQ(r.error, FrameError::BadCheckByte);
  // Even on a check-byte error the decoder returns the parsed header, so a caller can report which
  // command was damaged.
  ASSERT_TRUE(r.frame.has_value());
  EXPECT_EQ(r.frame->command, 170);
}

TEST(HartFrame, HartIpFramesNeedNoPreamble) {
  const Bytes good = GoodReply();
  // Drops the five preambles and asks for a minimum of zero, since HART-IP frames carry none.
  const auto r = DecodeFrame(hart::ByteSpan(good).subspan(5), {0});
  EXPECT_TRUE(r.ok()) << r.message;
}

TEST(HartFrame, CommunicationErrorSummaryInWords) {
  // 0x80 alone gives only the generic text. With other bits set, each bit is named and the names
  // are joined by a comma, as 0xD0 shows.
  EXPECT_EQ(hart::CommErrorText(0x88), "longitudinal parity error (check byte)");
  EXPECT_EQ(hart::CommErrorText(0xD0), "vertical parity error, framing error");
  EXPECT_EQ(hart::CommErrorText(0x80), "unspecified communication error");
}

}  // namespace
