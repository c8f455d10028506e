// Every one of the 313 parameters read and written through the host's
// command link and the simulated device, with the response codes the
// device gives for locked, out-of-range and unknown cases. What the host
// expects comes from the module's own attributes computed on the host.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "variables/index_map.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "tests/host/hand_commands.h"
#include "tests/support/fixture.h"

namespace {

using hostmodel::Variant;
using quendal::variables::kParameterIndexes;

class AllParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded_ = testing_support::LoadHost();
    sim_ = std::make_shared<device::SimulatedQuendal>();
    link_ = std::make_unique<host::HartCommandLink>(*loaded_.host, std::make_shared<device::SimTransport>(sim_));
    // The module's own layouts once it describes the commands; by hand before.
    host::HostValues probe(*loaded_);
    try {
      link_->ModuleLayout(170, probe);
      module_layouts_ = true;
    } catch (const std::exception&) {
      link_->SetLayoutSource([this](int number, host::CommandValues& v) {
        const auto index = v.Get("variable_array_index").AsInt();
        auto cmd = testing_support::HandLayout(number, std::string(quendal::variables::VariableOfIndex(index)));
        return host::LayoutOf(*cmd, [this](const std::string& name) {
          auto t = testing_support::HandType(name);
          return t ? t : link_->TypeOf(name);
        });
      });
    }
  }

  host::CommandOutcome Send(int number, std::int64_t index) {
    loaded_->SetValue("variable_array_index", Variant(index));
    host::HostValues values(*loaded_);
    return link_->Send(number, values);
  }

  // Reads every parameter into the host; the host then mirrors the device.
  void ReadAll() {
    for (const auto& p : kParameterIndexes) {
      const auto out = Send(170, p.index);
      ASSERT_TRUE(out.ok) << p.variable << ": " << out.message;
    }
  }

  // What the device lets a host write: the module's handling with every
  // channel switched on (a channel that is off does not lock the device).
  bool HostWritable(const std::string& name) {
    static const char* kSwitches[] = {"Param_AI_SignalType_0", "Param_AI_SignalType_1",
                                      "Param_Calc_Type_0", "Param_Calc_Type_1"};
    std::vector<Variant> kept;
    for (const char* s : kSwitches) kept.push_back(loaded_->GetValue(s));
    bool may = loaded_->ComputeVariable(name)->CanWrite();
    for (const char* s : kSwitches) loaded_->SetValue(s, Variant(std::int64_t{1}));
    may = may || loaded_->ComputeVariable(name)->CanWrite();
    for (std::size_t i = 0; i < kept.size(); ++i) loaded_->SetValue(kSwitches[i], kept[i]);
    return may;
  }

  // What the device takes: the host's view, less the live values and
  // min/max memories, which the module lets a host write while their channel
  // is on but which the measurement owns (refused with response code 16).
  bool DeviceWritable(const std::string& name) {
    const bool measured = name.starts_with("Param_Act") || name.starts_with("Param_Min") ||
                          name.starts_with("Param_Max");
    return !measured && HostWritable(name);
  }

  host::TypeSpec& Spec(const std::string& name) {
    spec_holder_ = loaded_->ComputeVariable(name);
    return *dynamic_cast<host::TypeSpec*>(spec_holder_->spec.get());
  }

  testing_support::LoadedHost loaded_;
  std::shared_ptr<device::SimulatedQuendal> sim_;
  std::unique_ptr<host::HartCommandLink> link_;
  host::Ptr<host::Variable> spec_holder_;
  bool module_layouts_ = false;
};

TEST_F(AllParameters, EveryParameterHasATypeTheFrameCanCarry) {
  std::vector<std::string> missing;
  for (const auto& p : kParameterIndexes) {
    if (!link_->TypeOf(std::string(p.variable))) missing.emplace_back(p.variable);
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " without a type, first " << missing.front();
}

TEST_F(AllParameters, EveryParameterReadsAndWritesBack) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const auto device = sim_->Parameters();
  for (const auto& p : kParameterIndexes) {
    const std::string name(p.variable);
    EXPECT_EQ(loaded_->GetValue(name), device.at(name)) << name << " as read";
  }
  int writable = 0, read_only = 0;
  for (const auto& p : kParameterIndexes) {
    const std::string name(p.variable);
    const bool may = DeviceWritable(name);
    const auto out = Send(171, p.index);
    EXPECT_EQ(out.ok, may) << name << ": " << out.message;
    EXPECT_EQ(out.response_code, may ? 0 : 16) << name;
    (may ? writable : read_only)++;
  }
  EXPECT_EQ(sim_->Parameters(), device) << "writing the same values back changes nothing";
  EXPECT_GT(writable, 200);
  // Read only in the device: the diagnostic memory (21), firmware and ENP
  // versions, operating hours, hardware options, the 11 live values and 8
  // min/max memories and, without the service code, the five service
  // parameters.
  EXPECT_EQ(read_only, 49);
}

TEST_F(AllParameters, OverfillProtectionLocksTheWriteLockedOnes) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  std::set<std::string> unlocked;
  for (const auto& p : kParameterIndexes) {
    if (DeviceWritable(std::string(p.variable))) unlocked.emplace(p.variable);
  }
  loaded_->SetValue("Param_WHG", Variant(std::int64_t{1}));
  ASSERT_TRUE(Send(171, 0x74B0).ok);
  int locked = 0;
  for (const auto& p : kParameterIndexes) {
    const std::string name(p.variable);
    if (!unlocked.count(name)) continue;
    const bool still = HostWritable(name);
    const auto out = Send(171, p.index);
    EXPECT_EQ(out.response_code, still ? 0 : 7) << name << ": " << out.message;
    if (!still) {
      ++locked;
      EXPECT_EQ(out.message, "In write protect mode") << name;
    }
  }
  EXPECT_GT(locked, 200);
}

std::int64_t IndexOf(const std::string& name) {
  for (const auto& p : kParameterIndexes) {
    if (p.variable == name) return p.index;
  }
  return -1;
}

TEST_F(AllParameters, TheServiceCodeOpensTheServiceParameters) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const char* kService[] = {"Param_Diag_OrderIdent", "Param_Diag_OrderCode", "Param_Diag_SerialNo",
                            "Param_Refresh_HW_Config", "Param_AI_RefJunc_Offset_1"};
  for (const char* name : kService) {
    const auto out = Send(171, IndexOf(name));
    EXPECT_EQ(out.response_code, 16) << name;
    EXPECT_EQ(out.message, "Access restricted") << name;
  }
  loaded_->SetValue("Param_SERVICECODE", Variant(std::int64_t{8261}));
  ASSERT_TRUE(Send(171, IndexOf("Param_SERVICECODE")).ok);
  for (const char* name : kService) {
    EXPECT_TRUE(HostWritable(name)) << name;
    EXPECT_EQ(Send(171, IndexOf(name)).response_code, 0) << name;
  }
}

// A value just beyond a limit, in the parameter's own type.
std::optional<Variant> Beyond(const Variant& limit, int code, double direction) {
  const double v = limit.AsDouble();
  if (code == hart::kFloat) return Variant(static_cast<float>(v + direction * std::max(1.0, std::fabs(v) * 0.01)));
  return Variant(static_cast<std::int64_t>(v + direction));
}

TEST_F(AllParameters, ValuesBeyondTheLimitsOrOutsideTheListAreRefused) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const auto before = sim_->Parameters();
  int above = 0, below = 0, outside = 0;
  for (const auto& p : kParameterIndexes) {
    const std::string name(p.variable);
    if (!DeviceWritable(name)) continue;
    const Variant kept = loaded_->GetValue(name);
    auto& spec = Spec(name);
    const int code = spec.code.value_or(-1);
    std::vector<std::pair<Variant, int>> tries;
    if (auto it = spec.max.find(0); it != spec.max.end()) tries.emplace_back(*Beyond(it->second, code, +1), 3);
    if (auto it = spec.min.find(0); it != spec.min.end()) tries.emplace_back(*Beyond(it->second, code, -1), 4);
    if (code == hart::kEnumerated) {
      std::int64_t unused = 0;
      auto listed = [&](std::int64_t v) {
        for (const auto& e : spec.enums) {
          if (e.first == v) return true;
        }
        return false;
      };
      while (listed(unused)) ++unused;
      tries.emplace_back(Variant(unused), 2);
    }
    for (const auto& [value, expected] : tries) {
      hart::Bytes probe;
      if (hart::EncodeValue({code, spec.size.value_or(0)}, value, probe)) continue;  // the frame cannot carry it
      loaded_->SetValue(name, value);
      const auto out = Send(171, p.index);
      EXPECT_EQ(out.response_code, expected) << name << " = " << value.AsText() << ": " << out.message;
      EXPECT_FALSE(out.ok) << name;
      (expected == 3 ? above : expected == 4 ? below : outside)++;
    }
    loaded_->SetValue(name, kept);
  }
  EXPECT_EQ(sim_->Parameters(), before) << "a refused write changes nothing";
  EXPECT_GT(above, 150);
  EXPECT_GT(below, 150);
  EXPECT_GT(outside, 60);
}

TEST_F(AllParameters, IndexesWithoutAParameterAreInvalidSelections) {
  int tried = 0;
  for (const auto& p : kParameterIndexes) {
    for (std::int64_t index : {p.index + 2, p.index + 14}) {
      if (!quendal::variables::VariableOfIndex(index).empty()) continue;
      const auto out = Send(170, index);
      EXPECT_EQ(out.response_code, 2) << index;
      EXPECT_EQ(out.stored, (std::vector<std::string_view>{"response_code", "device_status"}));
      ++tried;
    }
  }
  EXPECT_GT(tried, 300);
}

}  // namespace
