// ddhost read, write, identify and serve against the simulated Quendal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;
using Json = nlohmann::json;

std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

TEST(DeviceCli, ReadShowsValueUnitAndFormatAsTheDeviceHasThem) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"read", "Param_AI_Unit_0"}, "Param_AI_Unit_0 = \"mbar\"\n"},
      {{"read", "Param_ActAI1"}, "Param_ActAI1 = 125.0 mbar\n"},
      {{"read", "Param_AI_Damping_0"}, "Param_AI_Damping_0 = 1.0 s\n"},
      {{"read", "Param_AI_SignalType_1"}, "Param_AI_SignalType_1 = 3 (Resistance therm., RTD)\n"},
      {{"read", "Param_Op_Hour"}, "Param_Op_Hour = 8760.50 h\n"},
      {{"read", "Param_AI_Damping_0", "--device-set", "Param_AI_DecimalPoint_0=3"},
       "Param_AI_Damping_0 = 1.000 s\n"},
      {{"write", "Param_AI_SignalType_0", "Voltage"}, "Param_AI_SignalType_0 = 2 (Voltage)\n"},
      {{"write", "Param_AI_Unit_0", "kPa"}, "Param_AI_Unit_0 = \"kPa\"\n"},
      {{"write", "Param_AI_Damping_0", "2.5"}, "Param_AI_Damping_0 = 2.5 s\n"},
  };
  for (const auto& [args, expected] : cases) {
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 0) << Joined(args) << r.err;
    EXPECT_EQ(r.out, expected) << Joined(args);
  }
}

TEST(DeviceCli, ReadJson) {
  const auto r = RunDdhost({"read", "Param_ActAI2", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto doc = Json::parse(r.out);
  EXPECT_EQ(doc["index"], 0x7150);
  EXPECT_EQ(doc["ok"], true);
  EXPECT_EQ(doc["response_code"], 0);
  EXPECT_TRUE(doc["value"].is_number_float());
  EXPECT_EQ(doc["unit"], "\u00B0C");
  EXPECT_EQ(doc["text"].get<std::string>().find('.'), doc["text"].get<std::string>().size() - 2)
      << "one decimal place: " << doc["text"];
}

TEST(DeviceCli, WhatTheModuleForbidsIsRefusedBeforeAnythingIsSent) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"write", "Param_AI_Damping_0", "1000"},
       "ddhost: write Param_AI_Damping_0: 1000 is outside the range of Param_AI_Damping_0 (Damping): 0 to 999.9; "
       "nothing was sent\n"},
      {{"write", "Param_AI_Damping_0", "-1"},
       "ddhost: write Param_AI_Damping_0: -1 is outside the range of Param_AI_Damping_0 (Damping): 0 to 999.9; "
       "nothing was sent\n"},
      {{"write", "Param_AI_Unit_0", "bar", "--device-set", "Param_WHG=1"},
       "ddhost: write Param_AI_Unit_0: Unit (Param_AI_Unit_0) is read only while Overfill protection (Param_WHG) "
       "is 1 (German WHG); nothing was sent\n"},
      {{"write", "Param_Diag_SerialNo", "X1"},
       "ddhost: write Param_Diag_SerialNo: Serial no. (Param_Diag_SerialNo) is read only; nothing was sent\n"},
      {{"write", "Param_AI_SignalType_0", "9"},
       "ddhost: write Param_AI_SignalType_0: 9 is no entry of Param_AI_SignalType_0 (Signal type); it takes 0 Off, "
       "1 Current, 2 Voltage, 3 Resistance therm., RTD, 4 Thermocouple; nothing was sent\n"},
      {{"read", "Param_AI_Unit_0", "--device-set", "polling_address=3"},
       "ddhost: read Param_AI_Unit_0: cannot reach the device: no answer from the simulated Quendal to command 0\n"},
  };
  for (const auto& c : cases) {
    const auto r = RunDdhost(c.args);
    EXPECT_EQ(r.exit_code, 1) << Joined(c.args);
    EXPECT_EQ(r.err, c.message) << Joined(c.args);
  }
  // With --json the failure is a document too.
  const auto r = RunDdhost({"write", "Param_AI_Damping_0", "1000", "--json"});
  EXPECT_EQ(r.exit_code, 1);
  const auto doc = Json::parse(r.out);
  EXPECT_EQ(doc["ok"], false);
  EXPECT_EQ(doc["name"], "Param_AI_Damping_0");
  EXPECT_NE(doc["error"].get<std::string>().find("outside the range"), std::string::npos);
}

TEST(DeviceCli, BadUsageExitsTwo) {
  const std::vector<std::string> cases[] = {
      {"read", "Param_Nothing"},
      {"read", "manufacturer_id"},
      {"write", "Param_AI_Damping_0", "abc"},
      {"write", "Param_AI_SignalType_0", "Thermal"},
      {"read", "Param_AI_Unit_0", "--device-set", "Nothing=1"},
      {"read", "Param_AI_Unit_0", "--device-set", "date=2023-02-30"},
      {"read", "Param_AI_Unit_0", "--set", "Nothing=1"},
      {"--device", "modbus://x", "read", "Param_AI_Unit_0"},
      {"--device", "hartip://127.0.0.1:1", "identify", "--device-set", "tag=X"},
      {"read"},
  };
  for (const auto& args : cases) {
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 2) << Joined(args) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << Joined(args) << ": one line, got " << r.err;
  }
}

TEST(DeviceCli, IdentifyReadsCommandsZeroAndThirteen) {
  const auto r = RunDdhost({"identify", "--json", "--device-set", "device_id=4711", "--device-set", "tag=tank-01",
                            "--device-set", "date=\"2024-02-29\""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto doc = Json::parse(r.out);
  const auto& v = doc["values"];
  EXPECT_EQ(v["manufacturer_id"], 243);
  EXPECT_EQ(v["device_type"], 169);
  EXPECT_EQ(v["universal_revision"], 5);
  EXPECT_EQ(v["transmitter_revision"], 4);
  EXPECT_EQ(v["device_id"], 4711);
  EXPECT_EQ(v["tag"], "TANK-01");
  EXPECT_EQ(v["date"], "2024-02-29");
  EXPECT_EQ(doc["texts"]["manufacturer_id"], "Velmora");
  EXPECT_EQ(doc["texts"]["device_type"], "Quendal");
  const auto text = RunDdhost({"identify"});
  EXPECT_NE(text.out.find("manufacturer_id = 243 (Velmora)\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("descriptor = \"PROCESS DISPLAY\"\n"), std::string::npos) << text.out;
}

// `ddhost serve` in the background, and another ddhost talking to it.
class Served {
 public:
  explicit Served(std::vector<std::string> extra) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      std::vector<std::string> args = {DDHOST_PATH, "serve", "--port", "0"};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(DDHOST_PATH, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (colon != std::string::npos) url_ = "hartip://127.0.0.1:" + line.substr(colon + 1);
  }
  ~Served() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, &status_, 0);
    }
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  std::string url_;
};

TEST(DeviceCli, ServeOffersTheSimulatedDeviceOverHartIp) {
  Served served({"--device-set", "Param_AI_Unit_0=psi"});
  ASSERT_FALSE(served.url().empty());
  auto r = RunDdhost({"--device", served.url(), "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"psi\"\n");
  r = RunDdhost({"--device", served.url(), "write", "Param_AI_Unit_0", "bar"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = RunDdhost({"--device", served.url(), "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"bar\"\n") << "the served device keeps what was written";
  r = RunDdhost({"--device", served.url(), "identify", "--json"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["values"]["device_type"], 169);
}

TEST(DeviceCli, NoServerMeansAFailedJob) {
  const auto r = RunDdhost({"--device", "hartip://127.0.0.1:1", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot connect to hartip://127.0.0.1:1"), std::string::npos) << r.err;
}

}  // namespace
