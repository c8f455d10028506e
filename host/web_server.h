#pragma once
// The HTTP side of `ddhost web`: the page's files, the JSON API over a
// WebSession, and the live values and job progress as server-sent events.
//
// Who may ask: the server answers only requests whose Host header names
// this machine by address (or as localhost) with its port, so a site that
// points its own name at this address (DNS rebinding) gets nothing; a
// request another site's page sends (its Origin, or Sec-Fetch-Site
// cross-site) is refused; every request that changes anything (POST)
// carries the session token as "Authorization: Bearer TOKEN", and the
// event stream as ?token=TOKEN. Nothing a request carries is logged.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/web_api.h"

namespace host {

// A file of the page, as the program carries it.
struct WebFile {
  std::string_view content_type;
  std::string_view bytes;
  bool immutable = false;  // a content-hashed name: may be cached for good
};
using WebFiles = std::function<std::optional<WebFile>(std::string_view path)>;

struct WebServerSettings {
  std::string address = "127.0.0.1";  // an address of this machine; 0.0.0.0 for every interface
  std::uint16_t port = 8080;          // 0: any free port
  std::string token;                  // the session token (NewSessionToken)
  double sample_interval = 1.0;       // seconds between live samples
  std::size_t max_streams = 16;       // event streams open at once
  int io_timeout_seconds = 5;         // each read from or write to a browser
};

// 32 random bytes from the system's cryptographic generator, URL-safe
// (letters, digits, '-' and '_'). Throws HostError when there is none.
std::string NewSessionToken();

// Whether the address reaches only this machine (127.0.0.0/8, ::1, localhost).
bool IsLoopbackAddress(const std::string& address);

// Whether a Host header names this server: "localhost" or an IP address
// literal, with `port`.
bool HostHeaderAllowed(std::string_view host, std::uint16_t port);

// Serves until `stop` becomes true; calls `ready` with the port once it
// listens. Throws HostError (the user's words) when it cannot listen.
void ServeWebPage(WebSession& session, const WebServerSettings& settings, const WebFiles& files,
                  const std::atomic<bool>& stop, const std::function<void(std::uint16_t port)>& ready);

// What the server answers to `requests`, the bytes a browser sends over one
// connection (one request after another, as many as a connection carries),
// without a socket: the same checks and answers as ServeWebPage. An event
// stream sends what it has, then its keep-alive comments until the browser
// goes away after a bounded number of writes.
std::string AnswerRequests(WebSession& session, const WebServerSettings& settings, const WebFiles& files,
                           std::string_view requests);

}  // namespace host
