// The simulated Quendal's state kept as a text and taken up by another
// device object: it goes on exactly where the first one was; a text that is
// no such state is refused whole, and the device stays as it was.
#include <cmath>

#include "tests/device/device_fixture.h"

namespace {

using hart::Bytes;
using hostmodel::Variant;
using testing_support::SimulatedDevice;

constexpr hart::FieldType kEnum2{hart::kEnumerated, 2};

Variant I(std::int64_t v) { return Variant(v); }

using SimState = SimulatedDevice;

TEST_F(SimState, ADeviceTakenUpFromItsStateGoesOnAsTheFirst) {
  // Configured over HART, its user setup stored, identity changed, clock run.
  ASSERT_EQ(Write(0x1060, kEnum2, I(1)).code, 0);  // brightness 1
  ASSERT_EQ(Write(0x14B0, kEnum2, I(1)).code, 0);  // store the user setup
  ASSERT_EQ(Write(0x1060, kEnum2, I(5)).code, 0);
  ASSERT_EQ(Write(0x2090, {hart::kAscii, 5}, Variant("bar")).code, 0);
  sim_->Set("tag", Variant("FT-9"));
  sim_->Set("universal_revision", I(7));
  sim_->Set("Param_AI_LowerBar_1", Variant(std::nan("")));
  sim_->Advance(std::chrono::minutes(17));
  ASSERT_EQ(Write(0x2150, kEnum2, I(1)).code, 0);  // min/max of AI1 from now on
  sim_->Advance(std::chrono::seconds(41));

  device::SimulatedQuendal other;
  other.LoadState(sim_->SaveState());
  // (The state's text compares every value; a range that is no number is
  // never equal to itself as a value.)
  EXPECT_EQ(other.SaveState(), sim_->SaveState());
  EXPECT_EQ(other.Now(), sim_->Now());
  EXPECT_EQ(other.Get("tag").AsText(), "FT-9");
  EXPECT_TRUE(std::isnan(other.Get("Param_AI_LowerBar_1").AsDouble()));

  // Both run on alike, and the user reset finds the same stored setup.
  sim_->Advance(std::chrono::minutes(9));
  other.Advance(std::chrono::minutes(9));
  EXPECT_EQ(other.SaveState(), sim_->SaveState());
  const Bytes user_reset = hart::EncodeFrame(hart::Request(Me(), 171, {0x10, 0xA0, 0, 2}));
  EXPECT_EQ(other.Handle(user_reset), sim_->Handle(user_reset));
  EXPECT_EQ(other.Get("Param_DispBrightness"), I(1));
  EXPECT_EQ(other.SaveState(), sim_->SaveState());
}

TEST_F(SimState, ARestartUnderWayIsPartOfTheState) {
  ASSERT_EQ(Write(0x10A0, kEnum2, I(1)).code, 0);  // factory reset: the device restarts
  device::SimulatedQuendal other;
  other.LoadState(sim_->SaveState());
  EXPECT_FALSE(other.Reachable());
  other.Advance(device::SimulatedQuendal::kRestartTime);
  EXPECT_TRUE(other.Reachable());
  const auto reply = hart::DecodeFrame(other.Handle(hart::EncodeFrame(hart::Request(Me(), 0, {}))));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.frame->device_status() & 0x20, 0x20) << "the cold start is still to be reported";
}

TEST_F(SimState, DamagedStatesAreRefusedAndChangeNothing) {
  sim_->Set("Param_AI_Unit_0", Variant("bar"));
  const std::string kept = sim_->SaveState();
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = kept;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"", "not JSON"},
      {kept.substr(0, kept.size() / 2), "not JSON"},
      {"[]", "no state"},
      {R"({"format": "something else", "version": 1})", "no state"},
      {with("\"version\": 1", "\"version\": 2"), "version 1"},
      {with("\"Param_AI_Unit_0\": \"bar\"", "\"Param_AI_Unknown_0\": \"bar\""), "no parameter Param_AI_Unknown_0"},
      {with("\"Param_AI_Unit_0\": \"bar\"", "\"Param_AI_Unit_0\": \"mbar/h\""), "Param_AI_Unit_0"},
      {with("\"Param_WHG\": 0", "\"Param_WHG\": \"on\""), "Param_WHG"},
      {with("\"Param_WHG\": 0", "\"Param_WHG\": [0]"), "Param_WHG"},
      {with("\"device_id\": 732225", "\"device_id\": 99999999"), "device_id"},
      {with("\"tag\": \"PI-101\"", "\"owner\": \"PI-101\""), "no identity value owner"},
      {with("\"clock_ms\": 0", "\"clock_ms\": -5"), "clock_ms"},
      {with("\"cold_start\": false", "\"cold_start\": 0"), "cold_start"},
      {with("\"user_setup\": {", "\"user_setup\": {\"Param_Op_Hour\": 1, "), "no reset restores"},
      {with("\"parameters\": {", "\"parameters\": 7, \"x\": {"), "'parameters'"},
  };
  for (const auto& c : cases) {
    try {
      sim_->LoadState(c.text);
      ADD_FAILURE() << "taken: " << c.text.substr(0, 200);
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what() << "\nexpected: " << c.says;
    }
    EXPECT_TRUE(sim_->SaveState() == kept) << "changed by a refused state: " << c.says;
  }
}

}  // namespace
