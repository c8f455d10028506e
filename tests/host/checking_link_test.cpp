// A method run online goes through a link that lets no command reach a
// device that has not been checked, also when the device did not answer
// the first check and answers later.
#include <gtest/gtest.h>

#include "host/identity_check.h"
#include "host/method_trace.h"
#include "tests/support/fake_device.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::FakeDevice;

TEST(CheckingLink, ADeviceSilentAtTheCheckIsCheckedBeforeTheMethodsFirstCommand) {
  const struct {
    const char* what;
    std::int64_t manufacturer;
    bool written;
  } cases[] = {
      {"the Quendal's maker", 243, true},
      {"another maker", 38, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = testing_support::LoadHost();
    auto device = std::make_shared<FakeDevice>();
    device->values["manufacturer_id"] = c.manufacturer;
    device->silent = {1};  // the check's command 0 gets no answer
    auto checking = std::make_shared<host::CheckingLink>(*h, device);
    EXPECT_FALSE(checking->Check()) << "a device that did not answer is not refused yet";
    h->SetCommandLink(checking);
    h->SetValue("loc_isOnline", host::Variant(std::int64_t{1}));
    h->SetValue("Param_AI_Tag_0", host::Variant(std::string("TANK-2")));
    host::MethodRunRequest request;
    request.method = "post_edit_Param_AI_Tag_0_online";
    const auto report = host::RunMethod(*h, request, {});
    std::vector<int> numbers;
    for (const auto& r : device->received) numbers.push_back(r.number);
    if (c.written) {
      EXPECT_TRUE(report.ok()) << report.failure.value_or("");
      EXPECT_EQ(numbers, (std::vector<int>{0, 0, 171}));
    } else {
      EXPECT_NE(report.failure.value_or("").find("the connected device is not the one this module describes: "
                                                 "it reports manufacturer 38"),
                std::string::npos)
          << report.failure.value_or("");
      EXPECT_EQ(numbers, (std::vector<int>{0, 0})) << "only the checks reached the device";
    }
  }
}

}  // namespace
