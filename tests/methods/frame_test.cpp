// The method frame: attributes, validity and body dispatch of the 119 methods.
#include <set>

#include <gtest/gtest.h>

#include "catalog/registry.h"
#include "host/method_runtime.h"
#include "methods/run.h"
#include "tests/support/fixture.h"

namespace {

using namespace testing_support;

// Copies the catalogue's method names into a vector, keeping catalogue order, so the describe call
// below lists them in that order.
std::vector<std::string> MethodNames() {
  return {quendal::catalog::kMethodNames.begin(), quendal::catalog::kMethodNames.end()};
}

TEST(MethodFrame, AttributesOfAllMethods) {
  auto h = LoadHost();
  // Compares the described attributes of every catalogue method, with no other items described,
  // against the stored golden JSON as one whole.
  EXPECT_TRUE(SameJson(ReadGolden("tests/golden/methods/attributes.json"), DescribeWith(*h, {}, MethodNames())));
}

TEST(MethodFrame, ClassFlagsAreSetWhateverTheyWereAndValidityIsLeftAlone) {
  auto h = LoadHost();
  for (const std::string name : {"post_read_isOnline", "WriteTableToDevice_01", "no_such_method"}) {
    SCOPED_TRACE(name);
    auto method = std::make_shared<host::Method>();
    // Sets flags 0 to 10 true except flag 8, the opposite of what a known method ends with, so the
    // test shows the flags are overwritten rather than merged.
    for (int k = 0; k <= 10; ++k) method->klass->SetFlag(k, k == 8 ? hostmodel::kFalse : hostmodel::kTrue);
    method->validity = hostmodel::kFalse;
    hostmodel::Ptr<hostmodel::DDMethod> obj = method;
    // The object is passed by reference; the next check confirms it still points at the same
    // method, so the attributes are filled in place.
    h->dd().ComputeMethodAttrs(*h, *h, name, obj);
    EXPECT_EQ(obj, method);
    const bool known = name != "no_such_method";
    const std::vector<std::int32_t> untouched = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    // A known name leaves only flag 8 true whatever the flags were before; an unknown name touches
    // no flag and keeps the ten preset ones.
    EXPECT_EQ(method->klass->TrueIndexes(), known ? std::vector<std::int32_t>{8} : untouched);
    EXPECT_EQ(method->label.has_value(), known);
    // For all three names validity comes back false and the stored validity stays false, so
    // computing validity does not write to the method.
    EXPECT_EQ(h->dd().ComputeMethodValidity(*h, *h, name, obj), hostmodel::kFalse);
    EXPECT_EQ(method->validity, hostmodel::kFalse);
  }
}

TEST(MethodFrame, UnknownNameRunsNothing) {
  auto h = LoadHost();
  host::MethodRuntime runtime(*h);
  runtime.SetTracing(true);
  // Differs from post_read_isOnline only in the case of one letter; the trace holds just the
  // dispatch line, so no body ran.
  runtime.Execute("post_read_isonline");  // names compare exactly
  EXPECT_EQ(runtime.trace(), std::vector<std::string>{R"(ExecuteMethodBody("post_read_isonline", false))"});
}

// Across the five body families, each name must be found in the catalogue (a non-negative index),
// appear only once, and have a non-null body.
TEST(MethodFrame, EveryBodyBelongsToOneCatalogueName) {
  using namespace quendal::methods;
  std::set<std::string_view> seen;
  for (auto family : {HookBodies(), TableBodies(), PostEditBodies(), PostWriteBodies(), ConfigurationBodies()}) {
    for (const auto& def : family) {
      EXPECT_GE(quendal::catalog::kMethods.Find(def.name), 0) << def.name.text();
      EXPECT_TRUE(seen.insert(def.name).second) << def.name.text() << " has two bodies";
      EXPECT_NE(def.body, nullptr) << def.name.text();
    }
  }
}

}  // namespace

namespace {

// The helper API over the reference host's runtime, with no device: every
// command fails.
struct HelperRun {
  // No command link is ever set on this host, so every command the helpers send fails.
  LoadedHost h = LoadHost();
  // Declared after h because members start in declaration order and the runtime is built on *h.
  host::MethodRuntime runtime{*h};
  hostmodel::Ptr<hostmodel::DDMethod> obj;
  HelperRun() { runtime.SetTracing(true); }
};

// In abort mode a failed send and a failed builtin only return false: nothing throws, the body
// reaches Save, and the registered abort method is never run.
TEST(MethodFrame, AFailedStepInAbortModeIsIgnoredAndTheBodyGoesOn) {
  HelperRun r;
  hostmodel::VBool in_abort = hostmodel::kTrue;
  quendal::methods::Run run(*r.h, *r.h, "abort_ReadTableFromDevice_00", r.obj, in_abort);
  run.AddAbortMethod("abort_ReadTableFromDevice_01");
  EXPECT_FALSE(run.Send(0));
  EXPECT_FALSE(run.Builtin4002("no_such_variable"));
  run.Save();
  EXPECT_EQ(r.runtime.trace().back(), "SaveValues()");
  for (const auto& line : r.runtime.trace()) EXPECT_EQ(line.find("AbortMethods"), std::string::npos);
}

// Outside abort mode the first builtin succeeds and is followed by an abort check returning 0; the
// failed read then runs the whole abort sequence and ends the body.
TEST(MethodFrame, AFailedStepRunsTheRegisteredAbortMethodsAndEndsTheBody) {
  HelperRun r;
  hostmodel::VBool in_abort = hostmodel::kFalse;
  quendal::methods::Run run(*r.h, *r.h, "ReadTableFromDevice_01", r.obj, in_abort);
  EXPECT_TRUE(run.Builtin4002("device_type"));
  run.AddAbortMethod("abort_ReadTableFromDevice_01");
  run.AddAbortMethod("abort_WriteTableToDevice_00");
  // The read stores the parameter's index (13889) in variable_array_index, saves, and sends
  // command 170; that send fails, so BodyEnded is thrown after the abort methods run.
  EXPECT_THROW(run.Read("Param_Calc_LinX_1_1"), quendal::methods::BodyEnded);
  EXPECT_EQ(r.runtime.trace(), (std::vector<std::string>{
      R"(GetMethodContext("ReadTableFromDevice_01"))",
      R"(CallBuiltin1(4002, "device_type"))",
      R"(IsAborted() -> 0)",
      R"(AddAbortMethod("abort_ReadTableFromDevice_01"))",
      R"(AddAbortMethod("abort_WriteTableToDevice_00"))",
      R"(AssignInt("variable_array_index", 13889))",
      R"(SaveValues())",
      R"(SendCommand(170))",
      R"(IsAborted() -> -1)",
      R"(AbortMethods() -> ["abort_ReadTableFromDevice_01", "abort_WriteTableToDevice_00"])",
      R"(  ExecuteMethodBody("abort_ReadTableFromDevice_01", true))",
      R"(  GetMethodContext("abort_ReadTableFromDevice_01"))",
      R"(  AssignCallback("StatusCallback_01", 21))",
      R"(  AssignCallback("ProgressCallback_01", 0))",
      R"(  SaveValues())",
      R"(  ExecuteMethodBody("abort_WriteTableToDevice_00", true))",
      R"(  GetMethodContext("abort_WriteTableToDevice_00"))",
      R"(  AssignCallback("StatusCallback_00", 21))",
      R"(  AssignCallback("ProgressCallback_00", 0))",
      R"(  SaveValues())",
      R"(AbortMethods() -> ["abort_ReadTableFromDevice_01", "abort_WriteTableToDevice_00"])"}));
  // The value assigned by the nested abort method stays in the host after the run.
  EXPECT_EQ(r.h->GetValue("StatusCallback_01").AsInt(), 21);
}

}  // namespace
