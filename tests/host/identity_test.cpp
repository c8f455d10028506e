// Command-0 replies of HART 5, 6 and 7 devices, built byte by byte from the
// layout of each universal revision, decoded by the host.
#include <gtest/gtest.h>

#include "host/identity.h"

namespace {

using hart::Bytes;

// Bytes 0-11, common to every revision.
Bytes Common(std::uint8_t b1, std::uint8_t b2, std::uint8_t revision) {
  // The bytes in order are 254, then bytes 1 and 2, request preambles 5, the revision, transmitter
  // revision 4, software revision 103, hardware revision 2 and signaling 1 packed as 17, flags 0,
  // and device id 0x0B2C41.
  return {254, b1, b2, 5, revision, 4, 103, (2 << 3) | 1, 0x00, 0x0B, 0x2C, 0x41};
}

TEST(DeviceIdentity, HartFiveSixAndSevenReplies) {
  Bytes hart5 = Common(0xF3, 0xA9, 5);
  Bytes hart6 = Common(0xF3, 0xA9, 6);
  hart6.insert(hart6.end(), {6, 12, 0x01, 0x2C, 0x00});  // response preambles, variables, counter, status
  Bytes hart7 = Common(0xF3, 0xA9, 7);
  // After the HART 6 bytes come 0x00, two 16-bit words of 0x00F3 and profile byte 1; the expected
  // manufacturer 0xF3 here, and 0x6026 for the other maker, match those words, while bytes 1 and 2
  // become the device type.
  hart7.insert(hart7.end(), {6, 12, 0x01, 0x2C, 0x00, 0x00, 0xF3, 0x00, 0xF3, 0x01});
  Bytes foreign7 = Common(0xE1, 0x05, 7);  // another maker's HART 7 device
  foreign7.insert(foreign7.end(), {5, 4, 0x00, 0x07, 0x00, 0x60, 0x26, 0x60, 0x26, 0x01});

  struct Case {
    const char* name;
    Bytes reply;
    int revision, manufacturer, device_type;
    std::optional<int> expanded;
    const char* maker;
    const char* type;
  };
  // HART 5 and 6 take manufacturer and device type from bytes 1 and 2 separately; 6 and 7 also
  // give the expanded type 0xF3A9, while HART 5 gives none.
  const Case cases[] = {
      {"HART 5", hart5, 5, 0xF3, 0xA9, std::nullopt, "Velmora", "Quendal"},
      {"HART 6", hart6, 6, 0xF3, 0xA9, 0xF3A9, "Velmora", "Quendal"},
      {"HART 7", hart7, 7, 0xF3, 0xF3A9, 0xF3A9, "Velmora", "Quendal"},
      {"HART 7, another maker", foreign7, 7, 0x6026, 0xE105, 0xE105, "manufacturer 0x6026",
       "device type 0xE105"},
  };
  for (const auto& c : cases) {
    const auto r = host::DecodeIdentity(c.reply);
    ASSERT_TRUE(r.identity) << c.name << ": " << r.error;
    const auto& id = *r.identity;
    EXPECT_EQ(id.universal_revision, c.revision) << c.name;
    EXPECT_EQ(id.manufacturer_id, c.manufacturer) << c.name;
    EXPECT_EQ(id.device_type, c.device_type) << c.name;
    EXPECT_EQ(id.expanded_device_type, c.expanded) << c.name;
    EXPECT_EQ(id.ManufacturerName(), c.maker) << c.name;
    EXPECT_EQ(id.DeviceTypeName(), c.type) << c.name;
    EXPECT_EQ(id.device_id, 0x0B2C41u) << c.name;
    EXPECT_EQ(id.DeviceIdHex(), "0B2C41") << c.name;
    EXPECT_EQ(id.hardware_revision, 2) << c.name;
    EXPECT_EQ(id.physical_signaling, 1) << c.name;
    // The long address: six bits of the first byte, the second, the device id.
    const auto a = id.UniqueAddress();
    // For example, 0xF3 & 0x3F = 0x33; the top two bits of bytes[0] are not checked.
    EXPECT_EQ(a.bytes[0] & 0x3F, c.reply[1] & 0x3F) << c.name;
    EXPECT_EQ(a.bytes[1], c.reply[2]) << c.name;
    EXPECT_EQ(a.bytes[4], 0x41) << c.name;
    const auto json = id.ToJson();
    // The key appears only for the replies that have an expanded type, HART 6 and 7.
    EXPECT_EQ(json.contains("expanded_device_type"), c.expanded.has_value()) << c.name;
  }
  const auto seven = *host::DecodeIdentity(hart7).identity;
  EXPECT_EQ(seven.response_preambles, 6);
  EXPECT_EQ(seven.device_variables, 12);
  // 300 = (0x01 << 8) | 0x2C.
  EXPECT_EQ(seven.configuration_counter, 300);
  EXPECT_EQ(seven.device_profile, 1);
}

TEST(DeviceIdentity, RepliesThatAreNoIdentity) {
  // Three bytes are too short for any revision.
  EXPECT_FALSE(host::DecodeIdentity(Bytes{254, 1, 2}).identity);
  Bytes wrong = Common(1, 2, 5);
  // A first byte other than 254 is refused, and the error must name 254.
  wrong[0] = 0;
  const auto r = host::DecodeIdentity(wrong);
  EXPECT_FALSE(r.identity);
  EXPECT_NE(r.error.find("254"), std::string::npos);
}

}  // namespace
