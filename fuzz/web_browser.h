#pragma once
// The HTTP API of `ddhost web` fed whole requests, as a browser, a hostile
// page or anything else that reaches its port sends them over one
// connection: request lines, headers (the session token, Origin, Host) and
// bodies, answered without a socket by the server's own handling, with a
// fresh session each time. Whatever arrives:
// - every answer is an HTTP response carrying the page's headers, and every
//   refusal is JSON {"error": one line};
// - no request ends in the server's last resort (500: an exception nobody
//   expected);
// - the service code is never shown;
// - without the session's token nothing changes: not the device, not the
//   dataset being edited, not the audit trail.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/simulated_line.h"
#include "host/dataset.h"
#include "host/file_io.h"
#include "host/secrets.h"
#include "host/web_server.h"

namespace fuzz {

// The seeds carry this token and Host.
inline constexpr std::string_view kWebToken = "fuzzSessionToken-0123456789_abcdefghijklmnop";
inline constexpr std::uint16_t kWebPort = 8080;

// A folder of the run's own for the audit trail and the dataset.
inline const std::filesystem::path& WebFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/ddhost-fuzz-XXXXXX");
    Check(::mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// An upload of a factory-fresh simulated Quendal, the dataset edited offline.
inline const std::string& FactoryDataset() {
  static const std::string text = [] {
    SimulatedLine line;
    return host::UploadDataset(*line.jobs).dump(2) + "\n";
  }();
  return text;
}

// The page's files: a small stand-in for the page built into ddhost.
inline std::optional<host::WebFile> PageFile(std::string_view path) {
  if (path == "/" || path == "/index.html") {
    return host::WebFile{"text/html; charset=utf-8", "<!doctype html><script src=\"/assets/page-1a2b.js\"></script>"};
  }
  if (path == "/assets/page-1a2b.js") return host::WebFile{"text/javascript", "void 0;", true};
  return std::nullopt;
}

// The service code's value nowhere in a document the page gets.
inline void CheckNoSecret(const host::Json& doc) {
  if (doc.is_array()) {
    for (const auto& e : doc) CheckNoSecret(e);
    return;
  }
  if (!doc.is_object()) return;
  for (const auto& [key, value] : doc.items()) {
    Check(!host::IsSecretVariable(key));
    CheckNoSecret(value);
  }
  for (const char* naming : {"name", "parameter"}) {
    if (!doc.contains(naming) || !doc[naming].is_string() || !host::IsSecretVariable(doc[naming].get<std::string>())) {
      continue;
    }
    for (const char* shown : {"value", "old", "new", "device", "dataset"}) Check(!doc.contains(shown) || doc[shown].is_null());
    for (const char* shown : {"display", "old_display", "new_display"}) {
      Check(!doc.contains(shown) || doc[shown] == "");
    }
  }
}

inline std::string_view HeaderValue(std::string_view head, std::string_view name) {
  const std::string key = "\r\n" + std::string(name) + ": ";
  const auto at = head.find(key);
  if (at == std::string_view::npos) return {};
  const auto value = head.substr(at + key.size());
  return value.substr(0, value.find("\r\n"));
}

// The answers, one after another. An event stream is the last one.
inline void CheckAnswers(std::string_view out) {
  while (!out.empty()) {
    Check(out.starts_with("HTTP/1.1 ") && out.size() >= 12);
    const auto end_of_head = out.find("\r\n\r\n");
    Check(end_of_head != std::string_view::npos);
    const std::string_view head = out.substr(0, end_of_head + 2);
    out.remove_prefix(end_of_head + 4);
    const int status = std::stoi(std::string(head.substr(9, 3)));
    if (status < 200) continue;  // "100 Continue", before the answer itself
    Check(status != 500);
    Check(HeaderValue(head, "X-Content-Type-Options") == "nosniff");
    Check(HeaderValue(head, "Content-Security-Policy").starts_with("default-src 'none'"));
    if (HeaderValue(head, "Transfer-Encoding") == "chunked") return;
    const std::string_view length = HeaderValue(head, "Content-Length");
    const std::size_t size = length.empty() ? 0 : std::stoul(std::string(length));
    // An answer to HEAD: the length of what GET would send, and no body.
    if (size > 0 && (out.empty() || out.starts_with("HTTP/1.1 "))) continue;
    Check(out.size() >= size);
    const std::string_view body = out.substr(0, size);
    out.remove_prefix(size);
    if (HeaderValue(head, "Content-Type") != "application/json") continue;
    const host::Json doc = host::Json::parse(body, nullptr, false);
    Check(!doc.is_discarded());
    CheckNoSecret(doc);
    if (status < 400) continue;
    Check(doc.is_object() && doc.contains("error") && doc["error"].is_string());
    const std::string error = doc["error"].get<std::string>();
    Check(!error.empty() && error.find('\n') == std::string::npos);
  }
}

// One `ddhost web` session for the whole run (opening one reads the whole
// device or dataset, too slow to do for every input): online with a
// simulated Quendal behind it, or offline editing a dataset.
struct WebPage {
  SimulatedLine line;
  std::filesystem::path audit = WebFolder() / "audit.log";
  std::filesystem::path dataset = WebFolder() / "dataset.json";
  std::unique_ptr<host::WebSession> session;

  explicit WebPage(bool online) : line(online) {
    host::WebSessionOptions options;
    options.audit_log = audit.string();
    if (online) {
      options.device_clock = line.clock.get();
    } else {
      host::WriteFileWhole(dataset.string(), FactoryDataset());
      options.dataset_path = dataset.string();
    }
    session = std::make_unique<host::WebSession>(*line.jobs, options);
  }
};

// Answers the input as one connection's requests.
inline void AnswerAsWebPage(const std::uint8_t* data, std::size_t size, bool online) {
  static WebPage* page = new WebPage(online);  // lives for the whole run
  const std::string_view requests(reinterpret_cast<const char*>(data), size);
  const bool with_token = requests.find("Bearer " + std::string(kWebToken)) != std::string_view::npos;
  std::filesystem::remove(page->audit);
  const auto device_before = Settings(*page->line.quendal);
  const std::string dataset_before = online ? "" : host::ReadFileWhole(page->dataset.string());

  host::WebServerSettings settings;
  settings.port = kWebPort;
  settings.token = std::string(kWebToken);
  CheckAnswers(host::AnswerRequests(*page->session, settings, PageFile, requests));

  if (!with_token) {
    Check(!std::filesystem::exists(page->audit));
    Check(Settings(*page->line.quendal) == device_before);
    if (!online) Check(host::ReadFileWhole(page->dataset.string()) == dataset_before);
  }
}

}  // namespace fuzz
