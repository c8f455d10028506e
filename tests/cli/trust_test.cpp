// ddhost as a technician meets it: bad inputs refused with the device left
// as it was, another device refused by every job that reads or writes
// parameters, a silent device that cannot hold a job up, and menus that
// show the device's real state.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;
using Json = nlohmann::json;

std::string Joined(const std::vector<std::string>& args) {
  // Joins the arguments with a space after each one, used only to show a failing command in test
  // messages.
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

std::string Slurp(const std::string& path) {
  // Reads the whole file in binary mode. A missing file gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string TempPath(const std::string& name) {
  return "/tmp/ddhost_trust_" + std::to_string(::getpid()) + "_" + name;
}

// `ddhost serve`: one simulated device that keeps its state between invocations.
class Served {
 public:
  // Starts `ddhost serve` on a free port with its standard output on a pipe, and builds the URL
  // from the first line it prints.
  Served() {
    int out[2];
    // If the pipe cannot be made, `url_` stays empty, which the tests assert against.
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      char* argv[] = {const_cast<char*>(DDHOST_PATH), const_cast<char*>("serve"), const_cast<char*>("--port"),
                      const_cast<char*>("0"), nullptr};
      ::execv(DDHOST_PATH, argv);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    // The port is the text after the last colon of that first line.
    if (colon != std::string::npos) url_ = "hartip://127.0.0.1:" + line.substr(colon + 1);
  }
  ~Served() {
    // Stops the server and waits for it, so it does not outlive the test that started it.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

// The device's configuration as a dataset, read through ddhost.
Json Configuration(const std::string& url) {
  // Uploads through the served device and keeps only the `values` object. A reply that does not
  // parse yields a null `Json`, which the callers check with `is_object`.
  const auto r = RunDdhost({"--device", url, "upload"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto doc = Json::parse(r.out, nullptr, false);
  return doc.is_discarded() ? Json() : doc["values"];
}

TEST(Trust, BadInputsAreRefusedAndTheDeviceKeepsItsParameters) {
  Served served;
  ASSERT_FALSE(served.url().empty());
  const std::string url = served.url();
  const Json factory = Configuration(url);
  ASSERT_TRUE(factory.is_object());
  const auto good = Json::parse(RunDdhost({"--device", url, "upload"}).out);

  // Each case starts from a copy of the good upload and then applies its own change.
  auto changed = [&](const std::function<void(Json&)>& change) {
    Json doc = good;
    doc["values"]["Param_AI_Unit_0"] = "bar";  // so that a partial download would show
    change(doc);
    return doc.dump();
  };
  const std::string folder = TempPath("folder");
  ::mkdir(folder.c_str(), 0700);
  struct Case {
    std::string what;
    std::vector<std::string> args;  // FILE stands for the dataset below
    std::string dataset;            // written to FILE when not empty
    int exit_code;
    std::string message;            // a part of the one line on standard error
  };
  const std::string file = TempPath("dataset.json");
  const Case cases[] = {
      {"a text for a number", {"write", "Param_AI_Damping_0", "abc"}, "", 2, "'abc' is no number"},
      {"an unknown entry", {"write", "Param_AI_SignalType_0", "Thermal"}, "", 2, "'Thermal' is no entry"},
      {"a long unknown entry, shown cut",
       {"write", "Param_AI_SignalType_0", "Thermocouple of type K with cold-junction compensation"}, "", 2,
       "'Thermocouple of type K with cold-junc...' is no entry"},
      {"an unknown entry of 40 characters, shown whole",
       {"write", "Param_AI_SignalType_0", std::string(40, 'x')}, "", 2,
       std::string("'").append(40, 'x').append("' is no entry")},
      {"out of limits", {"write", "Param_AI_Damping_0", "1000"}, "", 1, "outside the range of Param_AI_Damping_0 (Damping): 0 to 999.9"},
      {"too long", {"write", "Param_AI_Tag_0", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "", 1, "the field holds 12"},
      {"no entry", {"write", "Param_AI_SignalType_0", "9"}, "", 1, "9 is no entry of Param_AI_SignalType_0"},
      {"a measured value", {"write", "Param_ActAI1", "5"}, "", 1, "measures or keeps by itself"},
      {"not in use", {"write", "Param_AI_TempUnit_0", "1"}, "", 1,
       "Temp. unit (Param_AI_TempUnit_0) is not used while Signal type (Param_AI_SignalType_0) is 1 (Current)"},
      {"edit not in use", {"edit", "Param_AI_TempUnit_0", "K"}, "", 1, "is not used while Signal type"},
      {"--set of the wrong type", {"write", "Param_AI_Unit_0", "bar", "--set", "Param_AI_LowerRange_0=abc"}, "", 2,
       "--set: 'abc' is no number"},
      {"missing key", {"download", "FILE"}, changed([](Json& d) { d["values"].erase("Param_AI_Damping_0"); }), 1,
       "lacks 1 value of the download list: Param_AI_Damping_0"},
      {"null", {"download", "FILE"}, changed([](Json& d) { d["values"]["Param_AI_Damping_0"] = nullptr; }), 1,
       "Param_AI_Damping_0 (Damping) has no value (null)"},
      {"wrong type", {"download", "FILE"}, changed([](Json& d) { d["values"]["Param_AI_Damping_0"] = "slow"; }), 1,
       "Param_AI_Damping_0 (Damping) takes a number, not a text (\"slow\")"},
      {"a list", {"download", "FILE"}, changed([](Json& d) { d["values"]["Param_AI_Unit_0"] = Json::array(); }), 1,
       "takes a text, not a list"},
      {"too long", {"download", "FILE"}, changed([](Json& d) { d["values"]["Param_AI_Tag_0"] = std::string(40, 'T'); }), 1,
       "the field holds 12"},
      {"out of limits", {"download", "FILE"}, changed([](Json& d) { d["values"]["Param_AI_Damping_0"] = 1000; }), 1,
       "outside the range"},
      {"unknown entry text", {"download", "FILE"}, changed([](Json& d) { d["values"]["Param_AI_SignalType_0"] = "Thermal"; }), 1,
       "'Thermal' is no entry"},
      {"another device type", {"download", "FILE"}, changed([](Json& d) { d["device"]["device_type"] = 12; }), 1,
       "was made for device_type 12, the connected device has 169"},
      {"another maker", {"download", "FILE"}, changed([](Json& d) { d["device"]["manufacturer_id"] = 38; }), 1,
       "was made for manufacturer_id 38"},
      {"damaged JSON", {"download", "FILE"}, good.dump().substr(0, 200), 1, "its JSON is damaged near byte"},
      {"no values", {"download", "FILE"}, "{\"device\": {}}", 1, "has no \"values\" object"},
      {"a folder", {"download", folder}, "", 1, folder},
      {"no file", {"download", TempPath("missing.json")}, "", 1, "missing.json"},
  };
  // Each case runs against the same served device, so any value a refused job did write would
  // still show in every later comparison.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--device", url};
    // The placeholder `FILE` stands for the shared dataset path. It is written only for cases that
    // carry a dataset, so the other cases never read it.
    for (const auto& a : c.args) args.push_back(a == "FILE" ? file : a);
    if (!c.dataset.empty()) Write(file, c.dataset);
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << ": " << Joined(args) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // The first newline must be the last character, so the refusal is one line that ends in a
    // newline.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line, got " << r.err;
    // The message must carry no raw text from the JSON library's exceptions or from the standard
    // file stream classes.
    EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("basic_filebuf"), std::string::npos) << r.err;
    const Json now = Configuration(url);
    for (const auto& [name, value] : factory.items()) {
      // `rfind` with position 0 tests for a prefix. Names starting with `Param_Act` or `Param_M`,
      // and `Param_Op_Hour`, are left out of the comparison. All other parameters must match the
      // factory upload exactly.
      if (name.rfind("Param_Act", 0) == 0 || name.rfind("Param_M", 0) == 0 || name == "Param_Op_Hour") continue;
      EXPECT_EQ(now[name], value) << c.what << ": " << name << " changed";
    }
  }
  // With --json the failure is a document too.
  const auto r = RunDdhost({"--device", url, "download", folder, "--json"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Json::parse(r.out).contains("error")) << r.out;
  std::remove(file.c_str());
  ::rmdir(folder.c_str());
}

// Each job that reads or writes parameters runs against the built-in device set to report another
// device type or another maker. It must fail with exit 1, print nothing on standard output, and
// name the reported number.
TEST(Trust, AnotherMakerOrTypeIsRefusedByEveryOnlineJob) {
  const std::string file = TempPath("good.json");
  ASSERT_EQ(RunDdhost({"upload", "--out", file}).exit_code, 0);
  const std::vector<std::string> jobs[] = {
      {"read", "Param_AI_Unit_0"},
      {"write", "Param_AI_Unit_0", "bar"},
      {"edit", "Param_AI_Unit_0", "bar"},
      {"upload"},
      {"download", file},
      {"table", "read", "1"},
      {"table", "write", "1", "--point", "1:1"},
      {"menu", "online"},
  };
  for (const char* identity : {"device_type=12", "manufacturer_id=38"}) {
    for (const auto& job : jobs) {
      auto args = job;
      // The identity override goes after the job's own arguments, so it is taken at any position
      // on the command line.
      args.insert(args.end(), {"--device-set", identity});
      const auto r = RunDdhost(args);
      EXPECT_EQ(r.exit_code, 1) << Joined(args) << r.err;
      EXPECT_NE(r.err.find("is not the one this module describes"), std::string::npos) << Joined(args) << r.err;
      // The first letter of the override picks which of the two messages to look for.
      EXPECT_NE(r.err.find(identity[0] == 'd' ? "device type 12" : "manufacturer 38"), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.empty()) << Joined(args) << r.out;
    }
  }
  // identify reports whatever answers.
  const auto id = RunDdhost({"identify", "--json", "--device-set", "device_type=12"});
  EXPECT_EQ(id.exit_code, 0) << id.err;
  EXPECT_EQ(Json::parse(id.out)["values"]["device_type"], 12);
  std::remove(file.c_str());
}

// A TCP listener that takes connections and never answers.
class SilentListener {
 public:
  // A zeroed address has port 0, so `bind` gets a free loopback port from the system, and
  // `getsockname` reads it back. Since `accept` is never called, clients can connect but no byte
  // ever comes back.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  std::string url() const { return "hartip://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// An upload from a device that accepts the connection and never answers must fail within 15 s. It
// must also leave the file at `--out` exactly as it was.
TEST(Trust, AnUploadFromASilentDeviceEndsSoonAndKeepsTheEarlierFile) {
  SilentListener silent;
  const std::string file = TempPath("earlier.json");
  Write(file, "{\"earlier\": true}\n");
  const auto start = std::chrono::steady_clock::now();
  const auto r = RunDdhost({"--device", silent.url(), "upload", "--out", file});
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_LT(seconds, 15.0) << "the job stops at the first lost exchange";
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_EQ(Slurp(file), "{\"earlier\": true}\n") << "the earlier file is intact";
  std::remove(file.c_str());
  // Nothing at all is written where no file was.
  const auto none = RunDdhost({"--device", silent.url(), "upload", "--out", TempPath("new.json")});
  EXPECT_EQ(none.exit_code, 1);
  // Where no file existed, a failed upload must not create one; `access` fails when the path is
  // absent.
  EXPECT_NE(::access(TempPath("new.json").c_str(), F_OK), 0);
}

TEST(Trust, MenuOnlineShowsTheDevicesConfiguration) {
  // The built-in device is set to signal type 4 with a tag and a temperature unit. The online menu
  // must show these values with their entry texts and access.
  const auto r = RunDdhost({"menu", "online", "--device-set", "Param_AI_SignalType_0=4", "--device-set",
                            "Param_AI_Tag_0=TANK-7", "--device-set", "Param_AI_TempUnit_0=2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Signal type = 4 (Thermocouple)  (read/write)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Channel tag = \"TANK-7\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Temp. unit = 2 (K)"), std::string::npos) << r.out;
  // Without `--all`, items marked invalid are left out of the menu; with `--all` they appear.
  EXPECT_EQ(r.out.find("(invalid"), std::string::npos) << "invalid items stay out without --all";
  const auto all = RunDdhost({"menu", "online", "--all"});
  EXPECT_NE(all.out.find("(invalid, "), std::string::npos);
  // Status words and texts in the chosen language; only the module's languages.
  const auto de = RunDdhost({"menu", "online", "--lang", "de"});
  EXPECT_NE(de.out.find("(lesen/schreiben)"), std::string::npos) << de.out.substr(0, 400);
  // An unknown language is bad usage, exit 2, and the message lists the languages the module has.
  const auto xx = RunDdhost({"menu", "online", "--lang", "xx"});
  EXPECT_EQ(xx.exit_code, 2);
  EXPECT_NE(xx.err.find("the module's texts are in de, en, fr, it, kt"), std::string::npos) << xx.err;
  // An unreachable device is a failed job, not a menu of empty values.
  const auto gone = RunDdhost({"--device", "hartip://127.0.0.1:1", "menu", "online"});
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_TRUE(gone.out.empty());
}

TEST(Trust, MenuOfflineShowsADataset) {
  const std::string file = TempPath("offline.json");
  // The dataset comes from the built-in device with its unit set to psi. The offline menu must
  // show that value from the file, without a device.
  ASSERT_EQ(RunDdhost({"upload", "--out", file, "--device-set", "Param_AI_Unit_0=psi"}).exit_code, 0);
  const auto r = RunDdhost({"menu", "offline", file});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Unit = \"psi\""), std::string::npos) << r.out;
  std::remove(file.c_str());
}

TEST(Trust, OutputsAndUsage) {
  const auto version = RunDdhost({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("ddhost ", 0), 0u) << version.out;
  const auto bogus = RunDdhost({"bogus"});
  EXPECT_EQ(bogus.exit_code, 2);
  EXPECT_EQ(bogus.err, "ddhost: 'bogus' is not a ddhost command; see ddhost --help for the commands\n");
  // upload --out - is standard output.
  const auto up = RunDdhost({"upload", "--out", "-"});
  EXPECT_EQ(up.exit_code, 0) << up.err;
  EXPECT_EQ(Json::parse(up.out)["values"].size(), 128u);
  // No file named `-` may be left in the working folder.
  EXPECT_NE(::access("-", F_OK), 0) << "no file named '-'";
  // edit: label, old -> new with unit and entry texts; the trace only on request.
  const auto edit = RunDdhost({"edit", "Param_AI_SignalType_0", "Thermocouple"});
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  // Changing the signal type prints the label, the name in brackets, and old → new values with
  // their entry texts.
  EXPECT_NE(edit.out.find("Signal type [Param_AI_SignalType_0]: 1 (Current) \u2192 4 (Thermocouple)\n"),
            std::string::npos)
      << edit.out;
  // An old value keeps the unit it had: the edit's actions changed the unit.
  EXPECT_NE(edit.out.find("[Param_AI_UpperBar_0]: 250.0 mbar \u2192 1820.0 \u00b0C\n"), std::string::npos)
      << edit.out;
  // Method trace lines appear only with `--trace`, and then on standard error.
  EXPECT_EQ(edit.out.find("ExecuteMethodBody"), std::string::npos);
  const auto traced = RunDdhost({"edit", "Param_AI_Tag_0", "T1", "--trace"});
  EXPECT_NE(traced.err.find("ExecuteMethodBody"), std::string::npos);
  // Every command answers --json, failures as {"error": ...}.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"read", "Param_AI_Unit_0", "--json"},
           {"write", "Param_AI_Unit_0", "bar", "--json"},
           {"edit", "Param_AI_Unit_0", "bar", "--json"},
           {"identify", "--json"},
           {"table", "read", "1", "--json"},
           {"menu", "online", "--json"},
           {"info", "--json"},
       }) {
    // Each command must succeed and print one parseable JSON document.
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 0) << Joined(args) << r.err;
    EXPECT_FALSE(Json::parse(r.out, nullptr, false).is_discarded()) << Joined(args);
  }
  // A refused write with `--json` still exits 1, and the error is a string in the document.
  const auto refused = RunDdhost({"write", "Param_ActAI1", "5", "--json"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(Json::parse(refused.out)["error"].is_string()) << refused.out;
}

}  // namespace
