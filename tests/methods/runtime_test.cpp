// The reference host's method runtime, driven through the method context as
// a body drives it, against a small stand-in device.
#include <gtest/gtest.h>

#include "host/method_runtime.h"
#include "host/method_trace.h"
#include "tests/support/fake_device.h"
#include "tests/support/fixture.h"

namespace {

using hostmodel::Ptr;
using testing_support::FakeDevice;
using Lines = std::vector<std::string>;

// Each test gets a fresh host, fake device and virtual clock. The constructor links the device to
// the host, gives the runtime the clock and turns tracing on, so runtime.trace() holds every
// context call. Members initialise in declaration order, so `h` must stay above `runtime`, which
// is built from `*h`.
struct RuntimeTest : ::testing::Test {
  testing_support::LoadedHost h = testing_support::LoadHost();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<host::VirtualClock> clock = std::make_shared<host::VirtualClock>();
  host::MethodRuntime runtime{*h};

  RuntimeTest() {
    h->SetCommandLink(device);
    runtime.SetClock(clock);
    // Tracing is on before any context exists, so each expected trace can begin with the
    // GetMethodContext line.
    runtime.SetTracing(true);
  }
  // Each call opens a new run named `name`; a context opened while another is still alive counts
  // as nested (see the fail-at test).
  Ptr<hostmodel::DDMethodContext> Context(const std::string& name = "probe") {
    return h->GetMethodContext(nullptr, name);
  }
  std::int64_t HostInt(const std::string& name) { return h->GetValue(name).AsInt(); }
};

// A run's assignments stay in its own view: the host sees them after SaveValues or once the last
// reference to the context is gone.
TEST_F(RuntimeTest, RunSeesItsOwnAssignmentsAndUnsavedOnesReachTheHostWhenItEnds) {
  auto ctx = Context();
  ctx->AssignInt("Param_WHG", 1);
  EXPECT_EQ(ctx->GetInt("Param_WHG"), 1);
  EXPECT_TRUE(h->GetValue("Param_WHG").IsEmpty());
  ctx->SaveValues();
  EXPECT_EQ(HostInt("Param_WHG"), 1);

  ctx->AssignInt("__DDC__abort_process", 4);
  ctx->AssignVar("DDCsingleStorage_copy_of_Param_FC_HW_Options", "__DDC__abort_process");
  EXPECT_EQ(ctx->GetLong("DDCsingleStorage_copy_of_Param_FC_HW_Options"), 4);
  EXPECT_TRUE(h->GetValue("__DDC__abort_process").IsEmpty());
  // Dropping the only reference ends the run and flushes both unsaved values, so the host then
  // reads 4 for the assigned name and for its copy.
  ctx.reset();  // the run ends
  EXPECT_EQ(HostInt("__DDC__abort_process"), 4);
  EXPECT_EQ(HostInt("DDCsingleStorage_copy_of_Param_FC_HW_Options"), 4);

  // Only getters show a result after "->"; assignments and SaveValues are traced bare.
  EXPECT_EQ(runtime.trace(), (Lines{
      R"(GetMethodContext("probe"))",
      R"(AssignInt("Param_WHG", 1))",
      R"(GetInt("Param_WHG") -> 1)",
      R"(SaveValues())",
      R"(AssignInt("__DDC__abort_process", 4))",
      R"(AssignVar("DDCsingleStorage_copy_of_Param_FC_HW_Options", "__DDC__abort_process"))",
      R"(GetLong("DDCsingleStorage_copy_of_Param_FC_HW_Options") -> 4)"}));
}

TEST_F(RuntimeTest, CommandIsLaidOutAndSentFromTheRunsViewAndTheReplyReplacesIt) {
  h->SetValue("variable_array_index", std::int64_t{8336});  // saved earlier, now stale
  h->SetValue("loc_isOnline", std::int64_t{0});
  device->values["Param_WHG"] = std::int64_t{0};
  std::int64_t index_seen_by_host = 0;
  // The hook samples the host at the moment the device gets the request. It reads 29872, not the
  // stale 8336, so the run's view reaches the host before the command is sent.
  device->on_request = [&] { index_seen_by_host = HostInt("variable_array_index"); };

  auto ctx = Context();
  ctx->AssignInt("variable_array_index", 29872);  // not saved: "write without save"
  ctx->AssignInt("Param_WHG", 1);
  ctx->AssignInt("loc_isOnline", 1);  // not part of the command
  ctx->SendCommand(171);
  EXPECT_EQ(ctx->IsAborted(), 0);

  ASSERT_EQ(device->received.size(), 1u);
  EXPECT_EQ(device->received[0].index, 29872);
  EXPECT_EQ(device->received[0].value.AsInt(), 1);
  EXPECT_EQ(index_seen_by_host, 29872);  // commands 170/171 are laid out from this index
  // The reply went to the host; the unsaved assignment outside it did not.
  EXPECT_EQ(HostInt("variable_array_index"), 29872);
  EXPECT_EQ(HostInt("Param_WHG"), 1);
  // Only what the reply carries is copied to the host, so loc_isOnline stays 0 there while the run
  // itself still reads 1.
  EXPECT_EQ(HostInt("loc_isOnline"), 0);
  EXPECT_EQ(ctx->GetInt("loc_isOnline"), 1);

  // The device's answer wins over an earlier assignment of the run.
  device->values["Param_WHG"] = std::int64_t{0};
  // The run assigns and saves 1, the device holds 0, and after command 170 the run reads 0.
  ctx->AssignInt("Param_WHG", 1);
  ctx->SaveValues();
  ctx->SendCommand(170);
  EXPECT_EQ(ctx->GetInt("Param_WHG"), 0);
}

TEST_F(RuntimeTest, IsAbortedReportsTheStepJustTaken) {
  // `silent` holds 1-based request counts the device leaves unanswered; here the first request
  // gets no reply.
  device->silent = {1};
  auto ctx = Context();
  ctx->SendCommand(0);
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);
  ctx->SendCommand(0);
  EXPECT_EQ(ctx->IsAborted(), 0);
  // IsAborted reports the most recent step, and an assignment is no step.
  ctx->AssignInt("Param_WHG", 0);  // no step: the flag stays
  EXPECT_EQ(ctx->IsAborted(), 0);

  auto ex = ctx->AsEx();
  ex->CallBuiltin1(4002, host::Variant("device_type"));
  EXPECT_EQ(ctx->IsAborted(), 0);
  // An unknown name passed to built-in 4002 fails the step, where GetInt with an unknown name
  // throws (see below).
  ex->CallBuiltin1(4002, host::Variant("no_such_variable"));
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);
  ex->CallBuiltin1(17, host::Variant("device_type"));
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);

  // Response code 7 fails the step, and the host then holds it under response_code.
  device->response_code = 7;  // write protected: an error of the command's table
  ctx->AssignInt("variable_array_index", 29872);
  ctx->SendCommand(171);
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);
  EXPECT_EQ(HostInt("response_code"), 7);
}

// Fail-at counts steps of the top-level run only, and only the counted step fails.
TEST_F(RuntimeTest, FailAtCountsOnlyTheStepsOfTheTopLevelRun) {
  runtime.SetFailAt(3);
  auto outer = Context("outer");
  outer->SendCommand(0);  // step 1
  EXPECT_EQ(outer->IsAborted(), 0);
  {
    // Opened while `outer` lives, this run is nested: neither its command nor its delay moves the
    // count.
    auto nested = Context("nested");  // a run inside the outer one: not counted
    nested->SendCommand(0);
    nested->Delay(1, "x", 0);
    EXPECT_EQ(nested->IsAborted(), 0);
  }
  outer->Delay(1, "wait", 0);  // step 2
  EXPECT_EQ(outer->IsAborted(), 0);
  const auto sent = device->received.size();
  // The failing step never reaches the device, so the received count is unchanged.
  outer->SendCommand(0);  // step 3 fails and is not carried out
  EXPECT_EQ(outer->IsAborted(), hostmodel::kTrue);
  EXPECT_EQ(device->received.size(), sent);
  // Step 4 succeeds: the failure is taken once.
  outer->SendCommand(0);
  EXPECT_EQ(outer->IsAborted(), 0);
}

TEST_F(RuntimeTest, ErrorSettingsRetryCommunicationFailuresAndIgnoreMaskedResponseCodes) {
  auto ctx = Context();
  device->silent = {1, 2, 3};
  // Requests 1 to 3 are silent. Without error settings, the first silence fails the step after one
  // attempt.
  ctx->SendCommand(0);  // no settings: the first silence fails the step
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);
  EXPECT_EQ(device->received.size(), 1u);

  // Mask 127 with option 1 makes the host retry silent requests. Mask 255 makes it ignore response
  // codes.
  ctx->SetCommErrorMask(127, 1);
  ctx->SetResponseCodeMask(255, 0);
  // Requests 2 and 3 are silent and request 4 is answered: three attempts with one-second gaps, so
  // the clock reads 2.0.
  ctx->SendCommand(0);  // silent twice more, then answered, a second apart
  EXPECT_EQ(ctx->IsAborted(), 0);
  EXPECT_EQ(device->received.size(), 4u);
  EXPECT_EQ(clock->Now(), 2.0);

  device->response_code = 16;
  // Request 5 is answered with code 16, which the mask ignores.
  ctx->SendCommand(0);
  EXPECT_EQ(ctx->IsAborted(), 0);

  device->response_code = 0;
  // Request 5 is already used, so requests 6 to 16 go unanswered: 11 attempts, then the step
  // fails, giving 4 + 1 + 11 requests in all.
  for (int k = 5; k <= 20; ++k) device->silent.insert(k);
  ctx->SendCommand(0);  // a device that stays away still fails the step
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);
  EXPECT_EQ(device->received.size(), 4u + 1u + 11u);
}

// Each delay moves the virtual clock by its seconds (2 + 2 = 4.0).
TEST_F(RuntimeTest, DelaysWaitOnTheClockAndShowTheirPromptWithTheLocals) {
  std::vector<std::string> shown;
  runtime.SetDisplay([&](const std::string& text) { shown.push_back(text); });
  auto ctx = Context();
  std::int32_t i = 3, j = 7;
  auto locals = h->factory().NewLocalValues();
  locals->Add("i", &i);
  locals->Add("j", &j);
  ctx->SetLocalValues(locals);
  // The prompt's %{i} and %{j} take the locals' values at the time of the delay, through the
  // registered pointers, so changing `i` to 4 shows "Step 4 of 7".
  ctx->Delay(2, "Step %{i} of %{j}", 0);
  i = 4;
  ctx->Delay(2, "Step %{i} of %{j}", 0);
  // A callback assignment also reaches the display, as "name = value".
  ctx->AssignCallback("ProgressCallback_00", 12);
  EXPECT_EQ(ctx->IsAborted(), 0);
  EXPECT_EQ(clock->Now(), 4.0);
  EXPECT_EQ(shown, (Lines{"Step 3 of 7", "Step 4 of 7", "ProgressCallback_00 = 12"}));
  // The trace keeps each prompt unexpanded.
  EXPECT_EQ(runtime.trace(), (Lines{
      R"(GetMethodContext("probe"))",
      R"(SetLocalValues(["i", "j"]))",
      R"(Delay(2, "Step %{i} of %{j}", 0))",
      R"(Delay(2, "Step %{i} of %{j}", 0))",
      R"(AssignCallback("ProgressCallback_00", 12))",
      R"(IsAborted() -> 0)"}));
}

TEST_F(RuntimeTest, Builtin3001SetsTheStringUpToTheFirstZero) {
  auto ctx = Context();
  auto chars = h->factory().NewCharArray();
  chars->SetLength(5);
  // Elements 2 and 4 are never set, and the trace shows them as 0.
  for (int k : {0, 1, 3}) chars->SetAt(k, "AB?C"[k]);
  // Built-in 3001 takes characters up to the first zero: [A, B, 0, C, 0] gives "AB". SaveValues
  // then lets the host see it.
  ctx->AsEx()->CallBuiltin2(3001, host::Variant("tag"), chars);
  EXPECT_EQ(ctx->IsAborted(), 0);
  ctx->SaveValues();
  EXPECT_EQ(h->GetValue("tag").AsText(), "AB");
  EXPECT_EQ(runtime.trace()[1], R"(CallBuiltin2(3001, "tag", [65, 66, 0, 67, 0]))");
}

TEST_F(RuntimeTest, AbortMethodsKeepTheirOrderAndTracesShowValuesAsJson) {
  auto ctx = Context();
  ctx->AddAbortMethod("abort_WriteTableToDevice_01");
  ctx->AddAbortMethod("abort_ReadTableFromDevice_00");
  auto list = ctx->AbortMethods();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Item(0)->Name(), "abort_WriteTableToDevice_01");
  EXPECT_EQ(list->Item(1)->Kind(), hostmodel::ItemKind::Method);
  ctx->AssignFloat("Param_AI_LowerBar_0", -200.0f);
  ctx->AssignFloat("Param_AI_UpperBar_0", 1.1f);
  ctx->AssignDouble("Param_HeightUnitScale_01", 0.001);
  ctx->AssignVar("Param_Diag_DeviceTag", "Param_AI_Tag_0");
  // The text is set on the host after AssignVar was traced, so the trace shows the copy by name
  // only.
  h->SetValue("Param_AI_Tag_0", std::string("T\"Ä"));
  // The expected value is 1.1f widened to double, yet the trace still prints 1.1.
  EXPECT_EQ(ctx->GetFloat("Param_AI_UpperBar_0"), static_cast<double>(1.1f));
  ctx->SetErrorOptionC(0);
  EXPECT_EQ(runtime.trace(), (Lines{
      R"(GetMethodContext("probe"))",
      R"(AddAbortMethod("abort_WriteTableToDevice_01"))",
      R"(AddAbortMethod("abort_ReadTableFromDevice_00"))",
      R"(AbortMethods() -> ["abort_WriteTableToDevice_01", "abort_ReadTableFromDevice_00"])",
      R"(AssignFloat("Param_AI_LowerBar_0", -200))",
      R"(AssignFloat("Param_AI_UpperBar_0", 1.1))",
      R"(AssignDouble("Param_HeightUnitScale_01", 0.001))",
      R"(AssignVar("Param_Diag_DeviceTag", "Param_AI_Tag_0"))",
      R"(GetFloat("Param_AI_UpperBar_0") -> 1.1)",
      R"(SetErrorOptionC(0))"}));
  // TraceValue renders text as a JSON string: the quote is escaped, and Ä stays as it is.
  EXPECT_EQ(host::TraceValue(h->GetValue("Param_AI_Tag_0")), "\"T\\\"Ä\"");
}

// Unknown variable names throw HostError instead of failing a step.
TEST_F(RuntimeTest, NamesThatAreNoVariableRaiseAHostError) {
  auto ctx = Context();
  EXPECT_THROW(ctx->GetInt("Param_Nonsense"), host::HostError);
  EXPECT_THROW(ctx->AssignInt("Param_Nonsense", 1), host::HostError);
  EXPECT_THROW(ctx->AssignVar("Param_WHG", "Param_Nonsense"), host::HostError);
}

// With no command link, every command fails as a step.
TEST_F(RuntimeTest, NoDeviceFailsEveryCommand) {
  h->SetCommandLink(nullptr);
  auto ctx = Context();
  ctx->SendCommand(0);
  EXPECT_EQ(ctx->IsAborted(), hostmodel::kTrue);
}

}  // namespace

namespace {

// What `ddhost run` reports: the first failed step in words, and no failure
// for a response code that the body's own error settings tell the host to ignore.
TEST(MethodRunReport, NamesTheFirstFailedStepAndIgnoresWhatTheBodyIgnores) {
  auto h = testing_support::LoadHost();
  auto device = std::make_shared<FakeDevice>();
  auto run = [&](const std::string& method) {
    host::MethodRunRequest request;
    request.method = method;
    // The third argument supplies the device values for the report, built from the fake device's
    // map at call time.
    return host::RunMethod(*h, request, [&] { return host::ValueMap(device->values.begin(), device->values.end()); });
  };
  h->SetValue("loc_isOnline", std::int64_t{1});
  auto report = run("post_edit_Param_AI_Tag_0_online");
  EXPECT_EQ(report.failure.value_or(""),
            "post_edit_Param_AI_Tag_0_online: step 1, SendCommand(171), failed: no device connected");

  // Once the device is linked, the same step fails on response code 7 instead of on the missing
  // connection.
  h->SetCommandLink(device);
  device->response_code = 7;
  report = run("post_edit_Param_AI_Tag_0_online");
  EXPECT_EQ(report.failure.value_or(""),
            "post_edit_Param_AI_Tag_0_online: step 1, SendCommand(171), failed: response code 7 (the command failed)");
  EXPECT_TRUE(report.device.empty());

  // The reset masks every response code (SetResponseCodeMask(255, 0)).
  h->SetValue("Param_Reset", std::int64_t{1});
  device->response_code = 16;
  // With the same response code 16 that test above ignored under mask 255, this run ends without
  // failure.
  report = run("post_write_Param_Reset_online");
  EXPECT_TRUE(report.ok()) << *report.failure;
  // The body's own SetResponseCodeMask(255, 0) shows in the report's trace.
  EXPECT_NE(std::find(report.trace.begin(), report.trace.end(), "SetResponseCodeMask(255, 0)"), report.trace.end());

  // With response code 0, the method that failed on code 7 now succeeds.
  device->response_code = 0;
  report = run("post_edit_Param_AI_Tag_0_online");
  EXPECT_TRUE(report.ok()) << *report.failure;
}

}  // namespace
