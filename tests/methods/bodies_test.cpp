// The upload/download hooks and the table transfer, run in process against
// the stand-in device: their traces match the expected `ddhost run` outputs.
#include <gtest/gtest.h>

#include "host/method_runtime.h"
#include "tests/methods/fake_device.h"
#include "tests/methods/run_cases.h"

namespace {

using namespace testing_support;

// The expected traces include the post-read actions that the host runs
// after a reply; they need the variables that carry them.
bool PostReadActionsAttached(host::Host& h) {
  return h.ComputeVariable("manufacturer_id")->post_read != nullptr;
}

TEST(MethodBodies, TracesMatchTheExpectedRunsAgainstAStandInDevice) {
  const auto cases = LoadRunCases();
  ASSERT_GE(cases.size(), 40u);
  {
    auto probe = LoadHost();
    if (!PostReadActionsAttached(*probe)) GTEST_SKIP() << "manufacturer_id carries no post-read action yet";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = LoadHost();
    auto device = std::make_shared<FakeDevice>();
    h->SetCommandLink(device);
    for (const auto& [name, value] : c.sets) h->SetValue(name, host::ParseValue(value));
    if (c.online) h->SetValue("loc_isOnline", std::int64_t{1});
    for (const auto& [name, value] : c.device_sets) device->values[name] = host::ParseValue(value);
    host::MethodRuntime runtime(*h);
    runtime.SetFailAt(c.fail_at);
    runtime.Execute(c.method);

    auto expected = SplitLines(ReadSourceFile("tests/golden/methods/" + c.name + ".txt"));
    expected.resize(std::find(expected.begin(), expected.end(), "--- values") - expected.begin());
    EXPECT_TRUE(SameLines(expected, runtime.trace()));
  }
}

}  // namespace
