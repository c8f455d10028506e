#pragma once
// A `ddhost web` running beside a test, as a user starts it: the simulated
// Quendal keeping its state in a file (read back with `ddhost read` once the
// server has stopped), the audit trail in the test's own folder, and an
// HTTP client that asks it the way the page does.
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/fixture.h"
#include "tests/support/process.h"

namespace web_testing {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Reply {
  int status = 0;  // 0: no answer at all
  Json body;
  httplib::Headers headers;
  std::string raw;
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/ddhost_webXXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

class WebServer {
 public:
  // extra: arguments after "web" (a dataset, --listen ...).
  explicit WebServer(const Folder& folder, std::vector<std::string> extra = {},
                     testing_support::EnvChanges env = {}) : folder_(folder) {
    std::vector<std::string> args = {"--device", "sim:" + state(), "web", "--interval", "0.2"};
    if (std::find(extra.begin(), extra.end(), "--listen") == extra.end()) extra.insert(extra.begin(), {"--listen", "127.0.0.1:0"});
    args.insert(args.end(), extra.begin(), extra.end());
    env.emplace_back("DDHOST_AUDIT_LOG", audit());
    process_ = std::make_unique<testing_support::DdhostProcess>(args, testing_support::ProcessOptions{.env = env});
    if (!process_->WaitForOutput("\n", std::chrono::seconds(30))) return;
    static const std::regex kAddress(R"(^http://127\.0\.0\.1:(\d+)/\?token=([A-Za-z0-9_-]+)\n)");
    std::smatch m;
    const std::string out = process_->out();
    if (!std::regex_search(out, m, kAddress)) return;
    address = m[0].str();
    address.pop_back();
    port = std::stoi(m[1]);
    token = m[2];
  }
  ~WebServer() { Stop(); }

  std::string state() const { return (folder_.path / "quendal.json").string(); }
  std::string audit() const { return (folder_.path / "audit.jsonl").string(); }

  // Stops it as Ctrl-C does; its exit status.
  int Stop() {
    if (!process_) return stopped_;
    process_->Signal(SIGINT);
    stopped_ = process_->Wait(std::chrono::seconds(20));
    err_ = process_->err();
    process_.reset();
    return stopped_;
  }
  std::string err() { return process_ ? process_->err() : err_; }

  httplib::Headers Page(httplib::Headers extra = {}) const {
    extra.emplace("Authorization", "Bearer " + token);
    return extra;
  }

  Reply Ask(const std::string& method, const std::string& path, const std::string& body = "",
            httplib::Headers headers = {}) const {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(60);
    httplib::Result r = method == "GET"    ? client.Get(path.c_str(), headers)
                        : method == "POST" ? client.Post(path.c_str(), headers, body, "application/json")
                                           : client.Delete(path.c_str(), headers, body, "application/json");
    Reply reply;
    if (!r) return reply;
    reply.status = r->status;
    reply.headers = r->headers;
    reply.raw = r->body;
    if (r->get_header_value("Content-Type").starts_with("application/json")) {
      reply.body = Json::parse(r->body, nullptr, false);
    }
    return reply;
  }
  Reply Get(const std::string& path, httplib::Headers headers = {}) const { return Ask("GET", path, "", std::move(headers)); }
  // A POST as the page sends it, with the session token.
  Reply Post(const std::string& path, const std::string& body = "") const { return Ask("POST", path, body, Page()); }
  Reply Post(const std::string& path, const Json& body) const { return Post(path, body.dump()); }

  std::string address;
  int port = 0;
  std::string token;

 private:
  const Folder& folder_;
  std::unique_ptr<testing_support::DdhostProcess> process_;
  int stopped_ = -1;
  std::string err_;
};

// What the simulated device holds, read with ddhost itself after the server stopped.
inline std::string ReadDevice(const std::string& state, const std::string& name) {
  const auto r = testing_support::RunDdhost({"--device", "sim:" + state, "read", name, "--json"});
  if (r.exit_code != 0) return "read failed: " + r.err;
  return Json::parse(r.out)["value"].dump();
}

}  // namespace web_testing
