// The host's command link against the simulated device and against replies
// made by hand: what it stores, what it counts as a failed step, and why.
#include <gtest/gtest.h>

#include <functional>

#include "variables/index_map.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "tests/host/hand_commands.h"
#include "tests/support/fixture.h"

namespace {

using device::Fault;
using device::FaultKind;
using hart::Bytes;
using hostmodel::Variant;

// Replies made by a function of the request frame.
class ScriptedTransport final : public hart::Transport {
 public:
  // Builds each reply from the decoded request frame; tests assign or replace it between
  // exchanges.
  std::function<Bytes(const hart::Frame&)> answer;
  int exchanges = 0;
  Bytes Exchange(hart::ByteSpan request) override {
    ++exchanges;
    auto decoded = hart::DecodeFrame(request);
    // A request that does not decode gets an empty byte string, and answer is not called.
    return decoded.ok() ? answer(*decoded.frame) : Bytes{};
  }
  std::string Describe() const override { return "a scripted device"; }
};

class CommandLink : public ::testing::Test {
 protected:
  // Each test gets a fresh host and simulated device. The simulator is kept so tests can set its
  // values and inject faults directly.
  void SetUp() override {
    loaded_ = testing_support::LoadHost();
    sim_ = std::make_shared<device::SimulatedQuendal>();
    UseTransport(std::make_shared<device::SimTransport>(sim_));
  }
  // Replaces the link and installs a layout source that takes the variable of whatever
  // variable_array_index the passed CommandValues holds. An index that resolves to nothing yields
  // an empty variable name.
  void UseTransport(std::shared_ptr<hart::Transport> t) {
    link_ = std::make_unique<host::HartCommandLink>(*loaded_.host, std::move(t));
    link_->SetLayoutSource([](int number, host::CommandValues& v) {
      const auto index = v.Get("variable_array_index").AsInt();
      return testing_support::HandCommandLayout(number, std::string(quendal::variables::VariableOfIndex(index)));
    });
  }
  // An index of 0 leaves the host's variable_array_index as it is. Each send goes through a fresh
  // HostValues, so reply values land in the loaded host.
  host::CommandOutcome Send(int number, std::int64_t index = 0) {
    if (index) loaded_->SetValue("variable_array_index", Variant(index));
    host::HostValues values(*loaded_);
    return link_->Send(number, values);
  }
  Variant Value(const std::string& name) { return loaded_->GetValue(name); }

  testing_support::LoadedHost loaded_;
  std::shared_ptr<device::SimulatedQuendal> sim_;
  std::unique_ptr<host::HartCommandLink> link_;
};

TEST_F(CommandLink, CommandZeroStoresTheIdentityAndLearnsTheAddress) {
  // The device's values are set first, so the stored identity is shown to come from the reply.
  sim_->Set("device_id", Variant(std::int64_t{4711}));
  sim_->Set("hardware_revision", Variant(std::int64_t{3}));
  sim_->Set("physical_signaling_code", Variant(std::int64_t{1}));
  const auto out = Send(0);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.response_code, 0);
  EXPECT_EQ(out.stored.size(), 12u);
  EXPECT_EQ(Value("manufacturer_id").AsInt(), 243);
  EXPECT_EQ(Value("device_type").AsInt(), 169);
  EXPECT_EQ(Value("universal_revision").AsInt(), 5);
  EXPECT_EQ(Value("transmitter_revision").AsInt(), 4);
  // Hardware 3 and signaling 1 travel packed into one byte and come back as two separate values.
  EXPECT_EQ(Value("hardware_revision").AsInt(), 3);
  EXPECT_EQ(Value("physical_signaling_code").AsInt(), 1);
  EXPECT_EQ(Value("device_id").AsInt(), 4711);
  // The unique address is built from manufacturer 243, device type 169 and the device id just
  // read.
  ASSERT_TRUE(link_->unique_address().has_value());
  EXPECT_TRUE(link_->unique_address()->SameDevice(hart::Address::Unique(243, 169, 4711)));
}

TEST_F(CommandLink, CommandThirteenStoresTagDescriptorAndDate) {
  sim_->Set("tag", Variant("tank-7"));
  // No command 0 was sent before this, so the link reads the address first and says so in a note.
  const auto out = Send(13);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.stored, (std::vector<std::string_view>{"response_code", "device_status", "tag", "descriptor", "date"}));
  // The tag comes back upper-case, since packed ASCII holds no lower-case letters.
  EXPECT_EQ(Value("tag").AsText(), "TANK-7");
  EXPECT_EQ(Value("descriptor").AsText(), "PROCESS DISPLAY");
  EXPECT_EQ(Value("date").AsText(), "2023-09-17");
  EXPECT_NE(std::find(out.notes.begin(), out.notes.end(),
                      "the host read the device's unique address with command 0 first"),
            out.notes.end());
}

TEST_F(CommandLink, ReadsAndWritesAParameterByIndex) {
  // Index 0x2090 resolves to Param_AI_Unit_0. The stored list shows that the index echoed in the
  // reply is stored as well.
  auto out = Send(170, 0x2090);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.stored, (std::vector<std::string_view>{"response_code", "device_status", "variable_array_index",
                                                  "Param_AI_Unit_0"}));
  EXPECT_EQ(Value("Param_AI_Unit_0").AsText(), "mbar");
  loaded_->SetValue("Param_AI_Unit_0", Variant("mA"));
  // Command 171 sends the host's value; the simulator's value changing to it shows the write
  // arrived.
  out = Send(171, 0x2090);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "mA");
}

TEST_F(CommandLink, AnErrorCodeFailsTheStepAndStoresOnlyTheStatus) {
  loaded_->SetValue("Param_AI_Unit_0", Variant("x"));
  // The device answers code 2, and the message is the English text of that code.
  const auto out = Send(170, 0x0181);  // no parameter there
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.response_code, 2);
  EXPECT_EQ(out.message, "Invalid selection");
  // On an error code only the two status bytes are stored; the data fields are not touched.
  EXPECT_EQ(out.stored, (std::vector<std::string_view>{"response_code", "device_status"}));
  EXPECT_EQ(Value("response_code").AsInt(), 2);
}

TEST_F(CommandLink, AWriteLockedByOverfillProtectionReportsCodeSeven) {
  // With a nonzero Param_WHG the simulator refuses writes, and its unchanged "mbar" shows nothing
  // was written.
  sim_->Set("Param_WHG", Variant(std::int64_t{1}));
  loaded_->SetValue("Param_AI_Unit_0", Variant("mA"));
  const auto out = Send(171, 0x2090);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.response_code, 7);
  EXPECT_EQ(out.message, "In write protect mode");
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "mbar");
}

TEST_F(CommandLink, AResponseCodeTheTableDoesNotListFailsTheStep) {
  // Command 1 is none of the device's: it answers 64.
  link_->SetLayoutSource([](int number, host::CommandValues&) {
    return host::LayoutOf(*testing_support::HandCommand(number, 0, {}, {{"response_code"}, {"device_status"}},
                                                        testing_support::kReadCodes),
                          testing_support::HandType);
  });
  const auto out = Send(1);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.response_code, 64);
  // An unlisted code fails the step even though the response code itself is stored.
  EXPECT_EQ(out.message, "response code 64 (Command not implemented), which command 1 does not list");
  EXPECT_EQ(Value("response_code").AsInt(), 64);
}

TEST_F(CommandLink, AWarningIsNoFailure) {
  // Command 0 goes first so the address is already known. The injected fault then lands on command
  // 171, not on the command 0 the link sends while the address is unknown.
  Send(0);
  sim_->InjectFault(1, {FaultKind::ResponseCode, 8});
  loaded_->SetValue("Param_AI_Unit_0", Variant("mA"));
  const auto out = Send(171, 0x2090);
  // Code 8 is a warning: the step succeeds and the warning text goes into the notes.
  EXPECT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.response_code, 8);
  EXPECT_NE(std::find(out.notes.begin(), out.notes.end(), "warning 8: Set to nearest possible value"),
            out.notes.end());
}

TEST_F(CommandLink, DeviceFaultsBecomeFailedSteps) {
  Send(0);
  struct Case {
    Fault fault;
    const char* message_part;
    int response_code;
  };
  const Case cases[] = {
      {{FaultKind::NoAnswer, 0}, "no answer from the simulated Quendal to command 170", -1},
      {{FaultKind::BadCheckByte, 0}, "malformed reply to command 170: check byte", -1},
      {{FaultKind::ResponseCode, 5}, "Too few data bytes received", 5},
  };
  for (const auto& c : cases) {
    sim_->InjectFault(1, c.fault);
    const auto out = Send(170, 0x2090);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find(c.message_part), std::string::npos) << out.message;
    EXPECT_EQ(out.response_code, c.response_code);
  }
  // With no fault injected, the same read succeeds again.
  EXPECT_TRUE(Send(170, 0x2090).ok);
}

// An upload sends every read into the outcome of the one before: what a
// failure, a warning or a longer reply left there must never show in the next.
TEST_F(CommandLink, AnOutcomeSentIntoUsedRoomReadsAsOneSentAfresh) {
  // Sent first so the address is known and each injected fault hits the listed step.
  Send(0);
  struct Step {
    int number;
    std::int64_t index;
    std::optional<Fault> fault;
  };
  // The steps mix a success, a lost reply, command 0, an error code, a warning and a bad check
  // byte, so each reused send follows a different outcome.
  const Step steps[] = {
      {170, 0x2090, std::nullopt},
      {170, 0x2090, Fault{FaultKind::NoAnswer, 0}},
      {0, 0, std::nullopt},
      {170, 0x0181, std::nullopt},
      {170, 0x2090, Fault{FaultKind::ResponseCode, 8}},
      {170, 0x2090, Fault{FaultKind::BadCheckByte, 0}},
      {170, 0x2090, std::nullopt},
  };
  host::CommandOutcome reused;
  for (const auto& step : steps) {
    SCOPED_TRACE("command " + std::to_string(step.number) + " index " + std::to_string(step.index));
    loaded_->SetValue("variable_array_index", Variant(step.index));
    host::HostValues values(*loaded_);
    // A fault is injected before each of the two sends, so the reused and the fresh send meet the
    // same fault.
    if (step.fault) sim_->InjectFault(1, *step.fault);
    link_->Send(step.number, values, reused);
    if (step.fault) sim_->InjectFault(1, *step.fault);
    const auto fresh = link_->Send(step.number, values);
    EXPECT_EQ(reused.ok, fresh.ok);
    EXPECT_EQ(reused.response_code, fresh.response_code);
    EXPECT_EQ(reused.message, fresh.message);
    EXPECT_EQ(reused.stored, fresh.stored);
    EXPECT_EQ(reused.stored_variables, fresh.stored_variables);
    // The variables found with the layout are those of the stored names.
    ASSERT_EQ(fresh.stored_variables.size(), fresh.stored.size());
    for (std::size_t i = 0; i < fresh.stored.size(); ++i) {
      // Pointers must be the host's own variable objects for the stored names.
      EXPECT_EQ(fresh.stored_variables[i], loaded_->FindVariable(fresh.stored[i]).get()) << fresh.stored[i];
    }
    EXPECT_EQ(reused.notes, fresh.notes);
    EXPECT_EQ(reused.link_lost, fresh.link_lost);
    EXPECT_EQ(reused.device_status, fresh.device_status);
  }
}

TEST_F(CommandLink, RepliesThatAnswerSomethingElseAreRefused) {
  auto scripted = std::make_shared<ScriptedTransport>();
  UseTransport(scripted);
  const auto me = hart::Address::Unique(243, 169, 732225);
  // Command-0 data bytes; the last three, 0x0B 0x2C 0x41, make device id 732225, the id in me.
  const Bytes identity{254, 243, 169, 5, 5, 4, 103, 0x10, 0, 0x0B, 0x2C, 0x41};
  struct Case {
    const char* what;
    std::function<Bytes(const hart::Frame&)> answer;
    const char* message;
  };
  const Case cases[] = {
      {"another index",
       [&](const hart::Frame& f) {
         // Echoes index 0x2091 = 8337 for a request of 0x2090 = 8336.
         const Bytes p{0x20, 0x91, 'm', 'A', ' ', ' ', ' '};
         return hart::EncodeFrame(hart::Reply(f.address, f.command, 0, 0, p));
       },
       "the device answered variable_array_index 8337 to a request for 8336; the reply was not stored"},
      {"another command",
       [&](const hart::Frame& f) { return hart::EncodeFrame(hart::Reply(f.address, 171, 0, 0, {})); },
       "reply to command 171 where command 170 was sent"},
      {"another device",
       [&](const hart::Frame& f) {
         return hart::EncodeFrame(hart::Reply(hart::Address::Unique(243, 169, 1), f.command, 0, 0, {}));
       },
       "reply to command 170 from another address"},
      {"a communication error",
       [&](const hart::Frame& f) { return hart::EncodeFrame(hart::Reply(f.address, f.command, 0x88, 0, {})); },
       "the device reported a communication error in command 170: longitudinal parity error (check byte)"},
      {"a request frame",
       [&](const hart::Frame& f) { return hart::EncodeFrame(hart::Request(f.address, f.command, {0, 0})); },
       "the answer to command 170 is no reply frame (frame type 2)"},
  };
  for (const auto& c : cases) {
    // Command 0 always gets the identity, so the address is learned before the case's answer is
    // tried on command 170.
    scripted->answer = [&](const hart::Frame& f) {
      if (f.command == 0) return hart::EncodeFrame(hart::Reply(f.address, 0, 0, 0, identity));
      return c.answer(f);
    };
    // Reset before each case, so a store from a refused reply would show.
    loaded_->SetValue("Param_AI_Unit_0", Variant("old"));
    const auto out = Send(170, 0x2090);
    EXPECT_FALSE(out.ok) << c.what;
    EXPECT_EQ(out.message, c.message) << c.what;
    EXPECT_EQ(Value("Param_AI_Unit_0").AsText(), "old") << c.what;
    // The address learned from command 0 survives every case, including the reply from another
    // address.
    EXPECT_TRUE(link_->unique_address()->SameDevice(me));
  }
}

TEST_F(CommandLink, NothingIsSentWhenTheRequestCannotBeBuilt) {
  const auto before = sim_->CommandsHandled();
  // 70000 exceeds the 65535 an unsigned 2-byte field holds.
  loaded_->SetValue("Param_WHG", Variant(std::int64_t{70000}));
  auto out = Send(171, 0x74B0);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "cannot send Param_WHG: 70000 does not fit an unsigned 2-byte integer");
  out = Send(171, 0x0181);  // the element resolves to nothing
  EXPECT_FALSE(out.ok);
  // No exchange happened at all, not even the command 0 that would learn the address.
  EXPECT_EQ(sim_->CommandsHandled(), before);
}

TEST_F(CommandLink, AnUnreachableDeviceIsReportedOnTheFirstCommand) {
  // The first exchange is command 0, so the fault stops the step before command 170 is sent.
  sim_->InjectFault(1, {FaultKind::NoAnswer, 0});
  const auto out = Send(170, 0x2090);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "cannot reach the device: no answer from the simulated Quendal to command 0");
  // The address stays unknown after the failed command 0.
  EXPECT_FALSE(link_->unique_address().has_value());
}

}  // namespace

namespace {

// A method run's view: its own assignments over the host's saved values.
class RunView final : public host::CommandValues {
 public:
  // Reads prefer the run's own values and fall back to the host's; stores go only to own, so the
  // host's values are left as they were.
  explicit RunView(host::Host& h) : host_(h) {}
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, Variant, std::less<>> own;
  Variant Get(std::string_view name) override {
    auto it = own.find(name);
    return it != own.end() ? it->second : host_.GetValue(name);
  }
  void Store(const std::string& name, const Variant& value) override { own[name] = value; }

 private:
  host::Host& host_;
};

class ModuleCommandLink : public ::testing::Test {
 protected:
  // No link is made here; each test builds its own without a layout source, so the link has to
  // find layouts itself.
  void SetUp() override {
    loaded_ = testing_support::LoadHost();
    sim_ = std::make_shared<device::SimulatedQuendal>();
  }
  testing_support::LoadedHost loaded_;
  std::shared_ptr<device::SimulatedQuendal> sim_;
};

TEST_F(ModuleCommandLink, TheRunsOwnIndexDecidesWhichParameterTheCommandNames) {
  host::HartCommandLink link(*loaded_.host, std::make_shared<device::SimTransport>(sim_));
  loaded_->SetValue("variable_array_index", Variant(std::int64_t{0x1050}));
  RunView run(*loaded_);
  // The host holds 0x1050, but the run's own 0x2090 is what picks Param_AI_Unit_0.
  run.own["variable_array_index"] = Variant(std::int64_t{0x2090});
  const auto out = link.Send(170, run);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.stored.back(), "Param_AI_Unit_0");
  EXPECT_EQ(run.own["Param_AI_Unit_0"].AsText(), "mbar");
  EXPECT_EQ(loaded_->GetValue("variable_array_index").AsInt(), 0x1050) << "the saved value is left alone";
  EXPECT_TRUE(loaded_->GetValue("Param_AI_Unit_0").IsEmpty()) << "the reply went into the run's view";
  EXPECT_TRUE(loaded_->errors().texts.empty());
}

TEST_F(ModuleCommandLink, AnIndexWithoutParameterIsLoggedByTheModuleAndRefusedByTheDevice) {
  host::HartCommandLink link(*loaded_.host, std::make_shared<device::SimTransport>(sim_));
  loaded_->SetValue("variable_array_index", Variant(std::int64_t{0x0181}));
  host::HostValues values(*loaded_);
  // Command 0 goes first, which also shows that finding command numbers logs no error.
  ASSERT_TRUE(link.Send(0, values).ok);
  EXPECT_TRUE(loaded_->errors().texts.empty()) << "finding the command numbers logs nothing";
  const auto out = link.Send(170, values);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.response_code, 2);
  // Building the layout for an index that resolves to nothing logs one module error, yet the
  // request still goes out and the device answers 2.
  EXPECT_EQ(loaded_->errors().texts,
            std::vector<std::string>{"F3/A9/../Quendix/0401/Quendix_0401.ddl: 150, 31: reference evaluates to Nothing"});
  // The write is refused before sending, since its value field names nothing.
  const auto write = link.Send(171, values);
  EXPECT_FALSE(write.ok);
  EXPECT_NE(write.message.find("the host cannot send a value for it"), std::string::npos) << write.message;
}

TEST_F(ModuleCommandLink, CommandZeroOfAHartSevenDevice) {
  auto scripted = std::make_shared<ScriptedTransport>();
  scripted->answer = [](const hart::Frame& f) {
    // Constant 254 sits at data index 0 and universal revision 7 at index 4. The shared byte 0x0C
    // at index 7 gives hardware (0x0C & 0xF8) >> 3 = 1 and signaling 0x0C & 0x07 = 4. Id bytes 0,
    // 1, 2 at indices 9 to 11 give 0x000102, and indices 12 to 21 are skipped.
    const Bytes data{254, 0x26, 0x0A, 5, 7, 1, 3, 0x0C, 0, 0, 1, 2, 5, 8, 0, 3, 0, 0x60, 0x1A, 0, 0, 1};
    return hart::EncodeFrame(hart::Reply(f.address, 0, 0, 0, data));
  };
  host::HartCommandLink link(*loaded_.host, scripted);
  host::HostValues values(*loaded_);
  const auto out = link.Send(0, values);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.stored.size(), 12u);
  EXPECT_EQ(loaded_->GetValue("universal_revision").AsInt(), 7);
  EXPECT_EQ(loaded_->GetValue("hardware_revision").AsInt(), 1);
  EXPECT_EQ(loaded_->GetValue("physical_signaling_code").AsInt(), 4);
  EXPECT_EQ(loaded_->GetValue("device_id").AsInt(), 0x000102);
  EXPECT_EQ(out.notes, std::vector<std::string>{"skipped 10 reply bytes after the last field the layout describes"});
}

}  // namespace
