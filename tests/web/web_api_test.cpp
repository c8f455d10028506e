// The JSON API of ddhost web, endpoint by endpoint, against the simulated
// Quendal: what the page gets, what it may change, and the clear refusal
// (with the device left as it was) for anything it sends wrong.
#include <fstream>
#include <thread>

#include "tests/web/web_server.h"

namespace {

using namespace web_testing;

// Each test gets a fresh folder and a server started on it. server_ is built from folder_, so
// folder_ must stay declared first, because members are initialized in declaration order.
class WebApi : public testing::Test {
 protected:
  // Every test needs a listening port. When the port is not positive, the assertion stops the test
  // and prints what err() returns.
  void SetUp() override { ASSERT_GT(server_.port, 0) << server_.err(); }
  Folder folder_;
  WebServer server_{folder_};
};

// Searches a menu tree depth first for an item by name: first the node itself, then its "entries"
// in order. It returns the first match, or nullptr if none is found. A node without "name"
// compares as the empty text. The pointer points into the given Json, so it is only good while
// that document, usually a Reply's body, lives.
const Json* Find(const Json& node, const std::string& name) {
  if (node.value("name", "") == name) return &node;
  if (node.contains("entries")) {
    for (const auto& e : node["entries"]) {
      if (const Json* f = Find(e, name)) return f;
    }
  }
  return nullptr;
}

// Returns the first entry in a "changes" array whose name matches, or nullptr. Like Find, it
// points into the array it was given.
const Json* Change(const Json& changes, const std::string& name) {
  for (const auto& c : changes) {
    if (c["name"] == name) return &c;
  }
  return nullptr;
}

// The fixture starts the server without a dataset file, so the session is online and "dataset" is
// null. WebOffline below shows the other case.
TEST_F(WebApi, IdentityNamesTheModuleAndTheConnectedDevice) {
  const Reply r = server_.Get("/api/identity");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["module"]["device_name"], "Display / Quendal / Tolvar / FW 1.03.zz");
  EXPECT_EQ(r.body["module"]["manufacturer"], "Velmora");
  const auto langs = r.body["module"]["languages"];
  EXPECT_NE(std::find(langs.begin(), langs.end(), "en"), langs.end());
  EXPECT_NE(std::find(langs.begin(), langs.end(), "de"), langs.end());
  EXPECT_EQ(r.body["device"]["manufacturer_id"], 243);
  EXPECT_EQ(r.body["device"]["device_type_id"], 169);
  EXPECT_EQ(r.body["device"]["device_type"], "Quendal");
  EXPECT_TRUE(r.body["device"]["device_id"].is_number_integer());
  EXPECT_TRUE(r.body["device"]["tag"].is_string());
  EXPECT_EQ(r.body["connection"], "online");
  EXPECT_TRUE(r.body["dataset"].is_null());
}

// Only "device" and "manufacturer" exist as icons. Any other name gives 404, as the last check
// shows.
TEST_F(WebApi, IconsArePngPictures) {
  for (const std::string which : {"device", "manufacturer"}) {
    const Reply r = server_.Get("/api/icon/" + which + ".png");
    ASSERT_EQ(r.status, 200) << which;
    EXPECT_EQ(r.Header("Content-Type"), "image/png");
    // A PNG needs at least 33 bytes: the 8-byte signature plus the first chunk, which is 4 bytes
    // of length, 4 of type, 13 of IHDR data and 4 of CRC. So bytes 12 to 15 are the first chunk's
    // type.
    ASSERT_GT(r.raw.size(), 33u);
    EXPECT_EQ(r.raw.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(r.raw.substr(12, 4), "IHDR");
  }
  EXPECT_EQ(server_.Get("/api/icon/other.png").status, 404);
}

// The lang query picks the language of both labels ("text") and enumeration texts ("display"). An
// unknown language code is refused with 400 rather than falling back.
TEST_F(WebApi, MenuTreesCarryValuesTypesAndValidityInTheLanguageAsked) {
  const Reply en = server_.Get("/api/menu/online?lang=en");
  ASSERT_EQ(en.status, 200);
  const Json* type = Find(en.body, "Param_AI_SignalType_0");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ((*type)["text"], "Signal type");
  EXPECT_EQ((*type)["value"], 1);
  EXPECT_EQ((*type)["display"], "Current");
  EXPECT_EQ((*type)["type"]["kind"], "enumeration");
  EXPECT_EQ((*type)["read_only"], false);
  EXPECT_EQ((*type)["valid"], true);
  EXPECT_GE((*type)["type"]["entries"].size(), 3u);
  const Json* lower = Find(en.body, "Param_AI_LowerRange_0");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ((*lower)["type"]["kind"], "float");
  EXPECT_EQ((*lower)["type"]["min"], -99999);
  EXPECT_EQ((*lower)["type"]["max"], 99999);
  EXPECT_EQ((*lower)["unit"], "mbar");
  const Json* hours = Find(en.body, "Param_Op_Hour");
  ASSERT_NE(hours, nullptr);
  EXPECT_EQ((*hours)["read_only"], true);
  const Json* tag = Find(en.body, "Param_AI_Tag_0");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ((*tag)["type"]["length"], 12);
  // Invalid under the present values, and said so.
  const Json* junction = Find(en.body, "Param_AI_RefJunction_0");
  ASSERT_NE(junction, nullptr);
  EXPECT_EQ((*junction)["valid"], false);

  const Reply de = server_.Get("/api/menu/online?lang=de");
  ASSERT_EQ(de.status, 200);
  // The German lookups use the same names found in the English tree, so the items are expected to
  // exist in every language.
  EXPECT_EQ((*Find(de.body, "Param_AI_SignalType_0"))["display"], "Strom");
  EXPECT_EQ((*Find(de.body, "Menu_10_On"))["text"], "Anzeige");

  // Every menu kind answers with a root of kind "menu". Only the trend menu is checked for the
  // live input that the events test samples.
  for (const std::string which : {"offline", "observe", "trend"}) {
    const Reply r = server_.Get("/api/menu/" + which);
    EXPECT_EQ(r.status, 200) << which;
    EXPECT_EQ(r.body["kind"], "menu") << which;
  }
  EXPECT_NE(Find(server_.Get("/api/menu/trend").body, "Param_ActAI1"), nullptr);
  EXPECT_EQ(server_.Get("/api/menu/other").status, 404);
  EXPECT_EQ(server_.Get("/api/menu/online?lang=xx").status, 400);
}

// The value is sent as the entry's display text and matched to raw value 4. The reply lists every
// variable the edit's actions changed, not only the one edited. Each change carries the value as
// it read before and after the edit.
TEST_F(WebApi, AnEditRunsTheActionsShowsWhatChangedAndReachesTheDevice) {
  const Reply r = server_.Post("/api/edit", Json{{"name", "Param_AI_SignalType_0"}, {"value", "Thermocouple"}});
  ASSERT_EQ(r.status, 200) << r.raw;
  const Json* type = Change(r.body["changes"], "Param_AI_SignalType_0");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ((*type)["old"], 1);
  EXPECT_EQ((*type)["new"], 4);
  EXPECT_EQ((*type)["old_display"], "Current");
  EXPECT_EQ((*type)["new_display"], "Thermocouple");
  const Json* range = Change(r.body["changes"], "Param_AI_SignalRange_0");
  ASSERT_NE(range, nullptr) << r.raw;
  EXPECT_EQ((*range)["old_display"], "4-20 mA") << "as it read before the change";
  EXPECT_EQ((*range)["new_display"], "Typ B");
  const Json* bar = Change(r.body["changes"], "Param_AI_UpperBar_0");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ((*bar)["unit"], "°C");

  // 29 is the raw value behind "Typ B" in the change list above.
  EXPECT_EQ(server_.Get("/api/value/Param_AI_SignalRange_0").body["value"], 29);
  const Reply tree = server_.Get("/api/menu/online");
  EXPECT_EQ((*Find(tree.body, "Param_AI_Unit_0"))["valid"], false) << "recomputed under the new values";
  const Reply audit = server_.Get("/api/audit");
  ASSERT_EQ(audit.status, 200);
  // A single audit record must carry all four facts, the parameter, old 1, new 4 and job "edit",
  // for the edit to count as recorded.
  bool recorded = false;
  for (const auto& rec : audit.body["records"]) {
    if (rec["parameter"] == "Param_AI_SignalType_0" && rec["old"] == 1 && rec["new"] == 4 && rec["job"] == "edit") recorded = true;
  }
  EXPECT_TRUE(recorded) << audit.raw;
  // The device's state is only read after Stop returns 0, so the check sees what the server left
  // in the state file.
  ASSERT_EQ(server_.Stop(), 0);
  EXPECT_EQ(ReadDevice(server_.state(), "Param_AI_SignalType_0"), "4");
  EXPECT_EQ(ReadDevice(server_.state(), "Param_AI_SignalRange_0"), "29");
}

// Reading the device's configuration runs the post-read actions, which
// write the outputs' ranges and the relays' settings back: in the trail too.
TEST_F(WebApi, TheWritesOfAnUploadAreInTheAuditTrail) {
  // Collects the names of parameters that audit records attribute to an "upload" job. Because the
  // result is a set, a parameter written by several uploads counts once.
  const auto uploads = [&] {
    std::set<std::string> names;
    const Reply audit = server_.Get("/api/audit");
    for (const auto& rec : audit.body["records"]) {
      if (rec["job"] == "upload") names.insert(rec["parameter"].get<std::string>());
    }
    return names;
  };
  // The server already read the configuration once when the page started, so upload records exist
  // before this test posts anything.
  const auto at_start = uploads();
  EXPECT_TRUE(at_start.count("Param_AO_LowerRange_0") && at_start.count("Param_Relay_Hysteresis_1"))
      << "the page read the configuration when it started";
  ASSERT_EQ(server_.Post("/api/upload").status, 200);
  // After a second upload the set still holds 12 names. Repeated writes of the same parameters do
  // not grow it, so 12 is the number of distinct parameters an upload writes back.
  EXPECT_EQ(uploads().size(), 12u) << "each output's range, each relay's function, set points and hysteresis";
}

TEST_F(WebApi, BadRequestsAreRefusedInWordsAndChangeNothing) {
  // A table must have exactly 32 points. short_table has 31 and is refused as malformed with 400.
  // In falling, x drops from 10 to 5 between the first two points; the shape is right, so it is
  // refused with 422. other_device names device_type 1 instead of 169.
  std::vector<Json> points(32, Json{{"x", 0}, {"y", 0}});
  Json falling = {{"points", points}};
  falling["points"][0] = {{"x", 10}, {"y", 0}};
  falling["points"][1] = {{"x", 5}, {"y", 1}};
  Json short_table = {{"points", std::vector<Json>(31, Json{{"x", 0}, {"y", 0}})}};
  Json other_device = {{"device", {{"manufacturer_id", 243}, {"device_type", 1}}}, {"values", {{"Param_DispContrast", 6}}}};
  struct Case {
    std::string path, body;
    int status;
    std::string says;
  };
  // The statuses mean: 400 for a body that is malformed, incomplete or has duplicate keys; 404 for
  // an unknown name, table or method; 409 when a diff's dataset belongs to another device type;
  // 413 for a body over the limit; 422 for well-formed input the device's rules refuse. The same
  // other_device body gets 422 from download but 409 from diff. "says" is a piece of text the
  // error must contain.
  const std::vector<Case> cases = {
      {"/api/edit", "{not json", 400, "not JSON"},
      {"/api/edit", R"({"value": 5})", 400, "name"},
      {"/api/edit", R"({"name": "Param_DispContrast"})", 400, "name"},
      {"/api/edit", R"({"name": "Param_DispContrast", "value": true})", 400, "number or a text"},
      {"/api/edit", R"({"name": "Param_DispContrast", "value": [6]})", 400, "number or a text"},
      {"/api/edit", R"({"name": "NoSuchThing", "value": 1})", 404, "NoSuchThing"},
      {"/api/edit", R"({"name": "Param_AI_LowerRange_0", "value": 120000})", 422, "outside the range"},
      {"/api/edit", R"({"name": "Param_AI_LowerRange_0", "value": "twelve"})", 422, "nothing was changed"},
      {"/api/edit", R"({"name": "Param_AI_SignalType_0", "value": "Sunshine"})", 422, "no entry"},
      {"/api/edit", R"({"name": "Param_AI_SignalType_0", "value": 77})", 422, "nothing was changed"},
      {"/api/edit", R"({"name": "Param_AI_Tag_0", "value": "MUCH-TOO-LONG-TAG"})", 422, "nothing was changed"},
      {"/api/edit", R"({"name": "Param_Op_Hour", "value": 5})", 422, "nothing was changed"},
      {"/api/table/1/write", short_table.dump(), 400, "32 points"},
      {"/api/table/1/write", falling.dump(), 422, "nothing was written"},
      {"/api/table/1/write", "[]", 400, "32 points"},
      {"/api/table/3/write", falling.dump(), 404, "1 and 2"},
      {"/api/download", "this is not JSON", 400, "not a dataset"},
      {"/api/download", R"({"values": {}})", 400, "not a dataset"},
      {"/api/download", other_device.dump(), 422, "nothing was written"},
      {"/api/diff", other_device.dump(), 409, "device_type"},
      {"/api/diff", R"({"device": {"manufacturer_id": 243, "device_type": 169}, "values": {"Nope": 1}})", 422, "Nope"},
      // Which device_type counts would be up to the reader.
      {"/api/diff", R"({"device": {"manufacturer_id": 243, "device_type": 1, "device_type": 169}, "values": {}})", 400,
       "\"device_type\" is given twice in \"device\""},
      {"/api/download", R"({"device": {"manufacturer_id": 243, "device_type": 169}, "values": {"Param_DispContrast": 1, "Param_DispContrast": 3}})",
       400, "ambiguous"},
      {"/api/method/NoSuchMethod", "", 404, "NoSuchMethod"},
      {"/api/upload?lang=xx", "", 400, "language"},
      {"/api/edit", std::string(2 << 20, ' '), 413, "too large"},
  };
  // Each refusal must still be a JSON object with a text "error". The body is cut to 80 characters
  // in messages because one case is 2 << 20, that is 2,097,152 spaces.
  for (const auto& c : cases) {
    const Reply r = server_.Post(c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 80) << ": " << r.raw;
    ASSERT_TRUE(r.body.is_object() && r.body["error"].is_string()) << c.path << ": " << r.raw.substr(0, 200);
    EXPECT_NE(r.body["error"].get<std::string>().find(c.says), std::string::npos)
        << c.path << " " << c.body.substr(0, 80) << ": " << r.body["error"];
  }
  EXPECT_EQ(server_.Get("/api/value/NoSuchThing").status, 404);
  // A read of table 1 after the refused writes still succeeds, and its first point is still (0,
  // 0).
  const Reply table = server_.Post("/api/table/1/read");
  ASSERT_EQ(table.status, 200);
  EXPECT_EQ(table.body["points"][0], (Json{{"x", 0.0}, {"y", 0.0}}));
  ASSERT_EQ(server_.Stop(), 0);
  // Each parameter the refused requests aimed at keeps its factory value in the device state.
  // Values are compared as text, so the float reads "0.0" and the tag keeps its JSON quotes.
  for (const auto& [name, factory] : std::vector<std::pair<std::string, std::string>>{
           {"Param_DispContrast", "3"}, {"Param_AI_LowerRange_0", "0.0"}, {"Param_AI_SignalType_0", "1"},
           {"Param_AI_Tag_0", "\"PI-101\""}}) {
    EXPECT_EQ(ReadDevice(server_.state(), name), factory) << name;
  }
}

// The upload's body is itself the dataset: device identity plus, for each value, its "raw" number.
// The same saved body is then posted to diff and to download.
TEST_F(WebApi, UploadDiffAndDownloadBringTheSavedValuesBack) {
  const Reply upload = server_.Post("/api/upload");
  ASSERT_EQ(upload.status, 200) << upload.raw;
  EXPECT_EQ(upload.body["device"]["device_type"], 169);
  const Json saved = upload.body;
  ASSERT_EQ(saved["values"]["Param_DispContrast"]["raw"], 3);
  ASSERT_EQ(server_.Post("/api/edit", Json{{"name", "Param_DispContrast"}, {"value", 6}}).status, 200);

  // After one edit, exactly one value differs. "device" is the device's current raw value and
  // "dataset" the saved one.
  const Reply diff = server_.Post("/api/diff", saved);
  ASSERT_EQ(diff.status, 200) << diff.raw;
  ASSERT_EQ(diff.body["differences"].size(), 1u) << diff.raw;
  const Json& d = diff.body["differences"][0];
  EXPECT_EQ(d["name"], "Param_DispContrast");
  EXPECT_EQ(d["device"], 6);
  EXPECT_EQ(d["dataset"], 3);
  EXPECT_TRUE(d["device_display"].is_string());
  EXPECT_EQ(server_.Get("/api/value/Param_DispContrast").body["value"], 6) << "a diff writes nothing";

  const Reply down = server_.Post("/api/download", saved);
  ASSERT_EQ(down.status, 200) << down.raw;
  // The download writes the whole dataset, more than ten values. Only values that actually
  // changed, such as contrast going from 6 to 3, appear in "changes".
  EXPECT_GT(down.body["written"].size(), 10u);
  const Json* contrast = Change(down.body["changes"], "Param_DispContrast");
  ASSERT_NE(contrast, nullptr) << down.raw;
  EXPECT_EQ((*contrast)["old"], 6);
  EXPECT_EQ((*contrast)["new"], 3);
  // Once the download has restored the saved values, a second diff finds nothing.
  EXPECT_EQ(server_.Post("/api/diff", saved).body["differences"].size(), 0u);
  ASSERT_EQ(server_.Stop(), 0);
  EXPECT_EQ(ReadDevice(server_.state(), "Param_DispContrast"), "3");
}

TEST_F(WebApi, ATableWrittenIsReadBackAndAMethodReportsWhatItDid) {
  // Param_Calc_Type_0 is set to 4 before the table is written. The events test does the same
  // before its table read.
  ASSERT_EQ(server_.Post("/api/edit", Json{{"name", "Param_Calc_Type_0"}, {"value", 4}}).status, 200);
  std::vector<Json> points(32, Json{{"x", 0}, {"y", 0}});
  points[0] = {{"x", 4}, {"y", 0}};
  points[1] = {{"x", 12}, {"y", 50}};
  points[2] = {{"x", 20}, {"y", 100}};
  const Reply write = server_.Post("/api/table/1/write", Json{{"points", points}});
  ASSERT_EQ(write.status, 200) << write.raw;
  EXPECT_EQ(write.body["ok"], true);
  const Reply read = server_.Post("/api/table/1/read");
  ASSERT_EQ(read.status, 200) << read.raw;
  // The read always returns all 32 points. The first four are compared, which includes the first
  // point left at zero. Comparing as double makes the integer 4 sent equal to whatever number type
  // comes back.
  ASSERT_EQ(read.body["points"].size(), 32u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read.body["points"][i]["x"].get<double>(), points[i]["x"].get<double>()) << i;
    EXPECT_EQ(read.body["points"][i]["y"].get<double>(), points[i]["y"].get<double>()) << i;
  }
  // A method reports ok, plus arrays of the messages it showed and the values it changed.
  const Reply method = server_.Post("/api/method/ReadTableFromDevice_00");
  ASSERT_EQ(method.status, 200) << method.raw;
  EXPECT_EQ(method.body["ok"], true) << method.raw;
  EXPECT_TRUE(method.body["messages"].is_array());
  EXPECT_TRUE(method.body["changes"].is_array());
}

// Server-sent events: the connection state first, then samples whose time
// rises, and the progress of a job while it runs.
TEST_F(WebApi, EventsCarryTheConnectionLiveSamplesAndProgress) {
  std::string stream;
  std::mutex m;
  std::atomic<bool> enough{false};
  // The content receiver's return value decides whether to keep reading. Once enough is set, the
  // next chunk ends the request. The 20-second read timeout bounds the wait if no chunk arrives.
  // The mutex guards stream between this thread and count.
  std::thread reader([&] {
    httplib::Client client("127.0.0.1", server_.port);
    client.set_read_timeout(20);
    client.Get(("/api/events?token=" + server_.token + "&lang=de").c_str(), [&](const char* data, size_t size) {
      std::lock_guard<std::mutex> lock(m);
      stream.append(data, size);
      return !enough;
    });
  });
  // Counts occurrences of what in the stream so far, stepping one character past each match.
  auto count = [&](const std::string& what) {
    std::lock_guard<std::mutex> lock(m);
    std::size_t n = 0;
    for (auto at = stream.find(what); at != std::string::npos; at = stream.find(what, at + 1)) ++n;
    return n;
  };
  // Waits at most 200 × 50 ms = 10 s for a first sample, so the edit and table read below happen
  // while the stream is open and their progress is captured.
  for (int i = 0; i < 200 && count("event: sample") < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(server_.Post("/api/edit", Json{{"name", "Param_Calc_Type_0"}, {"value", 4}}).status, 200);
  ASSERT_EQ(server_.Post("/api/table/1/read").status, 200);
  for (int i = 0; i < 200 && count("event: sample") < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  enough = true;
  reader.join();

  // The first "event: " in the stream must be the connection event saying online. Comparing the
  // two positions proves nothing came before it.
  ASSERT_EQ(stream.find("event: connection\ndata: {\"state\":\"online\"}"), stream.find("event: ")) << stream.substr(0, 300);
  std::vector<Json> samples, progress;
  std::istringstream lines(stream);
  std::string line, event;
  // Server-sent events: an "event:" line names the kind for the data lines that follow, and each
  // "data:" line is parsed as one JSON document under that name.
  while (std::getline(lines, line)) {
    if (line.starts_with("event: ")) event = line.substr(7);
    if (!line.starts_with("data: ")) continue;
    const Json data = Json::parse(line.substr(6));
    if (event == "sample") samples.push_back(data);
    if (event == "progress") progress.push_back(data);
  }
  ASSERT_GE(samples.size(), 3u);
  // Sample times must rise strictly from one sample to the next.
  for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i]["time"], samples[i - 1]["time"]);
  const Json& ai1 = samples.back()["values"]["Param_ActAI1"];
  EXPECT_TRUE(ai1["value"].is_number()) << ai1;
  // The German label comes from lang=de in the events address.
  EXPECT_EQ(ai1["label"], "Analogeingang 1");
  EXPECT_EQ(ai1["unit"], "mbar");
  EXPECT_NE(samples.front()["values"]["Param_ActAI1"]["value"], ai1["value"]) << "the device's clock moved on";
  ASSERT_FALSE(progress.empty()) << stream.substr(0, 2000);
  // The last progress event shows the job finished: done equals total.
  EXPECT_EQ(progress.back()["done"], progress.back()["total"]);
}

// Starting with a dataset file instead of a device makes the session offline. The file is written
// first by the `upload` command.
TEST(WebOffline, EditsTheDatasetFileAndOffersNoDeviceJob) {
  Folder folder;
  const std::string dataset = (folder.path / "quendal-PI-101.json").string();
  const auto up = testing_support::RunDdhost({"upload", "--out", dataset});
  ASSERT_EQ(up.exit_code, 0) << up.err;
  WebServer server(folder, {dataset});
  ASSERT_GT(server.port, 0) << server.err();
  const Reply id = server.Get("/api/identity");
  EXPECT_TRUE(id.body["device"].is_null());
  EXPECT_EQ(id.body["connection"], "offline");
  // Only the file's name is reported, not its folder.
  EXPECT_EQ(id.body["dataset"], "quendal-PI-101.json");
  // Anything that needs the device gives 409, and the error names the dataset file.
  EXPECT_EQ(server.Get("/api/menu/online").status, 409);
  EXPECT_EQ(server.Get("/api/menu/offline").status, 200);
  for (const std::string path : {"/api/upload", "/api/table/1/read", "/api/method/ReadTableFromDevice_00"}) {
    const Reply r = server.Post(path);
    EXPECT_EQ(r.status, 409) << path;
    EXPECT_NE(r.body["error"].get<std::string>().find("quendal-PI-101.json"), std::string::npos) << r.raw;
  }
  // Offline edits go into the dataset file itself, together with the value's label. The file is
  // read directly to prove it.
  const Reply edit = server.Post("/api/edit", Json{{"name", "Param_AI_Damping_0"}, {"value", 2.5}});
  ASSERT_EQ(edit.status, 200) << edit.raw;
  EXPECT_EQ(server.Get("/api/value/Param_AI_Damping_0").body["value"], 2.5);
  std::ifstream in(dataset);
  const Json saved = Json::parse(in);
  EXPECT_EQ(saved["values"]["Param_AI_Damping_0"]["raw"], 2.5);
  EXPECT_EQ(saved["values"]["Param_AI_Damping_0"]["label"], "Damping");
  EXPECT_EQ(saved["device"]["device_type"], 169);
  // A value the rules refuse is answered with 422 and leaves the file as it was, still 2.5.
  const Reply refused = server.Post("/api/edit", Json{{"name", "Param_AI_Damping_0"}, {"value", 5000}});
  EXPECT_EQ(refused.status, 422);
  std::ifstream again(dataset);
  EXPECT_EQ(Json::parse(again)["values"]["Param_AI_Damping_0"]["raw"], 2.5);
}

// The file holds truncated JSON. The run fails with exit code 1 and names the file, and no token
// appears on standard output, so no session was offered.
TEST(WebOffline, ADamagedDatasetIsAFailureInWords) {
  Folder folder;
  const std::string dataset = (folder.path / "broken.json").string();
  std::ofstream(dataset) << "{\"values\": ";
  const auto r = testing_support::RunDdhost({"web", "--listen", "127.0.0.1:0", dataset});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("broken.json"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("token="), std::string::npos);
}

}  // namespace
