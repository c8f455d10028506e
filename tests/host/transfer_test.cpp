// The host's jobs over the simulated device: upload, download, edit and the
// linearisation tables, with the checks the device description makes.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "host/transfer.h"
#include "tests/support/fixture.h"
#include "tests/support/sim_jobs.h"

namespace {

using hostmodel::Variant;

Variant I(std::int64_t v) { return Variant(v); }

// The jobs over the simulated device, their methods traced.
struct World : testing_support::SimJobs<> {
  World() { runtime_->SetTracing(true); }
};

class Jobs : public ::testing::Test, public World {};

TEST_F(Jobs, UploadBringsTheDevicesConfigurationIntoTheHost) {
  const auto report = jobs_->Upload();
  ASSERT_FALSE(report.refused()) << report.abort_text;
  EXPECT_EQ(report.failures(), 0u);
  // The 127 leading entries and the copy of the device options; no
  // linearisation points while no calculation linearises.
  EXPECT_EQ(report.steps.size(), 128u);
  const auto device = sim_->Parameters();
  for (const auto& step : report.steps) {
    if (step.index < 0) continue;
    EXPECT_EQ(h().GetValue(step.variable).AsText(), device.at(step.variable).AsText()) << step.variable;
  }
  EXPECT_EQ(h().GetValue("loc_isOnline").AsInt(), 1);
  // The post-read action of the device options keeps their copy.
  EXPECT_EQ(h().GetValue("DDCsingleStorage_copy_of_Param_FC_HW_Options").AsInt(),
            device.at("Param_FC_HW_Options").AsInt());
  // Run after the whole upload, the sources' post-read actions wrote back
  // what the device held, so nothing in the device changed.
  auto after = sim_->Parameters();
  for (const auto& [name, value] : device) {
    if (name.rfind("Param_Act", 0) == 0 || name.rfind("Param_M", 0) == 0 || name == "Param_Op_Hour") continue;
    EXPECT_EQ(after.at(name), value) << name;
  }
}

TEST_F(Jobs, TheHooksRefuseTransfersTheDeviceDescriptionForbids) {
  struct Case {
    const char* what;
    const char* device_name;
    Variant device_value;
    bool upload;
    std::int64_t reason;
    std::string text;
  };
  const Case cases[] = {
      {"another device type, upload", "device_type", I(12), true, 5,
       "Upload aborted, device has wrong identification data"},
      {"another device type, download", "device_type", I(12), false, 4,
       "Download aborted, device has wrong identification data"},
      {"overfill protection", "Param_WHG", I(1), false, 3,
       "Download aborted, device has activated the WHG- overfill protection."},
      {"other device options", "Param_FC_HW_Options", I(4), false, 1,
       "Download aborted, selected value in parameter \"Device specification\" does not fit to the "
       "connected device"},
  };
  for (const auto& c : cases) {
    World w;
    ASSERT_FALSE(w.jobs_->Upload().refused());
    w.h().SetValue("Param_AI_Unit_0", Variant(std::string("xx")));
    w.sim_->Set(c.device_name, c.device_value);
    if (!c.upload) {
      ASSERT_FALSE(w.jobs_->Connect().has_value());
    }
    const auto report = c.upload ? w.jobs_->Upload() : w.jobs_->Download();
    EXPECT_EQ(report.abort_reason, c.reason) << c.what;
    EXPECT_EQ(report.abort_text, c.text) << c.what;
    EXPECT_TRUE(report.steps.empty()) << c.what;
    EXPECT_EQ(w.sim_->Get("Param_Download").AsInt(), 0) << c.what;
    EXPECT_NE(w.sim_->Get("Param_AI_Unit_0").AsText(), "xx") << c.what << ": nothing written";
  }
}

TEST_F(Jobs, DownloadWritesTheHostsConfigurationIntoTheDevice) {
  ASSERT_FALSE(jobs_->Upload().refused());
  h().SetValue("Param_AI_Unit_0", Variant(std::string("bar")));
  h().SetValue("Param_DispContrast", I(6));
  h().SetValue("Param_AI_Damping_0", Variant(2.5));
  const auto report = jobs_->Download();
  ASSERT_FALSE(report.refused()) << report.abort_text;
  EXPECT_EQ(report.failures(), 0u);
  std::vector<std::string> skipped;
  for (const auto& step : report.steps) {
    if (step.skipped) skipped.push_back(step.variable);
  }
  // What the host shows read only is not written: the displays of the two
  // calculated values while both are off, and, without the service code,
  // the second input's reference junction offset.
  EXPECT_EQ(skipped, (std::vector<std::string>{"Param_DispCalc1", "Param_DispCalc2",
                                               "Param_AI_RefJunc_Offset_1"}));
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "bar");
  EXPECT_EQ(sim_->Get("Param_DispContrast").AsInt(), 6);
  EXPECT_FLOAT_EQ(static_cast<float>(sim_->Get("Param_AI_Damping_0").AsDouble()), 2.5f);
  EXPECT_EQ(sim_->Get("Param_Download").AsInt(), 0) << "the closing step sets it back";
}

TEST_F(Jobs, AnOnlineEditWritesTheValueThenRunsItsActions) {
  ASSERT_FALSE(jobs_->Upload().refused());
  ASSERT_EQ(sim_->Get("Param_AO_Source_0").AsInt(), 1);
  runtime_->ClearTrace();
  const auto step = jobs_->Edit("Param_AI_SignalType_0", I(0), /*online=*/true);
  ASSERT_TRUE(step.ok) << step.message;
  // Input 1 off: its display and the output and relay that followed it too,
  // in the device as in the host.
  for (const char* name : {"Param_AI_SignalType_0", "Param_DispAI1", "Param_AO_Source_0", "Param_Relay_Source_0"}) {
    EXPECT_EQ(sim_->Get(name).AsInt(), 0) << name;
    EXPECT_EQ(h().GetValue(name).AsInt(), 0) << name;
  }
  EXPECT_EQ(runtime_->trace().front(),
            "ExecuteMethodBody(\"post_edit_Param_AI_SignalType_0_offline\", false)");
}

TEST_F(Jobs, AnOfflineEditOnlyRunsTheOfflineActions) {
  h().SetValue("loc_isOnline", I(0));
  h().SetValue("Param_AO_Source_0", I(1));
  const auto before = sim_->CommandsHandled();
  ASSERT_TRUE(jobs_->Edit("Param_AI_SignalType_0", I(0), /*online=*/false).ok);
  EXPECT_EQ(h().GetValue("Param_AO_Source_0").AsInt(), 0);
  EXPECT_EQ(sim_->CommandsHandled(), before) << "offline work sends nothing";
}

TEST_F(Jobs, ATableWrittenIntoTheDeviceReadsBackTheSame) {
  ASSERT_FALSE(jobs_->Connect().has_value());
  const double xs[] = {0, 10, 20, 35}, ys[] = {0, 100, 250, 400};
  for (int n = 1; n <= 32; ++n) {
    const auto x = "Param_Calc_LinX_" + std::to_string(n) + "_0";
    const auto y = "Param_Calc_LinY_" + std::to_string(n) + "_0";
    h().SetValue(x, Variant(n <= 4 ? xs[n - 1] + (n == 1 ? 1 : 0) : 0.0));
    h().SetValue(y, Variant(n <= 4 ? ys[n - 1] + (n == 1 ? 1 : 0) : 0.0));
  }
  runtime_->Execute("WriteTableToDevice_00");
  EXPECT_EQ(h().GetValue("StatusCallback_00").AsInt(), 10) << "EXIT_WRITE_TABLE";
  EXPECT_EQ(sim_->Get("Param_Calc_LinCount_0").AsInt(), 4);
  EXPECT_EQ(sim_->Get("Param_Download").AsInt(), 0);
  for (int n = 1; n <= 32; ++n) h().SetValue("Param_Calc_LinX_" + std::to_string(n) + "_0", Variant(-1.0));
  runtime_->Execute("ReadTableFromDevice_00");
  EXPECT_EQ(h().GetValue("StatusCallback_00").AsInt(), 8) << "EXIT_READ_TABLE";
  EXPECT_EQ(h().GetValue("Param_Calc_LinX_3_0").AsDouble(), 20);
  EXPECT_EQ(h().GetValue("Param_Calc_LinX_32_0").AsDouble(), 0);
}

// The trace is made only for whoever shows it: a runtime that keeps none
// sends the same commands and leaves the same values in host and device.
TEST(JobsTrace, WithoutATraceAnUploadAndAnEditDoTheSame) {
  World traced, untraced;
  untraced.runtime_->SetTracing(false);
  for (World* w : {&traced, &untraced}) {
    const auto report = w->jobs_->Upload();
    ASSERT_FALSE(report.refused());
    ASSERT_EQ(report.failures(), 0u);
    ASSERT_TRUE(w->jobs_->Edit("Param_AI_SignalType_0", I(0), /*online=*/true).ok);
  }
  EXPECT_FALSE(traced.runtime_->trace().empty());
  EXPECT_TRUE(untraced.runtime_->trace().empty());
  const auto device = traced.sim_->Parameters();
  for (const auto& [name, value] : untraced.sim_->Parameters()) {
    EXPECT_EQ(value.AsText(), device.at(name).AsText()) << name;
  }
  for (const auto& item : traced.h().registry().items) {
    auto v = std::dynamic_pointer_cast<host::Variable>(item);
    if (v) {
      EXPECT_EQ(untraced.h().GetValue(v->name()).AsText(), v->value.AsText()) << v->name();
    }
  }
}

// What a transfer keeps for each entry of a menu's list is what looking
// the entry's variable up gives.
void ExpectEntriesOf(host::DeviceJobs& jobs, const char* menu, const std::vector<std::string>& fresh) {
  const auto& entries = jobs.MenuEntries(menu);
  ASSERT_EQ(entries.size(), fresh.size()) << menu;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    const auto index = jobs.indexes().find(fresh[i]);
    EXPECT_EQ(entries[i].index, index == jobs.indexes().end() ? -1 : index->second) << menu << " " << fresh[i];
    EXPECT_EQ(entries[i].variable, jobs.host().FindVariable(fresh[i]).get()) << menu << " " << fresh[i];
    const auto first = std::find(fresh.begin(), fresh.end(), fresh[i]) - fresh.begin();
    EXPECT_EQ(entries[i].first, static_cast<std::size_t>(first)) << menu << " " << fresh[i];
  }
}

// The transfer menus' lists are kept while the values they were computed
// from stay: through every entry of every enumerated variable in turn, the
// kept list is the list computed afresh, and so is what is kept of its entries.
TEST_F(Jobs, KeptTransferMenusAreTheMenusComputedAfresh) {
  std::size_t changes = 0;
  for (const auto& item : h().registry().items) {
    auto v = std::dynamic_pointer_cast<host::Variable>(item);
    if (!v) continue;
    auto spec = std::dynamic_pointer_cast<host::TypeSpec>(h().ComputeVariable(v->name())->spec);
    if (!spec || spec->enums.empty()) continue;
    for (const auto& [value, entry] : spec->enums) {
      h().SetValue(v->name(), I(value));
      ++changes;
      for (const char* menu : {"upload_variables", "download_variables"}) {
        const auto fresh = jobs_->ComputeMenuVariables(menu);
        ASSERT_EQ(jobs_->MenuVariables(menu), fresh) << menu << " after " << v->name() << " = " << value;
        ExpectEntriesOf(*jobs_, menu, fresh);
      }
    }
  }
  EXPECT_GT(changes, 100u);
}

TEST_F(Jobs, ParameterIndexesComeFromTheModulesArray) {
  const auto indexes = host::ParameterIndexes(h());
  EXPECT_EQ(indexes.size(), 313u);
  EXPECT_EQ(indexes.at("Param_AI_Unit_0"), 0x2090);
  EXPECT_EQ(indexes.at("Param_FC_HW_Options2"), 0x75C0);
  EXPECT_FALSE(indexes.count("Param_HeightUnit_00"));
}

TEST(JobsCli, UploadDownloadAndEditThroughDdhost) {
  using testing_support::RunDdhost;
  const std::string file = "/tmp/quendal_dataset_" + std::to_string(::getpid()) + ".json";
  auto up = RunDdhost({"upload", "--out", file});
  ASSERT_EQ(up.exit_code, 0) << up.err;
  EXPECT_EQ(up.out, "uploaded 128 values to " + file + "\n");
  auto down = RunDdhost({"download", file});
  EXPECT_EQ(down.exit_code, 0) << down.err;
  EXPECT_EQ(down.out,
            "downloaded 92 values (3 read only, not written)\ndownloaded linearisation tables 1 and 2\n");
  auto refused = RunDdhost({"download", file, "--device-set", "Param_WHG=1"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "ddhost: download refused: Download aborted, device has activated the WHG- overfill protection.; "
            "nothing was written\n");
  auto missing = RunDdhost({"download", "/nonexistent/dataset.json"});
  EXPECT_EQ(missing.exit_code, 1);
  auto edit = RunDdhost({"edit", "Param_AI_Tag_0", "TANK-01"});
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  // Each parameter the edit changed in the device, as label, old -> new.
  EXPECT_EQ(edit.out,
            "Channel tag [Param_AI_Tag_0]: \"PI-101\" \u2192 \"TANK-01\"\n"
            "Device tag [Param_Diag_DeviceTag]: \"PI-101\" \u2192 \"TANK-01\"\n");
  auto table = RunDdhost({"table", "write", "1", "--point", "1:1", "--point", "5:50", "--point", "9:120"});
  EXPECT_EQ(table.exit_code, 0) << table.err;
  EXPECT_EQ(RunDdhost({"table", "read", "3"}).exit_code, 2);
  std::remove(file.c_str());
}

}  // namespace
