// The simulated Quendal spoken to in raw frames: addressing, identity,
// response codes, faults, the clock and the command parameters.
#include <cmath>

#include "tests/device/device_fixture.h"

namespace {

using device::Fault;
using device::FaultKind;
using hart::Bytes;
using hart::FieldType;
using hostmodel::Variant;
using testing_support::SimulatedDevice;

// Field types passed to the fixture's Write helper: a two-byte enumeration, a float whose size 0
// still encodes as four bytes, and an eleven-byte ASCII field.
constexpr FieldType kEnum2{hart::kEnumerated, 2};
constexpr FieldType kFloat{hart::kFloat, 0};
constexpr FieldType kAscii11{hart::kAscii, 11};

// Shorthand for an integer Variant, the form in which the simulator's Set and Get take and return
// whole numbers.
Variant I(std::int64_t v) { return Variant(v); }

using SimIdentity = SimulatedDevice;

// The fixture's device answers command 0 on polling address 0 with response code 0 and status 0
// before any setting is changed; the last three payload bytes are 732225 as a big-endian
// three-byte number.
TEST_F(SimIdentity, CommandZeroAtPollingAddressZero) {
  const auto r = Exchange(hart::Request(hart::Address::Polling(0), 0, {}));
  ASSERT_TRUE(r.answered);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.status, 0);
  // 254, manufacturer, type, preambles, universal rev, device rev, software
  // rev, hardware rev 2 << 3 | signaling 0, flags, device id 732225.
  EXPECT_EQ(r.payload, (Bytes{254, 243, 169, 5, 5, 4, 103, 0x10, 0, 0x0B, 0x2C, 0x41}));
}

// Command 0 in the layout of the HART revision the device implements.
TEST_F(SimIdentity, CommandZeroInTheLayoutOfEachRevision) {
  const Bytes hart5 = {254, 243, 169, 5, 5, 4, 103, 0x10, 0, 0x0B, 0x2C, 0x41};
  // HART 6: the expanded device type in bytes 1-2, then response preambles,
  // device variables, configuration change counter, extended status.
  const Bytes hart6 = {254, 0xF3, 0xA9, 5, 6, 4, 103, 0x10, 0, 0x0B, 0x2C, 0x41, 5, 4, 0, 0, 0};
  // HART 7 also: the 16-bit manufacturer code, private label, device profile.
  const Bytes hart7 = {254, 0xF3, 0xA9, 5, 7, 4, 103, 0x10, 0, 0x0B, 0x2C, 0x41, 5, 4, 0, 0, 0, 0, 243, 0, 243, 1};
  // Revisions 8 and 4 lie outside 5 to 7: 8 gets the HART 7 layout and 4 the HART 5 layout. Byte 4
  // of each expected reply is then overwritten with the revision set, so the reply echoes the
  // setting even where it borrows another revision's layout.
  const std::pair<int, Bytes> cases[] = {{5, hart5}, {6, hart6}, {7, hart7}, {8, hart7}, {4, hart5}};
  for (const auto& [revision, expected] : cases) {
    // Each pass changes the revision on the same device, and the very next command 0 already
    // follows it.
    sim_->Set("universal_revision", I(revision));
    auto want = expected;
    want[4] = static_cast<std::uint8_t>(revision);
    const auto r = Command(0);
    ASSERT_TRUE(r.answered) << revision;
    EXPECT_EQ(r.payload, want) << "universal revision " << revision;
  }
}

// Under HART 7 the unique address is built from the two bytes of the expanded device type, so
// setting 0xE1A2 moves the device to 0xE1, 0xA2 plus device id 732225, and the fixture's default
// address goes unanswered.
TEST_F(SimIdentity, AHart7DeviceOfAnotherMakerAnswersUnderItsExpandedDeviceType) {
  sim_->Set("universal_revision", I(7));
  sim_->Set("manufacturer_id", I(0x6010));
  sim_->Set("expanded_device_type", I(0xE1A2));
  sim_->Set("private_label", I(0x6011));
  sim_->Set("device_profile", I(2));
  EXPECT_FALSE(Command(0).answered) << "the Quendal's address no longer reaches it";
  const auto r = Exchange(hart::Request(hart::Address::Unique(0xE1, 0xA2, 732225), 0, {}));
  ASSERT_TRUE(r.answered);
  ASSERT_EQ(r.payload.size(), 22u);
  EXPECT_EQ(Bytes(r.payload.begin() + 1, r.payload.begin() + 3), (Bytes{0xE1, 0xA2}));
  // Bytes 17 to 21 of the 22-byte HART 7 reply: manufacturer 0x6010 and private label 0x6011 as
  // big-endian pairs, then profile 2.
  EXPECT_EQ(Bytes(r.payload.begin() + 17, r.payload.end()), (Bytes{0x60, 0x10, 0x60, 0x11, 2}));
  // Under HART 5 the same device names the low byte of its maker and its device type.
  sim_->Set("universal_revision", I(5));
  // 0x10 is the low byte of 0x6010, and 169 is the device type left from the default setup,
  // because only the expanded type was changed.
  const auto old = Exchange(hart::Request(hart::Address::Unique(0x10, 169, 732225), 0, {}));
  ASSERT_TRUE(old.answered);
  EXPECT_EQ(Bytes(old.payload.begin(), old.payload.begin() + 3), (Bytes{254, 0x10, 169}));
}

TEST_F(SimIdentity, TheConfigurationChangeCounterCountsWritesTheDeviceTook) {
  sim_->Set("universal_revision", I(6));
  auto counter = [&] {
    const auto r = Command(0);
    // Bytes 14 and 15 of the HART 6 reply hold the counter big-endian; a reply shorter than 16
    // bytes, such as the 12-byte HART 5 layout, yields -1, which is why the revision is set to 6
    // first.
    return r.payload.size() >= 16 ? r.payload[14] << 8 | r.payload[15] : -1;
  };
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(Write(0x1050, kEnum2, I(5)).code, 0);   // contrast
  EXPECT_EQ(Write(0x1050, kEnum2, I(99)).code, 2);  // refused: no change
  // A write refused with 16 is not counted either, so of these three writes only the first moves
  // the counter, to 1.
  EXPECT_EQ(Write(0x7140, kFloat, Variant(1.0)).code, 16);
  EXPECT_EQ(counter(), 1);
  // From 0xFFFF one more accepted write takes the 16-bit counter to 0, not to 0x10000.
  sim_->Set("configuration_change_counter", I(0xFFFF));
  EXPECT_EQ(Write(0x1050, kEnum2, I(4)).code, 0);
  EXPECT_EQ(counter(), 0) << "the counter wraps";
}

TEST_F(SimIdentity, SettableIdentityAndTagDescriptorDate) {
  sim_->Set("device_id", I(1));
  sim_->Set("tag", Variant("FT-9"));
  sim_->Set("descriptor", Variant("boiler feed"));
  sim_->Set("date", Variant("2024-02-29"));
  // Setting device_id moves the unique address to 243, 169, 1, so the fixture's address, still
  // built from 732225, reaches nothing.
  EXPECT_FALSE(Command(13).answered) << "the old unique address no longer reaches it";
  const auto me = hart::Address::Unique(243, 169, 1);
  const auto r = Exchange(hart::Request(me, 13, {}));
  // The 21 bytes of command 13: an 8-character tag packed into 6 bytes, a 16-character descriptor
  // into 12, then a 3-byte date.
  ASSERT_EQ(r.payload.size(), 21u);
  EXPECT_EQ(hart::GetPackedAscii(hart::ByteSpan(r.payload).first(6)), "FT-9");
  // Packed ASCII has no lower case, so the descriptor set as boiler feed reads back in capitals.
  EXPECT_EQ(hart::GetPackedAscii(hart::ByteSpan(r.payload).subspan(6, 12)), "BOILER FEED");
  // The date 2024-02-29 comes back as day 29, month 2 and year 2024 - 1900 = 124.
  EXPECT_EQ(r.payload[18], 29);
  EXPECT_EQ(r.payload[19], 2);
  EXPECT_EQ(r.payload[20], 124);
}

TEST_F(SimIdentity, AnswersOnlyFramesAddressedToIt) {
  EXPECT_FALSE(Exchange(hart::Request(hart::Address::Polling(1), 0, {})).answered);
  EXPECT_FALSE(Exchange(hart::Request(hart::Address::Polling(0), 13, {})).answered)
      << "a polling address reaches command 0 only";
  // Device id 732226 is one above the device's own, so the unique address does not match.
  EXPECT_FALSE(Exchange(hart::Request(hart::Address::Unique(243, 169, 732226), 0, {})).answered);
  EXPECT_TRUE(Exchange(hart::Request(hart::Address::Unique(243, 169, 732225, false), 0, {})).answered)
      << "the secondary master is answered too";
  sim_->Set("polling_address", I(5));
  EXPECT_TRUE(Exchange(hart::Request(hart::Address::Polling(5), 0, {})).answered);
  // Of the five frames, only the one from the secondary master and the one to polling address 5
  // were answered, and unanswered frames are not counted as handled, giving 2.
  EXPECT_EQ(sim_->CommandsHandled(), 2u);
}

TEST_F(SimIdentity, RefusesUnknownNamesAndValuesTheTypeCannotHold) {
  EXPECT_THROW(sim_->Set("no_such_thing", I(1)), std::invalid_argument);
  EXPECT_THROW(sim_->Get("Param_Nothing"), std::invalid_argument);
  // The device id travels in three bytes, so 1 << 24 = 16777216 is one too many; the hardware
  // revision shares its byte with the signaling code as revision << 3, which leaves five bits, so
  // 32 is one too many.
  EXPECT_THROW(sim_->Set("device_id", I(1 << 24)), std::invalid_argument);
  EXPECT_THROW(sim_->Set("hardware_revision", I(32)), std::invalid_argument);
  EXPECT_THROW(sim_->Set("date", Variant("2023-13-01")), std::invalid_argument);
  // Six characters do not fit the five-byte ASCII unit field, and text does not fit the
  // enumeration behind Param_WHG.
  EXPECT_THROW(sim_->Set("Param_AI_Unit_0", Variant("mbar/h")), std::invalid_argument);
  EXPECT_THROW(sim_->Set("Param_WHG", Variant("on")), std::invalid_argument);
  // Values take the parameter's type.
  sim_->Set("Param_AI_Damping_0", Variant("12.5"));
  EXPECT_EQ(sim_->Get("Param_AI_Damping_0"), Variant(12.5f));
  sim_->Set("Param_WHG", Variant(1.0));
  EXPECT_EQ(sim_->Get("Param_WHG"), I(1));
}

using SimResponseCodes = SimulatedDevice;

TEST_F(SimResponseCodes, FramesTheDeviceCannotServe) {
  struct Case {
    const char* what;
    std::uint8_t command;
    Bytes data;
    int code;
  };
  // Code 5 answers data shorter than the command needs: one byte where an index takes two, or two
  // value bytes for the five-byte unit at 0x2090. Code 2 answers a request of valid length whose
  // index names no parameter, and 64 a command number the device does not serve.
  const Case cases[] = {
      {"read without index", 170, {0x20}, 5},
      {"read of no parameter", 170, {0x01, 0x81}, 2},
      {"write of no parameter", 171, {0x20, 0x12, 0, 0, 0, 0}, 2},
      {"write without value", 171, {0x20, 0x90, 'm', 'A'}, 5},
      {"command the device lacks", 1, {}, 64},
  };
  for (const auto& c : cases) {
    const auto r = Command(c.command, c.data);
    ASSERT_TRUE(r.answered) << c.what;
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_TRUE(r.payload.empty()) << c.what << ": an error reply carries only the status";
  }
}

TEST_F(SimResponseCodes, ValueChecks) {
  struct Case {
    const char* what;
    std::uint16_t index;
    FieldType type;
    Variant value;
    int code;
  };
  // The cases run in order on one device. Above the limit gives 3 and below it gives 4; NaN, and
  // an enumeration value outside the list or belonging to another signal type, give 2. The final
  // checks find the accepted 999.9 and range 2, so the refused writes after them left nothing
  // behind.
  const Case cases[] = {
      {"damping above 999.9", 0x20F0, kFloat, Variant(1000.0), 3},
      {"damping 999.9 itself", 0x20F0, kFloat, Variant(999.9), 0},
      {"damping below 0", 0x20F0, kFloat, Variant(-0.5), 4},
      {"damping not a number", 0x20F0, kFloat, Variant(std::nan("")), 2},
      {"signal type outside its list", 0x2010, kEnum2, I(9), 2},
      {"range of another signal type", 0x2020, kEnum2, I(19), 2},
      {"range of its signal type", 0x2020, kEnum2, I(2), 0},
      {"service code above 9999", 0x73D0, {hart::kUnsigned, 2}, I(10000), 3},
  };
  for (const auto& c : cases) {
    const auto r = Write(c.index, c.type, c.value);
    EXPECT_EQ(r.code, c.code) << c.what;
  }
  // 999.9 sent as a double lands in a float field, so it reads back as 999.9f.
  EXPECT_EQ(sim_->Get("Param_AI_Damping_0"), Variant(999.9f));
  EXPECT_EQ(sim_->Get("Param_AI_SignalRange_0"), I(2));
}

TEST_F(SimResponseCodes, OverfillProtectionServiceCodeAndReadOnly) {
  const std::uint16_t serial = 0x01B0, unit = 0x2090, hours = 0x1250;
  const FieldType unit_type{hart::kAscii, 5};
  // The serial number is a service parameter and is refused with 16 until the service code is
  // written, so the order of the writes below matters.
  EXPECT_EQ(Write(serial, kAscii11, Variant("X")).code, 16) << "service parameter without the code";
  EXPECT_EQ(Write(hours, kFloat, Variant(1.0)).code, 16) << "read only";
  EXPECT_EQ(Write(0x73D0, {hart::kUnsigned, 2}, I(8261)).code, 0);
  EXPECT_EQ(Write(serial, kAscii11, Variant("QD000000001")).code, 0);
  // While 0x74B0 holds 1, every write shown answers 7, the service code included, and nothing
  // changes; writing 0 to the switch itself is still accepted.
  EXPECT_EQ(Write(0x74B0, kEnum2, I(1)).code, 0) << "overfill protection on";
  EXPECT_EQ(Write(unit, unit_type, Variant("bar")).code, 7);
  EXPECT_EQ(Write(serial, kAscii11, Variant("Y")).code, 7);
  EXPECT_EQ(Write(0x73D0, {hart::kUnsigned, 2}, I(0)).code, 7) << "the service code is write-locked too";
  EXPECT_EQ(Write(0x74B0, kEnum2, I(0)).code, 0) << "and off again";
  EXPECT_EQ(Write(unit, unit_type, Variant("bar")).code, 0);
  // Only the writes made before protection was switched on and after it was lifted are kept.
  EXPECT_EQ(sim_->Get("Param_Diag_SerialNo").AsText(), "QD000000001");
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "bar");
}

// What the firmware never takes over HART: measured values and memories
// belong to the measurement, versions, diagnostics and hardware options to
// the firmware. "Access restricted", and nothing in the device changes.
TEST_F(SimResponseCodes, MeasuredAndReadOnlyValuesAreRefused) {
  struct Case {
    const char* name;
    std::uint16_t index;
    FieldType type;
    Variant value;
  };
  const Case cases[] = {
      {"Param_ActAI1", 0x7140, kFloat, Variant(5.0)},
      {"Param_ActM2", 0x7170, kFloat, Variant(0.0)},
      {"Param_ActBarAI1", 0x71E0, {hart::kSigned, 2}, I(50)},
      {"Param_MinAI1", 0x1280, kFloat, Variant(-1.0)},
      {"Param_MaxM2", 0x12F0, kFloat, Variant(1.0)},
      {"Param_Op_Hour", 0x1250, kFloat, Variant(1.0)},
      {"Param_Diag_FWVersion", 0x0180, {hart::kAscii, 8}, Variant("09.99.99")},
      {"Param_HW_Options", 0x75A0, {hart::kUnsigned, 4}, I(1)},
  };
  // Three minutes on the clock first, so the live values and memories hold values the clock has
  // moved before the snapshot is taken.
  sim_->Advance(std::chrono::minutes(3));
  // Even with the service code entered.
  EXPECT_EQ(Write(0x73D0, {hart::kUnsigned, 2}, I(8261)).code, 0);
  // The snapshot and the change counter are compared after the loop: a refused write changes no
  // parameter and is not counted.
  const auto before = sim_->Parameters();
  const auto changes = sim_->Get("configuration_change_counter");
  for (const auto& c : cases) {
    // Reading a parameter by name must not move it, so the snapshot still holds before each write.
    ASSERT_EQ(sim_->Get(c.name), before.at(c.name));
    const auto r = Write(c.index, c.type, c.value);
    ASSERT_TRUE(r.answered) << c.name;
    EXPECT_EQ(r.code, 16) << c.name;
    EXPECT_TRUE(r.payload.empty()) << c.name;
  }
  EXPECT_EQ(sim_->Parameters(), before);
  EXPECT_EQ(sim_->Get("configuration_change_counter"), changes);
}

TEST_F(SimResponseCodes, ADamagedRequestGetsACommunicationError) {
  // The request writes 1 to index 0x74B0, the overfill protection; flipping the lowest bit of the
  // final check byte damages the frame. The device still replies, with 0x88 in the response-code
  // byte and status 0, but does not carry out the write.
  Bytes frame = hart::EncodeFrame(hart::Request(Me(), 171, {0x74, 0xB0, 0, 1}));
  frame.back() ^= 0x01;
  const auto reply = hart::DecodeFrame(sim_->Handle(frame));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.frame->response_code(), 0x88);
  EXPECT_EQ(reply.frame->device_status(), 0);
  EXPECT_EQ(sim_->Get("Param_WHG"), I(0)) << "a damaged write is not carried out";
}

TEST_F(SimResponseCodes, InjectedFaultsHitTheNthCommand) {
  // N counts commands from the moment of injection: with faults at 2, 3 and 4, the first read is
  // served, the second gets no reply, the third gets code 6, the fourth a reply whose check byte
  // fails, and the fifth is normal again.
  sim_->InjectFault(2, {FaultKind::NoAnswer, 0});
  sim_->InjectFault(3, {FaultKind::ResponseCode, 6});
  sim_->InjectFault(4, {FaultKind::BadCheckByte, 0});
  EXPECT_TRUE(Read(0x2090).answered);
  EXPECT_FALSE(Read(0x2090).answered);
  EXPECT_EQ(Read(0x2090).code, 6);
  // Handle is called directly so the raw reply bytes reach DecodeFrame and its check-byte error
  // can be seen.
  const auto bytes = sim_->Handle(hart::EncodeFrame(hart::Request(Me(), 170, Index(0x2090))));
  EXPECT_EQ(hart::DecodeFrame(bytes).error, hart::FrameError::BadCheckByte);
  EXPECT_EQ(Read(0x2090).code, 0);
  // ClearFaults drops a fault that has not fired yet, so the next read is answered.
  sim_->InjectFault(1, {FaultKind::NoAnswer, 0});
  sim_->ClearFaults();
  EXPECT_TRUE(Read(0x2090).answered);
  // A fault at 1 hits the very next command, here a write, which then is not carried out.
  sim_->InjectFault(1, {FaultKind::ResponseCode, 7});
  EXPECT_EQ(Write(0x2090, {hart::kAscii, 5}, Variant("bar")).code, 7);
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "mbar") << "a failed write changes nothing";
}

using SimClock = SimulatedDevice;

TEST_F(SimClock, LiveValuesMemoriesAndHoursFollowTheClock) {
  const auto start = sim_->Parameters();
  // An advance of zero must leave every parameter as it was.
  sim_->Advance(std::chrono::milliseconds(0));
  EXPECT_EQ(sim_->Parameters(), start) << "nothing moves while the clock stands";
  float low = 1e9f, high = -1e9f;
  // 120 steps of 30 seconds make one hour, so the clock ends at 3600000 ms and the operating hours
  // go from 8760.5 to 8761.5.
  for (int i = 0; i < 120; ++i) {
    sim_->Advance(std::chrono::seconds(30));
    const float v = static_cast<float>(sim_->Get("Param_ActAI1").AsDouble());
    low = std::min(low, v);
    high = std::max(high, v);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 250.0f);
    // The memories are updated at every step, so the minimum is never above the present value and
    // the maximum never below it.
    EXPECT_LE(sim_->Get("Param_MinAI1").AsDouble(), v);
    EXPECT_GE(sim_->Get("Param_MaxAI1").AsDouble(), v);
  }
  EXPECT_GT(high - low, 50.0f) << "the input moves over an hour";
  EXPECT_NEAR(sim_->Get("Param_Op_Hour").AsDouble(), 8761.5, 0.01);
  EXPECT_NE(sim_->Get("Param_ActAI2"), start.at("Param_ActAI2"));
  EXPECT_EQ(sim_->Get("Param_ActM1").AsDouble(), 0.0) << "calculated value 1 is off";
  EXPECT_EQ(sim_->Now(), std::chrono::milliseconds(3600000));
}

// Ranges and bargraph limits that are no number, or infinite, as a device
// set from outside may hold them, and values beyond what a float holds: the
// clock runs on, a bargraph without a number stays empty, a value too large
// for a float shows as infinite, and nothing is made of a number that is none.
TEST_F(SimClock, RangesThatAreNoNumberLeaveTheBargraphsEmpty) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> sets;
    const char* bar;
    std::int64_t percent;
  };
  // A range or bargraph limit that is NaN or infinite leaves the bargraph at 0. In the last case
  // two offsets of 3e38 overflow a float, and the bargraph reads 32767, the largest two-byte
  // signed value.
  const std::vector<Case> cases = {
      {"lower range not a number", {{"Param_AI_LowerRange_0", nan}}, "Param_ActBarAI1", 0},
      {"infinite range", {{"Param_AI_LowerRange_0", -inf}, {"Param_AI_UpperRange_0", inf}}, "Param_ActBarAI1", 0},
      {"bargraph limit not a number", {{"Param_AI_LowerBar_1", nan}}, "Param_ActBarAI2", 0},
      {"infinite bargraph", {{"Param_AI_UpperBar_1", inf}, {"Param_AI_LowerBar_1", -inf}}, "Param_ActBarAI2", 0},
      {"product beyond a float",
       {{"Param_Calc_Type_0", 7}, {"Param_AI_Offset_0", 3e38}, {"Param_AI_Offset_1", 3e38},
        {"Param_Calc_LowerBar_0", 0}, {"Param_Calc_UpperBar_0", 1}},
       "Param_ActBarM1", 32767},
  };
  for (const auto& c : cases) {
    // Each case uses a new device, so the settings of one case do not carry into the next.
    auto device = std::make_shared<device::SimulatedQuendal>();
    for (const auto& [name, value] : c.sets) device->Set(name, Variant(value));
    device->Advance(std::chrono::minutes(2));
    EXPECT_EQ(device->Get(c.bar), I(c.percent)) << c.what;
    EXPECT_EQ(device->Now(), std::chrono::minutes(2)) << c.what;
    // Two minutes add 2/60 of an hour to the starting 8760.5 hours, whatever the ranges hold.
    EXPECT_NEAR(device->Get("Param_Op_Hour").AsDouble(), 8760.5 + 2.0 / 60, 1e-3) << c.what;
  }
  // The overflow case runs again for one second: the calculated value reads as float infinity, and
  // the maximum memory takes it on.
  auto device = std::make_shared<device::SimulatedQuendal>();
  for (const auto& [name, value] : cases.back().sets) device->Set(name, Variant(value));
  device->Advance(std::chrono::seconds(1));
  EXPECT_EQ(device->Get("Param_ActM1"), Variant(HUGE_VALF));
  EXPECT_EQ(device->Get("Param_MaxM1"), Variant(HUGE_VALF));
}

TEST_F(SimClock, TwoDevicesAdvancedAlikeAgree) {
  auto other = std::make_shared<device::SimulatedQuendal>();
  sim_->Advance(std::chrono::minutes(7));
  other->Advance(std::chrono::minutes(3));
  other->Advance(std::chrono::minutes(4));
  // Seven minutes in one step, or in steps of three and four, must give the same values within
  // 1e-3. The min and max memories are left out because they depend on which instants were
  // sampled.
  const auto a = sim_->Parameters(), b = other->Parameters();
  for (const auto& [name, value] : a) {
    if (name == "Param_MinAI1" || name == "Param_MaxAI1" || name == "Param_MinAI2" || name == "Param_MaxAI2") {
      continue;  // sampled at other instants
    }
    EXPECT_NEAR(value.AsDouble(), b.at(name).AsDouble(), 1e-3) << name;
  }
}

using SimCommands = SimulatedDevice;

TEST_F(SimCommands, MinMaxResetsBringTheMemoriesToThePresentValue) {
  // Twenty minutes let the memories of the first input spread apart before the reset.
  sim_->Advance(std::chrono::minutes(20));
  ASSERT_LT(sim_->Get("Param_MinAI1").AsDouble(), sim_->Get("Param_MaxAI1").AsDouble());
  // Writing 1 to the reset switch at index 0x2150 acts at once and sets the switch back to 0.
  const auto r = Write(0x2150, kEnum2, I(1));  // Param_AI_ResetMinMax_0
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.payload, (Bytes{0x21, 0x50, 0, 1})) << "the reply echoes the write";
  EXPECT_EQ(sim_->Get("Param_MinAI1"), sim_->Get("Param_ActAI1"));
  EXPECT_EQ(sim_->Get("Param_MaxAI1"), sim_->Get("Param_ActAI1"));
  EXPECT_EQ(sim_->Get("Param_AI_ResetMinMax_0"), I(0)) << "the switch reads No again";
  EXPECT_NE(sim_->Get("Param_MinAI2"), sim_->Get("Param_MaxAI2")) << "the other channel keeps its memory";
  // The display's reset needs the reset allowed.
  sim_->Set("Param_AI_AllowReset_1", I(0));
  // While Param_AI_AllowReset_1 is 0, the display's reset at index 0x2290 is refused with 16 and
  // the memories keep their values.
  EXPECT_EQ(Write(0x2290, kEnum2, I(1)).code, 16);
  sim_->Set("Param_AI_AllowReset_1", I(1));
  EXPECT_EQ(Write(0x2290, kEnum2, I(1)).code, 0);
  EXPECT_EQ(sim_->Get("Param_MinAI2"), sim_->Get("Param_MaxAI2"));
}

TEST_F(SimCommands, FactoryResetRestoresTheSetupAndRestartsTheDevice) {
  const auto factory = sim_->Parameters();
  EXPECT_EQ(Write(0x1050, kEnum2, I(6)).code, 0);        // contrast
  EXPECT_EQ(Write(0x2090, {hart::kAscii, 5}, Variant("bar")).code, 0);
  sim_->Advance(std::chrono::minutes(5));
  const auto hours = sim_->Get("Param_Op_Hour");
  // Writing 1 to index 0x10A0 starts a factory reset: the setup returns to the snapshot taken at
  // start, operating hours stay, the switch reads 0 again and the device stops answering.
  const auto r = Write(0x10A0, kEnum2, I(1));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(sim_->Get("Param_DispContrast"), factory.at("Param_DispContrast"));
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "mbar");
  EXPECT_EQ(sim_->Get("Param_Op_Hour"), hours) << "operating hours survive a reset";
  EXPECT_EQ(sim_->Get("Param_Reset"), I(0));
  // The restart: silent for a moment, then a cold start reported once.
  EXPECT_FALSE(sim_->Reachable());
  EXPECT_FALSE(Read(0x1050).answered);
  // 250 ms before kRestartTime the device is still silent; at kRestartTime exactly it answers, and
  // status bit 0x20 is set in that first reply only.
  sim_->Advance(device::SimulatedQuendal::kRestartTime - std::chrono::milliseconds(250));
  EXPECT_FALSE(Read(0x1050).answered);
  sim_->Advance(std::chrono::milliseconds(250));
  auto after = Read(0x1050);
  ASSERT_TRUE(after.answered);
  EXPECT_EQ(after.status & 0x20, 0x20);
  EXPECT_EQ(Read(0x1050).status & 0x20, 0);
}

TEST_F(SimCommands, UserResetLoadsTheSavedSetup) {
  // Value 1 at index 0x14B0 saves the present setup and the switch returns to 0. At index 0x10A0,
  // value 2 loads the saved setup, 1 loads the factory setup and 0 does nothing.
  EXPECT_EQ(Write(0x1060, kEnum2, I(1)).code, 0);   // brightness 1
  EXPECT_EQ(Write(0x14B0, kEnum2, I(1)).code, 0);   // save user setup
  EXPECT_EQ(sim_->Get("Param_Store_Reset"), I(0));
  EXPECT_EQ(Write(0x1060, kEnum2, I(5)).code, 0);
  EXPECT_EQ(Write(0x10A0, kEnum2, I(2)).code, 0);   // user reset
  EXPECT_EQ(sim_->Get("Param_DispBrightness"), I(1));
  EXPECT_FALSE(sim_->Reachable());
  // Each reset leaves the device unreachable, so the clock moves on by kRestartTime before the
  // next write can be answered.
  sim_->Advance(device::SimulatedQuendal::kRestartTime);
  EXPECT_EQ(Write(0x10A0, kEnum2, I(1)).code, 0);   // factory reset
  EXPECT_EQ(sim_->Get("Param_DispBrightness"), I(4));
  sim_->Advance(device::SimulatedQuendal::kRestartTime);
  EXPECT_EQ(Write(0x10A0, kEnum2, I(0)).code, 0);
  EXPECT_TRUE(sim_->Reachable()) << "No: nothing happens";
}

TEST_F(SimCommands, HardwareRefreshTakesTheFittedHardware) {
  // installed_hardware sets what counts as fitted. After the service code, writing 1 to index
  // 0x10B0 copies it into all three hardware option parameters, and the switch returns to 0.
  sim_->Set("installed_hardware", I(1));
  EXPECT_EQ(Write(0x73D0, {hart::kUnsigned, 2}, I(8261)).code, 0);
  EXPECT_EQ(Write(0x10B0, kEnum2, I(1)).code, 0);
  EXPECT_EQ(sim_->Get("Param_HW_Options"), I(1));
  EXPECT_EQ(sim_->Get("Param_FC_HW_Options"), I(1));
  EXPECT_EQ(sim_->Get("Param_FC_HW_Options2"), I(1));
  EXPECT_EQ(sim_->Get("Param_Refresh_HW_Config"), I(0));
}

}  // namespace

#include "cli/sim_clock.h"

namespace {

TEST_F(SimClock, TheHostsClockMovesTheDevicesTime) {
  cli::SimClock clock(sim_);
  // Wait takes seconds and moves the shared device by the same time, so 2 s becomes 2000 ms; a
  // negative wait leaves both clocks where they were.
  clock.Wait(2);
  EXPECT_EQ(clock.Now(), 2.0);
  EXPECT_EQ(sim_->Now(), std::chrono::milliseconds(2000));
  clock.Wait(-1);
  EXPECT_EQ(clock.Now(), 2.0);
}

}  // namespace
