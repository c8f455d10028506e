// ddhost watch against the simulated Quendal: samples in a pipe and on a
// terminal, the CSV log, the device status in words, Ctrl-C, a device that
// stops answering, and publishing to a real Mosquitto broker.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>
#include <set>

#include "tests/support/fixture.h"
#include "tests/support/mqtt_broker.h"
#include "tests/support/process.h"

namespace {

using testing_support::DdhostProcess;
using testing_support::ProcessOptions;
using testing_support::RunDdhost;
using Json = nlohmann::json;

// Splits on '\n' without keeping the newlines. A trailing newline adds no empty last element, so
// "a\nb\n" gives {"a", "b"}. Text without any newline gives one element, and empty text gives
// none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The process id keeps runs that happen at the same time from writing to the same file.
std::string TempPath(const std::string& name) {
  return "/tmp/ddhost-watch-" + std::to_string(::getpid()) + "-" + name;
}

// "Analog input 1 = 125.3 mbar" -> 125.3
double ValueIn(const std::string& line, const std::string& label, const std::string& unit) {
  std::smatch m;
  // The value must be followed by ';' or the end of the line. When nothing matches, the function
  // returns NaN, which callers test with std::isnan.
  const std::regex re(label + " = (-?[0-9.]+) " + unit + "(;|$)");
  if (!std::regex_search(line, m, re)) return std::nan("");
  return std::stod(m[1].str());
}

// Block characters U+2581 to U+2588 (a sparkline's bars) in a line.
std::size_t BarCount(const std::string& line) {
  std::size_t n = 0;
  // These characters are encoded in UTF-8 as E2 96 81 to E2 96 88. The loop stops two bytes before
  // the end, so line[i + 2] never reads past the string.
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] == '\xE2' && line[i + 1] == '\x96' && static_cast<unsigned char>(line[i + 2]) >= 0x81 &&
        static_cast<unsigned char>(line[i + 2]) <= 0x88) {
      ++n;
    }
  }
  return n;
}

TEST(Watch, ThreeSamplesInAPipeWithTheDevicesClockMovedAndACsvLog) {
  const std::string csv = TempPath("log.csv");
  const auto r = RunDdhost({"watch", "--count", "3", "--interval", "0.5", "--csv", csv});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // An ISO UTC time with milliseconds followed by two spaces. The 24 characters of
  // "YYYY-MM-DDTHH:MM:SS.mmmZ" are the prefix that the CSV rows must repeat.
  const std::regex time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z  )");
  std::vector<double> ai1;
  for (const auto& line : lines) {
    EXPECT_TRUE(std::regex_search(line, time)) << line;
    // The observe menu's variables with their labels and units, in its order.
    for (const char* label : {"Analog input 1 = ", "; Analog input 2 = ", "; Calculated value 1 = ",
                              "; Calculated value 2 = ", "; Min AI1 = ", "; Max AI1 = ", "; Min AI2 = ",
                              "; Max AI2 = ", "; Min M1 = ", "; Max M1 = ", "; Min M2 = ", "; Max M2 = "}) {
      EXPECT_NE(line.find(label), std::string::npos) << label << " in " << line;
    }
    EXPECT_TRUE(line.ends_with("; status: OK")) << line;
    ai1.push_back(ValueIn(line, "Analog input 1", "mbar"));
    EXPECT_FALSE(std::isnan(ValueIn(line, "Analog input 2", "\u00B0C"))) << line;
  }
  // Half a second of the device's time between samples moves its input.
  EXPECT_NE(ai1[0], ai1[1]);
  // Only neighbouring samples are compared, so the first and third samples may be equal.
  EXPECT_NE(ai1[1], ai1[2]);
  // Within the factory range of input 1 (0 to 250 mbar).
  for (double v : ai1) EXPECT_TRUE(v >= 0 && v <= 250) << v;

  std::ifstream in(csv);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::remove(csv.c_str());
  const auto rows = Lines(text);
  // One header row plus one row for each of the three samples.
  ASSERT_EQ(rows.size(), 4u) << text;
  EXPECT_EQ(rows[0],
            "time,Param_ActAI1,Param_ActAI2,Param_ActM1,Param_ActM2,Param_MinAI1,Param_MaxAI1,Param_MinAI2,"
            "Param_MaxAI2,Param_MinM1,Param_MaxM1,Param_MinM2,Param_MaxM2,device_status");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // The same time and value as the line shown, the value in full.
    EXPECT_EQ(rows[i].substr(0, 24), lines[i - 1].substr(0, 24));
    // The first field after the time starts at offset 25 (24 characters of time plus a comma) and
    // ends at the next comma; it is Param_ActAI1. The 0.05 tolerance lets the rounded value on
    // screen differ from the full value in the CSV.
    const double logged = std::stod(rows[i].substr(25, rows[i].find(',', 25) - 25));
    EXPECT_NEAR(logged, ai1[i - 1], 0.05) << rows[i];
    EXPECT_TRUE(rows[i].ends_with(",OK")) << rows[i];
  }
}

TEST(Watch, NamedVariablesAndTheDeviceStatusInWordsInTheChosenLanguage) {
  // 65 is 64 + 1, and the expected status lists two texts joined by "; ". With the value 1 below,
  // only one text appears.
  auto r = RunDdhost({"watch", "Param_ActAI1", "Param_AI_Tag_0", "--count", "1", "--device-set", "device_status=65"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("  Analog input 1 = "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; Channel tag = PI-101; status: Process applied to the primary variable is outside the operating "
                       "limits of the field device; A modification has been made to the configuration of the field "
                       "device\n"),
            std::string::npos)
      << r.out;
  // With --lang de, both the variable labels and the status text come out in German.
  r = RunDdhost({"watch", "Param_ActAI1", "--count", "1", "--lang", "de", "--device-set", "device_status=1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("  Analogeingang 1 = "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; status: Proze\u00DF der Hauptvariablen ist au\u00DFerhalb des Arbeitsbereiches des "
                       "Feldger\u00E4ts\n"),
            std::string::npos)
      << r.out;
}

TEST(Watch, ForADurationTakesTheSamplesDueWithinIt) {
  const auto r = RunDdhost({"watch", "Param_ActAI1", "--interval", "0.1", "--for", "0.35s"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 0.35 s is not a whole number of intervals, so this checks that a sample due inside the
  // duration is taken and the next one is not.
  EXPECT_EQ(Lines(r.out).size(), 4u) << r.out;  // at 0, 0.1, 0.2 and 0.3 s
}

TEST(Watch, OnATerminalTheScreenIsRedrawnInPlaceWithTrends) {
  const auto r = testing_support::RunDdhostWith({"watch", "--count", "3", "--interval", "0.2"},
                                                ProcessOptions{.stdout_terminal = true});
  ASSERT_EQ(r.exit_code, 0) << r.terminal;
  const std::string& t = r.terminal;
  // The header line names the device type, its tag and its id, then the sample number.
  EXPECT_NE(t.find("Quendal PI-101 (device id 732225)   sample 1   "), std::string::npos) << t;
  EXPECT_NE(t.find("   sample 3   "), std::string::npos);
  EXPECT_NE(t.find("Status: OK\x1b[K\n"), std::string::npos);
  EXPECT_NE(t.find("Trend (last 3 samples)"), std::string::npos);
  // Screens after the first go back to the top of the last one.
  const std::regex up("\x1b\\[(\\d+)A\r");
  EXPECT_EQ(std::distance(std::sregex_iterator(t.begin(), t.end(), up), std::sregex_iterator()), 2) << t;
  // On the last screen the trend menu's four variables each have a line
  // with three bars, one per sample.
  const std::string last = t.substr(t.rfind("   sample 3   "));
  std::size_t trend_lines = 0;
  for (const auto& line : Lines(last)) {
    if (!line.starts_with("  Analog input ") && !line.starts_with("  Calculated value ")) continue;
    // Value lines without a sparkline are skipped, so only trend lines are counted.
    if (BarCount(line) == 0) continue;
    EXPECT_EQ(BarCount(line), 3u) << line;
    ++trend_lines;
  }
  EXPECT_EQ(trend_lines, 4u) << last;
  EXPECT_NE(t.find("  Min AI1  "), std::string::npos);
}

TEST(Watch, CtrlCEndsItCleanly) {
  DdhostProcess p({"watch", "Param_ActAI1", "--interval", "0.05"});
  // Waiting for one complete sample makes sure the interrupt arrives while sampling is running,
  // not during start-up.
  ASSERT_TRUE(p.WaitForOutput("status: OK\n", std::chrono::seconds(10))) << p.err();
  p.Signal(SIGINT);
  EXPECT_EQ(p.Wait(std::chrono::seconds(5)), 0) << p.err();
  EXPECT_NE(p.err().find("watch ended by the user after "), std::string::npos) << p.err();
  // The output must end on a complete line, so the interrupt cannot leave a sample cut off.
  EXPECT_TRUE(p.out().ends_with("status: OK\n")) << "no line cut in half";
}

TEST(Watch, ADeviceThatStopsAnsweringEndsItWithExitOne) {
  // Port 0 lets the system choose a free port, and the first line of output announces the URL to
  // connect to.
  auto serve = std::make_unique<DdhostProcess>(std::vector<std::string>{"serve", "--port", "0"});
  ASSERT_TRUE(serve->WaitForOutput("\n", std::chrono::seconds(10)));
  std::smatch m;
  const std::string announced = serve->out();
  ASSERT_TRUE(std::regex_search(announced, m, std::regex("hartip://[0-9.]+:[0-9]+"))) << announced;
  DdhostProcess watch({"--device", m[0].str(), "watch", "Param_ActAI1", "--interval", "0.05"});
  ASSERT_TRUE(watch.WaitForOutput("status: OK\n", std::chrono::seconds(10))) << watch.err();
  serve.reset();  // the device goes away
  // The longer wait leaves time for the watch to notice that the device no longer answers.
  EXPECT_EQ(watch.Wait(std::chrono::seconds(20)), 1);
  const auto err = watch.err();
  EXPECT_NE(err.find("ddhost: the device stopped answering after "), std::string::npos) << err;
  // stderr must hold exactly one line, the message itself.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(Watch, BadUsage) {
  // Each case is bad usage: it must exit with 2, give a single line of error and write nothing to
  // stdout.
  const std::vector<std::vector<std::string>> cases = {
      {"watch", "--interval", "0"},
      {"watch", "--interval", "-1"},
      {"watch", "--for", "soon"},
      {"watch", "--count", "0"},
      {"watch", "Param_Nothing"},
      {"watch", "loc_isOnline", "--count", "1"},
      {"watch", "--mqtt", "http://broker", "--count", "1"},
      {"watch", "--mqtt", "mqtt://broker/a/#", "--count", "1"},
  };
  for (const auto& args : cases) {
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 2) << args[1] << " " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(WatchMqtt, EverySampleReachesASubscriberAndTheIdentityIsRetained) {
  testing_support::MqttBroker broker;
  testing_support::MqttSubscriber sub(broker.port(), "plant/#");
  ASSERT_TRUE(sub.WaitSubscribed());
  const std::string csv = TempPath("mqtt.csv");
  const auto r = RunDdhost({"watch", "Param_ActAI1", "Param_ActAI2", "--count", "3", "--interval", "0.2", "--csv",
                            csv, "--mqtt", broker.Url("plant")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string device = "plant/243-169-732225/";
  // Three samples of two variables make six messages besides the identity. Waiting for them keeps
  // the checks below from racing the broker.
  ASSERT_TRUE(sub.WaitFor([&](const auto& ms) {
    return std::count_if(ms.begin(), ms.end(), [&](const auto& m) { return m.topic != device + "identity"; }) >= 6;
  }));
  std::ifstream in(csv);
  const auto rows = Lines(std::string((std::istreambuf_iterator<char>(in)), {}));
  std::remove(csv.c_str());
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::string> times;
  std::vector<double> ai1;
  for (const auto& m : sub.Messages()) {
    if (m.topic == device + "identity") continue;
    const auto doc = Json::parse(m.payload);
    EXPECT_TRUE(doc["status"].is_array()) << m.payload;
    EXPECT_EQ(doc["status_byte"], 0);
    // Only input 1's messages are collected for the comparison with the CSV; all others must be
    // input 2's.
    if (m.topic == device + "Param_ActAI1") {
      EXPECT_EQ(doc["unit"], "mbar");
      EXPECT_EQ(doc["label"], "Analog input 1");
      times.push_back(doc["time"]);
      ai1.push_back(doc["value"]);
    } else {
      EXPECT_EQ(m.topic, device + "Param_ActAI2");
      EXPECT_EQ(doc["unit"], "\u00B0C");
    }
  }
  ASSERT_EQ(ai1.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Each sample as the CSV log has it: same time, same value.
    EXPECT_EQ(rows[i + 1].substr(0, 24), times[i]);
    // Exact equality: the published value must be the same number that the CSV log holds in full.
    EXPECT_EQ(std::stod(rows[i + 1].substr(25, rows[i + 1].find(',', 25) - 25)), ai1[i]);
  }
  // This subscriber connects after the watch has ended, so the identity can only reach it because
  // the broker retained it.
  testing_support::MqttSubscriber late(broker.port(), "plant/+/identity");
  ASSERT_TRUE(late.WaitFor([](const auto& ms) { return !ms.empty(); }));
  const auto id = late.Messages().front();
  EXPECT_TRUE(id.retain);
  const auto doc = Json::parse(id.payload);
  EXPECT_EQ(doc["device_id"], 732225);
  EXPECT_EQ(doc["tag"], "PI-101");
  EXPECT_EQ(doc["device_type_text"], "Quendal");
}

TEST(WatchMqtt, ABrokerThatNeverConfirmsMakesTheWatchFail) {
  testing_support::MqttBroker broker;
  // The broker is stopped before the watch starts, while its URL still names the port it used.
  broker.Stop();
  const auto r = RunDdhost({"watch", "Param_ActAI1", "--count", "2", "--interval", "0.1", "--mqtt", broker.Url()});
  EXPECT_EQ(r.exit_code, 1);
  // The samples still appear on stdout; the failure is reported at the end, counting the values
  // the broker never confirmed.
  EXPECT_EQ(Lines(r.out).size(), 2u) << "the samples are still shown";
  EXPECT_NE(r.err.find("ddhost: the MQTT broker at " + broker.Url() + " did not confirm 2 of 2 values"),
            std::string::npos)
      << r.err;
}

}  // namespace
