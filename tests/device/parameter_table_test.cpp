// The simulated Quendal's firmware table checked once against what the
// module describes: the same indexes, types and sizes, and under a handful
// of configurations the same limits, enumeration entries and write access.
// Where the firmware is meant to differ from what the module shows a host,
// the difference is listed below with its reason; any other difference is a
// real disagreement between the device and its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "device/parameters.h"
#include "host/objects.h"
#include "host/transfer.h"
#include "tests/support/fixture.h"

namespace {

using device::ParameterRow;
using device::ParameterStore;
using hostmodel::Variant;

Variant I(std::int64_t v) { return Variant(v); }

// A named set of values applied on top of the factory setup. The first entry, with no values, is
// the factory setup alone, and the index test configures only that one.
struct Configuration {
  const char* what;
  std::vector<std::pair<std::string, Variant>> sets;  // on top of the factory setup
};

// Built once, on first call. The agreement test walks every entry and reconfigures host and store
// for each, so an entry only needs the values that differ from the factory setup.
const std::vector<Configuration>& Configurations() {
  static const std::vector<Configuration> all = {
      {"factory setup", {}},
      {"differential application, both inputs off",
       {{"Param_Application", I(0)}, {"Param_AI_SignalType_0", I(0)}, {"Param_AI_SignalType_1", I(0)}}},
      {"voltage and thermocouple, both calculations on, relay 1 on error",
       {{"Param_AI_SignalType_0", I(2)},
        {"Param_AI_SignalType_1", I(4)},
        {"Param_Calc_Type_0", I(1)},
        {"Param_Calc_Type_1", I(1)},
        {"Param_Relay_Source_0", I(5)}}},
      {"RTD on input 1, input 2 off, calculated value 1 linearising",
       {{"Param_AI_SignalType_0", I(3)}, {"Param_AI_SignalType_1", I(0)}, {"Param_Calc_Type_0", I(4)}}},
      {"temperatures in Fahrenheit and Kelvin", {{"Param_AI_TempUnit_0", I(1)}, {"Param_AI_TempUnit_1", I(2)}}},
      {"a temperature unit outside the list", {{"Param_AI_TempUnit_0", I(3)}}},
      {"overfill protection on", {{"Param_WHG", I(1)}}},
      {"service code entered", {{"Param_SERVICECODE", I(device::ServiceCode())}}},
      {"service code entered, overfill protection on",
       {{"Param_SERVICECODE", I(device::ServiceCode())}, {"Param_WHG", I(1)}}},
      {"min/max resets not allowed",
       {{"Param_AI_AllowReset_0", I(0)},
        {"Param_AI_AllowReset_1", I(0)},
        {"Param_Calc_AllowReset_0", I(0)},
        {"Param_Calc_AllowReset_1", I(0)}}},
  };
  return all;
}

// Where the firmware's write access is meant to differ from the module's handling.
struct IntendedDifference {
  // Every name listed here must still differ in some configuration, or the agreement test reports
  // it as no longer differing.
  std::vector<std::string> names;
  bool device_writes;  // the firmware takes the write where the module shows read only, or refuses it
  const char* reason;
};

// A name is matched by exact text; IntendedFor returns the first entry that lists it.
const std::vector<IntendedDifference>& IntendedDifferences() {
  static const std::vector<IntendedDifference> all = {
      {{"Param_ActAI1", "Param_ActAI2", "Param_ActM1", "Param_ActM2", "Param_ActBarAI1", "Param_ActBarAI2",
        "Param_ActBarM1", "Param_ActBarM2", "Param_ActStatus", "Param_ActStatusAmpel", "Param_ActDispSymbols",
        "Param_MinAI1", "Param_MaxAI1", "Param_MinAI2", "Param_MaxAI2", "Param_MinM1", "Param_MaxM1",
        "Param_MinM2", "Param_MaxM2"},
       false,
       "live values and min/max memories belong to the measurement: the firmware refuses every write, "
       "although the module lets a host edit them while their channel is on"},
      {{"Param_DispAI1", "Param_DispAI2", "Param_DispCalc1", "Param_DispCalc2"},
       true,
       "a channel that is off does not lock its display setting in the firmware: the signal-type "
       "actions write the displays of an input they have just switched off"},
      {{"Param_DAI1_ResetMinMax", "Param_DAI2_ResetMinMax", "Param_DCalc1_ResetMinMax", "Param_DCalc2_ResetMinMax"},
       true,
       "the firmware asks only whether the reset is allowed; the module also hides it while the channel is off"},
  };
  return all;
}

// A linear search over every entry. Null means the name has no listed difference, which the
// agreement test turns into a fatal failure with both sides' access in the message.
const IntendedDifference* IntendedFor(const std::string& name) {
  for (const auto& d : IntendedDifferences()) {
    if (std::find(d.names.begin(), d.names.end(), name) != d.names.end()) return &d;
  }
  return nullptr;
}

// Compares entry lists without regard to order or repeats: {2, 0, 0} and {0, 2} come out equal.
std::set<std::int64_t> Sorted(std::vector<std::int64_t> v) { return {v.begin(), v.end()}; }

// A limit as a float parameter holds it: 999.9 and 999.9f are one limit.
std::optional<float> Limit(const std::map<std::int32_t, Variant>& limits) {
  // Only the limit under key 0 is compared. A map without that key means no limit and yields
  // nullopt, as an empty optional does in the overload below.
  auto it = limits.find(0);
  if (it == limits.end()) return std::nullopt;
  return static_cast<float>(it->second.AsDouble());
}
// Narrowing both sides to float lets a firmware limit of 999.9 as a double equal a module limit
// held as 999.9f.
std::optional<float> Limit(const std::optional<double>& limit) {
  return limit ? std::optional(static_cast<float>(*limit)) : std::nullopt;
}

class FirmwareTable : public ::testing::Test {
 protected:
  // The module's host and the firmware's store, both holding the factory
  // setup and then the configuration's values.
  void Configure(const Configuration& c) {
    // A fresh store per configuration keeps values of the previous one out of the firmware. The
    // host is reused, so every firmware parameter is first put back to its factory value there.
    device_ = std::make_unique<ParameterStore>();
    for (const auto& row : device_->table().parameters()) loaded_->SetValue(row.name, row.factory);
    for (const auto& [name, value] : c.sets) {
      loaded_->SetValue(name, value);
      // The store takes the value through Coerce, in the firmware's own type, while the host takes
      // it as given.
      device_->Put(name, device_->Coerce(name, value));
    }
  }

  // Loaded for each test object, since gtest builds a new fixture for every test.
  testing_support::LoadedHost loaded_ = testing_support::LoadHost();
  std::unique_ptr<ParameterStore> device_;
};

TEST_F(FirmwareTable, HoldsTheModulesParametersUnderTheirIndexesTypesAndSizes) {
  const auto indexes = host::ParameterIndexes(*loaded_);
  const auto& table = device::Firmware();
  // Equal counts, together with every module name found below, mean the firmware holds no
  // parameter the module lacks.
  ASSERT_EQ(indexes.size(), 313u);
  EXPECT_EQ(table.parameters().size(), indexes.size()) << "the firmware has parameters the module does not name";
  // ComputeVariable reads the host's current values, so the host gets the factory setup before any
  // type is computed.
  Configure(Configurations().front());
  for (const auto& [name, index] : indexes) {
    const ParameterRow* row = table.Find(name);
    ASSERT_NE(row, nullptr) << name << " is missing from the firmware";
    EXPECT_EQ(row->index, index) << name;
    auto var = loaded_->ComputeVariable(name);
    auto* spec = dynamic_cast<host::TypeSpec*>(var->spec.get());
    ASSERT_NE(spec, nullptr) << name;
    // A missing module code compares as -1 and a missing size as 0.
    EXPECT_EQ(row->type.code, spec->code.value_or(-1)) << name;
    EXPECT_EQ(row->type.size, spec->size.value_or(0)) << name;
  }
}

TEST_F(FirmwareTable, AgreesWithTheModuleOnLimitsEntriesAndWriteAccess) {
  const auto indexes = host::ParameterIndexes(*loaded_);
  std::set<std::string> differences_seen;
  for (const auto& c : Configurations()) {
    Configure(c);
    for (const auto& [name, index] : indexes) {
      const ParameterRow* row = device_->Find(name);
      ASSERT_NE(row, nullptr) << name;
      auto var = loaded_->ComputeVariable(name);
      auto* spec = dynamic_cast<host::TypeSpec*>(var->spec.get());
      ASSERT_NE(spec, nullptr) << name;
      // The firmware's limits, entries and access are asked of the configured store, not of the
      // shared firmware table, so they follow the configuration's values.
      const auto limits = device_->LimitsOf(*row);
      EXPECT_EQ(Limit(limits.min), Limit(spec->min)) << name << ", " << c.what;
      EXPECT_EQ(Limit(limits.max), Limit(spec->max)) << name << ", " << c.what;
      std::vector<std::int64_t> entries;
      for (const auto& e : spec->enums) entries.push_back(e.first);
      // Entries are compared under every configuration because the firmware's list can depend on
      // other values, as the values_when rows of the table show.
      EXPECT_EQ(Sorted(device_->ValuesOf(*row)), Sorted(entries)) << name << ", " << c.what;

      const bool module_writes = var->CanWrite();
      // WriteAccess returning 0 counts as taking the write; any other value is a refusal.
      const bool device_writes = device_->WriteAccess(*row) == 0;
      // Agreement needs no listing; only a disagreement must be explained by an intended
      // difference.
      if (module_writes == device_writes) continue;
      const IntendedDifference* intended = IntendedFor(name);
      ASSERT_NE(intended, nullptr) << name << " (" << c.what << "): the module "
                                   << (module_writes ? "lets a host write it" : "shows it read only")
                                   << ", the firmware " << (device_writes ? "takes" : "refuses") << " the write";
      // The direction must match the listing: a name listed as taken by the firmware fails here if
      // the firmware refuses it while the module writes.
      EXPECT_EQ(device_writes, intended->device_writes) << name << ", " << c.what;
      differences_seen.insert(name);
    }
  }
  // Checked after every configuration has run, so a listed difference seen in none of them is
  // reported as stale.
  for (const auto& d : IntendedDifferences()) {
    for (const auto& name : d.names) EXPECT_TRUE(differences_seen.count(name)) << name << " no longer differs";
  }
}

// The device is firmware: it reaches the frames and the value type, never
// the module or the host.
TEST(FirmwareSources, IncludeOnlyTheDeviceTheFramesAndTheValueType) {
  // Captures the first folder of a quoted include: "hart/data.h" gives hart. Angle-bracket
  // includes and quoted ones without a folder do not match and pass unchecked.
  const std::regex include(R"(#include\s+"([a-z_]+)/)");
  int files = 0;
  // Only the files directly in the device folder are scanned, not its subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QUENDAL_SOURCE_DIR) + "/device")) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string folder = m[1];
      EXPECT_TRUE(folder == "device" || folder == "hart" || folder == "hostmodel")
          << entry.path().filename() << ": " << line;
    }
  }
  // An empty or wrong directory would pass every include check, so the scan must have found more
  // than ten sources.
  EXPECT_GT(files, 10);
}

// A small table with one row to damage at a time.
std::string TableWith(const std::string& parameters, const std::string& version = "1") {
  // Wraps the given rows in a minimal table with one identity value. The version argument lets a
  // case damage the header alone.
  return R"({"format": "quendal-parameter-table", "version": )" + version +
         R"(, "identity": [{"name": "device_id", "type": "unsigned", "size": 3, "factory": 1}],
             "parameters": [)" + parameters + "]}";
}

TEST(FirmwareTableCheck, RefusesTablesNoFirmwareCouldRun) {
  const std::string good =
      R"({"index": 8208, "name": "Param_AI_SignalType_0", "type": "enumerated", "size": 2, "values": [0, 1, 2],
          "values_when": [{"when": "application_not_differential", "values": [3, 4]}], "factory": 1})";
  // The good row must parse on its own, so each case below is refused for its own damage and not
  // for a fault in the base table.
  ASSERT_NO_THROW(device::ParameterTable::Parse(TableWith(good)));
  struct Case {
    std::string table;
    std::string says;
  };
  const Case cases[] = {
      {"{", "not JSON"},
      {TableWith(good, "2"), "version 1"},
      {TableWith(good + ", " + good), "stands twice"},
      {TableWith(good + R"(, {"index": 8208, "name": "Param_X", "type": "float", "factory": 0})"), "taken"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "enumerated", "size": 2, "factory": 0})"),
       "Param_X: an enumeration needs its entries"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "enumerated", "size": 2, "values": [0],
                     "values_when": [{"when": "ai3_on", "values": [1]}], "factory": 0})"),
       "no condition 'ai3_on'"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "float", "min": 5, "max": 1, "factory": 0})"),
       "Param_X: its minimum lies above its maximum"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "unsigned", "size": 1, "factory": 300})"),
       "Param_X: factory value"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "ascii", "size": 4, "min": 0, "factory": ""})"),
       "limits need a numeric type"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "word", "size": 2, "factory": 0})"), "unknown type"},
      {TableWith(R"({"index": 70000, "name": "Param_X", "type": "float", "factory": 0})"), "index from 0"},
      {TableWith(R"({"index": 1, "name": "Param_X", "type": "float", "access": "read_only", "lock": "overfill",
                     "factory": 0})"),
       "needs no lock"},
  };
  // Each case must throw TableError with the expected fragment in its message. Parsing without a
  // throw is reported as taken, and any other exception type escapes and fails the test.
  for (const auto& c : cases) {
    try {
      device::ParameterTable::Parse(c.table);
      ADD_FAILURE() << "taken: " << c.table;
    } catch (const device::TableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what() << "\nexpected: " << c.says;
    }
  }
}

}  // namespace
