// ddhost web refuses what the page's session does not allow, whoever asks:
// no token or another token for a change, another site's page (Origin,
// Sec-Fetch-Site), a name that is not this machine's address (DNS
// rebinding); and nothing reaches the device then.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/web/web_server.h"

namespace {

using namespace web_testing;

// Each server gets its own folder, since one simulated device file serves one run at a time.
// Tokens must be at least 32 characters and differ between runs.
TEST(WebSession, PrintsTheAddressWithAUrlSafeTokenOfItsOwn) {
  // Each its own simulated device: one sim:FILE is had by one run at a time.
  Folder folder_a, folder_b;
  WebServer a(folder_a), b(folder_b);
  ASSERT_GT(a.port, 0) << a.err();
  ASSERT_GT(b.port, 0) << b.err();
  EXPECT_GE(a.token.size(), 32u);
  EXPECT_NE(a.token, b.token);
  // err() is checked after Stop, so it covers the whole run.
  EXPECT_EQ(a.Stop(), 0);
  EXPECT_EQ(a.err().find(a.token), std::string::npos) << "the token is printed once, on standard output";
}

// The page is served with a restrictive policy and is never cached. The script it names is cached
// as immutable. Anything else, including paths outside the built files, gets 404 with a JSON
// error.
TEST(WebSession, ServesThePageWithItsPolicyAndNothingElse) {
  Folder folder;
  WebServer server(folder);
  ASSERT_GT(server.port, 0) << server.err();
  const Reply page = server.Get("/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.Header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  EXPECT_EQ(page.Header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(page.Header("Cache-Control"), "no-store");
  std::smatch script;
  ASSERT_TRUE(std::regex_search(page.raw, script, std::regex(R"re(src="(/assets/[^"]+\.js)")re"))) << page.raw;
  const Reply asset = server.Get(script[1]);
  EXPECT_EQ(asset.status, 200);
  EXPECT_NE(asset.Header("Cache-Control").find("immutable"), std::string::npos);
  for (const std::string path : {"/etc/passwd", "/assets/../index.html", "/api/nothing", "/index.htm"}) {
    const Reply r = server.Get(path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_TRUE(r.body.contains("error")) << path;
  }
}

// Changes need the token as "Bearer <token>" in Authorization. The same token in the query is
// refused for an edit, though the event stream takes it there. Wrong origins, a Host that is not
// this server's address and port, and cross-site fetches give 403, even for reads. An unknown
// method on a known path gives 404.
TEST(WebSession, RefusesRequestsTheSessionDoesNotAllowAndChangesNothing) {
  Folder folder;
  WebServer server(folder);
  ASSERT_GT(server.port, 0) << server.err();
  const std::string here = "127.0.0.1:" + std::to_string(server.port);
  const std::string edit = Json{{"name", "Param_DispContrast"}, {"value", 6}}.dump();
  struct Case {
    const char* what;
    std::string method, path;
    httplib::Headers headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"no token", "POST", "/api/edit", {}, 401},
      {"another token", "POST", "/api/edit", {{"Authorization", "Bearer " + std::string(43, 'A')}}, 401},
      {"the token without Bearer", "POST", "/api/edit", {{"Authorization", server.token}}, 401},
      {"the token in the address only", "POST", "/api/edit?token=" + server.token, {}, 401},
      {"another site's page", "POST", "/api/edit",
       {{"Authorization", "Bearer " + server.token}, {"Origin", "http://evil.example"}}, 403},
      {"another port's page", "POST", "/api/edit",
       {{"Authorization", "Bearer " + server.token}, {"Origin", "http://127.0.0.1:1"}}, 403},
      {"a page without origin", "POST", "/api/edit",
       {{"Authorization", "Bearer " + server.token}, {"Origin", "null"}}, 403},
      {"a name pointed at this machine", "POST", "/api/edit",
       {{"Authorization", "Bearer " + server.token}, {"Host", "evil.example:" + std::to_string(server.port)}}, 403},
      {"a name pointed at this machine, reading", "GET", "/api/identity",
       {{"Host", "evil.example:" + std::to_string(server.port)}}, 403},
      {"another port", "GET", "/api/identity", {{"Host", "127.0.0.1:1"}}, 403},
      {"a cross-site fetch", "GET", "/api/value/Param_DispContrast", {{"Sec-Fetch-Site", "cross-site"}}, 403},
      {"events without token", "GET", "/api/events", {}, 401},
      {"events with another token", "GET", "/api/events?token=x" + server.token, {}, 401},
      {"another method", "DELETE", "/api/edit", {{"Authorization", "Bearer " + server.token}}, 404},
  };
  // Every refusal carries a non-empty error, and no reply may echo the token.
  for (const auto& c : cases) {
    const Reply r = server.Ask(c.method, c.path, edit, c.headers);
    EXPECT_EQ(r.status, c.status) << c.what;
    ASSERT_TRUE(r.body.is_object() && r.body.contains("error")) << c.what << ": " << r.raw;
    EXPECT_FALSE(r.body["error"].get<std::string>().empty()) << c.what;
    EXPECT_EQ(r.raw.find(server.token), std::string::npos) << c.what;
  }
  // The same request from the page itself goes through, by either name of loopback.
  EXPECT_EQ(server.Get("/api/identity", {{"Host", "localhost:" + std::to_string(server.port)}}).status, 200);
  // server.Page builds a request as the page itself would send it, here with an Origin of this
  // server's own address. The edit then goes through.
  EXPECT_EQ(server.Ask("POST", "/api/edit", Json{{"name", "Param_DispBrightness"}, {"value", 2}}.dump(),
                       server.Page({{"Origin", "http://" + here}}))
                .status,
            200);
  // Contrast keeps its factory 3 because every request for 6 was refused. Brightness shows the one
  // accepted edit reached the device.
  ASSERT_EQ(server.Stop(), 0);
  EXPECT_EQ(ReadDevice(server.state(), "Param_DispContrast"), "3") << "the factory setting, untouched";
  EXPECT_EQ(ReadDevice(server.state(), "Param_DispBrightness"), "2");
}

TEST(WebSession, ListensOnLoopbackUnlessToldAndWarnsWhenTold) {
  Folder folder;
  {
    // The first server lives only in this block, so it has stopped before the second uses the same
    // folder.
    WebServer server(folder);
    ASSERT_GT(server.port, 0);
    EXPECT_EQ(server.err().find("warning"), std::string::npos);
  }
  WebServer open(folder, {"--listen", "0.0.0.0:0"});
  ASSERT_GT(open.port, 0) << open.err();
  EXPECT_NE(open.err().find("warning: listening on 0.0.0.0"), std::string::npos) << open.err();
  EXPECT_EQ(open.Get("/api/identity").status, 200);
}

TEST(WebSession, BadListenAddressesAreBadUsageAndATakenPortAFailure) {
  // Each of these forms is bad usage, exit code 2: no port, an empty port, a port above 65535, and
  // a port that is not a number.
  for (const std::string listen : {"8080", "127.0.0.1:", "127.0.0.1:99999", "127.0.0.1:80a"}) {
    const auto r = testing_support::RunDdhost({"web", "--listen", listen});
    EXPECT_EQ(r.exit_code, 2) << listen << ": " << r.err;
  }
  Folder folder;
  WebServer first(folder);
  ASSERT_GT(first.port, 0);
  // The port is held by the first server, so this run fails with exit code 1, says so, and never
  // prints a token.
  const auto r = testing_support::RunDdhost({"web", "--listen", "127.0.0.1:" + std::to_string(first.port)});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot listen on 127.0.0.1:" + std::to_string(first.port)), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("token="), std::string::npos);
}

// ddhost hands `web` over to ddhost-web beside it (every other command runs
// without the HTTP server's libraries); without that program it says what
// is missing and fails, serving nothing.
TEST(WebSession, WithoutItsWebProgramDdhostSaysWhatIsMissing) {
  // ddhost is copied alone into a new bin folder, so no ddhost-web sits beside it. The error must
  // name the exact path it looked for.
  Folder folder;
  const std::filesystem::path copy = folder.path / "bin" / "ddhost";
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(DDHOST_PATH, copy);
  const auto r = testing_support::RunProgram(copy.string(), {"web", "--listen", "127.0.0.1:0"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("cannot start the web page's program " + (copy.parent_path() / "ddhost-web").string()),
            std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// A browser that opens the event stream and never reads it holds no one else up.
TEST(WebSession, AStalledEventReaderDoesNotHoldUpOthers) {
  // Four raw sockets each open the event stream and never read from it. Ten reads and ten edits
  // (values 0 to 6 from i % 7) must still succeed meanwhile.
  Folder folder;
  WebServer server(folder);
  ASSERT_GT(server.port, 0);
  std::vector<int> stalled;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(server.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string request = "GET /api/events?token=" + server.token + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(server.port) + "\r\n\r\n";
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    stalled.push_back(fd);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(server.Get("/api/value/Param_DispContrast").status, 200);
    EXPECT_EQ(server.Post("/api/edit", Json{{"name", "Param_DispContrast"}, {"value", i % 7}}).status, 200);
  }
  // The stalled sockets are closed before Stop, which must still end with 0.
  for (int fd : stalled) ::close(fd);
  EXPECT_EQ(server.Stop(), 0);
}

// The code that unlocks the service settings goes out nowhere: not in the
// tree, not as a value, not in an upload, not in the audit trail.
TEST(WebSession, TheServiceCodeIsNeverSentOrRecorded) {
  // The site setting makes 4711 the unlocking code. The test then searches every output for that
  // text: the edit reply, value reads, the tree, the audit trail, the upload, stderr and the audit
  // file.
  Folder folder;
  WebServer server(folder, {}, {{"QUENDAL_SERVICE_CODE", "4711"}});
  ASSERT_GT(server.port, 0) << server.err();
  const Reply edit = server.Post("/api/edit", Json{{"name", "Param_SERVICECODE"}, {"value", 4711}});
  ASSERT_EQ(edit.status, 200) << edit.raw;
  EXPECT_EQ(edit.raw.find("4711"), std::string::npos) << edit.raw;
  EXPECT_EQ(server.Get("/api/value/Param_SERVICECODE").status, 403);
  for (const std::string path : {"/api/menu/online", "/api/audit"}) {
    const Reply r = server.Get(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.raw.find("4711"), std::string::npos) << path;
  }
  const Reply upload = server.Post("/api/upload");
  EXPECT_EQ(upload.status, 200);
  EXPECT_FALSE(upload.body["values"].contains("Param_SERVICECODE"));
  ASSERT_EQ(server.Stop(), 0);
  EXPECT_EQ(server.err().find("4711"), std::string::npos);
  std::ifstream log(server.audit());
  const std::string trail((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(trail.find("4711"), std::string::npos) << trail;
  // `read` shows the code hidden too: the device's own state says what it holds.
  std::ifstream state_file(server.state());
  // With exceptions turned off, a parse failure gives a discarded value rather than throwing, so
  // is_object reports a damaged file as a plain failure.
  const Json state = Json::parse(state_file, nullptr, false);
  ASSERT_TRUE(state.is_object()) << "the device's state file is damaged";
  // Dumped as the number 4711, this proves the code was stored in the device even though no output
  // showed it.
  EXPECT_EQ(state["parameters"]["Param_SERVICECODE"].dump(), "4711") << "the code did go into the device";
}

}  // namespace
