/*
 * Serves the page and its JSON API over HTTP on top of one WebSession. Each request is first
 * admitted by its Host, Origin and Sec-Fetch-Site headers and, for any method but GET and HEAD, a
 * bearer token. It is then routed by path in Get or Post to one session call, whose JSON result or
 * refusal becomes the answer. Server owns an EventHub that carries job progress, connection state
 * and live samples to open event streams. Run binds the port, starts a sampler thread and a
 * stopper thread, and blocks in listen until `stop` is set. AnswerRequests runs the same
 * configuration over an in-memory connection instead of a socket.
 */
#include "host/web_server.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <httplib.h>

#include <condition_variable>
#include <regex>
#include <thread>

#include "host/event_hub.h"
#include "host/jobs.h"
#include "host/module_loader.h"

namespace host {
namespace {

// The page loads nothing from elsewhere and may not be framed.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// Bodies over 1 MiB are refused by the library with status 413, which the error handler below
// words for the user.
constexpr std::size_t kMaxBody = 1 << 20;
// An open event stream keeps one of these workers busy while its provider waits, so streams and
// ordinary requests share the 32.
constexpr std::size_t kWorkers = 32;
// A quiet event stream still sends a comment this often, so a closed browser is noticed.
constexpr std::chrono::seconds kKeepAlive{10};

// The JSON is compact, and invalid UTF-8 in a string is replaced rather than thrown, so a value
// with broken bytes still gets an answer.
void Answer(httplib::Response& res, int status, const Json& doc) {
  res.status = status;
  res.set_content(doc.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// Every refusal has the same shape: an object whose only member is the "error" text.
void Refuse(httplib::Response& res, int status, const std::string& text) { Answer(res, status, {{"error", text}}); }

// Compares in time that does not depend on where the texts differ.
bool SameSecret(const std::string& given, const std::string& token) {
  // The size test must come first because CRYPTO_memcmp compares a fixed length; an empty
  // configured token matches nothing, so every token check then fails.
  return given.size() == token.size() && !token.empty() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

bool IsIpLiteral(const std::string& text) {
  unsigned char buffer[16];
  // Only numeric IPv4 or IPv6 text parses; the buffer fits the larger IPv6 form and its contents
  // are discarded.
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// Every job's progress, to every open page.
class BroadcastProgress final : public ProgressObserver {
 public:
  explicit BroadcastProgress(EventHub& hub) : hub_(hub) {}
  void Progress(std::string_view job, std::string_view item, std::size_t done, std::size_t total) override {
    // No language is passed to Send, so every stream gets every progress event.
    hub_.Send("progress", Json{{"job", job}, {"item", item}, {"done", done}, {"total", total}}.dump());
  }

 private:
  EventHub& hub_;
};

class Server {
 public:
  // progress_ holds a reference to hub_, which is declared above it and so is built first.
  Server(WebSession& session, const WebServerSettings& settings, const WebFiles& files)
      : session_(session), settings_(settings), files_(files), hub_(settings.max_streams), progress_(hub_) {}

  // How long a quiet event stream waits before its comment.
  void SetKeepAlive(std::chrono::milliseconds every) { keep_alive_ = every; }

  // The pages, the API and who may ask, on `http` (whose socket is opened elsewhere).
  void Configure(httplib::Server& http) {
    http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Not the library's default of sharing the port (SO_REUSEPORT): a second
    // server on a taken port must fail, not quietly take half the requests.
    http.set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_payload_max_length(kMaxBody);
    http.set_read_timeout(settings_.io_timeout_seconds, 0);
    http.set_write_timeout(settings_.io_timeout_seconds, 0);
    http.set_keep_alive_timeout(settings_.io_timeout_seconds);
    // Admit writes its own refusal and returns false, which marks the request handled and stops
    // routing; true lets it reach Get or Post.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    http.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Content-Type-Options", "nosniff");
      res.set_header("Referrer-Policy", "no-referrer");
      res.set_header("Content-Security-Policy", kPagePolicy);
      // A Cache-Control already set by File is kept, so immutable files can be cached while API
      // answers are never stored.
      if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-store");
    });
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
      // A body already written by Refuse is left alone; only the library's own empty error answers
      // get a message here.
      if (!res.body.empty()) return;
      if (res.status == 413) return Refuse(res, 413, "The request is too large; nothing was changed.");
      if (res.status == 404) return Refuse(res, 404, "There is no " + req.method + " " + req.path + ".");
      Refuse(res, res.status, "The request could not be read (HTTP status " + std::to_string(res.status) +
                                  "); nothing was changed.");
    });
    // Guarded catches every std::exception, so only other exceptions arrive here.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Refuse(res, 500, "ddhost web could not answer this request; the device was left as it was.");
    });
    // One catch-all route per method; dispatch by path happens inside Get and Post.
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Guarded(req, res, [&] { Get(req, res); }); });
    http.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Guarded(req, res, [&] { Post(req, res); }); });
    // Admit checks the Host header against port_; when the configured port is 0, Run replaces it
    // with the port actually bound.
    port_ = settings_.port;
  }

  void Run(const std::atomic<bool>& stop, const std::function<void(std::uint16_t)>& ready) {
    httplib::Server http;
    Configure(http);
    // Port 0 lets the system choose a free port; a non-positive result means the bind failed.
    if (settings_.port == 0) {
      const int port = http.bind_to_any_port(settings_.address);
      if (port <= 0) throw HostError(CannotListen());
      port_ = static_cast<std::uint16_t>(port);
    } else if (!http.bind_to_port(settings_.address, settings_.port)) {
      throw HostError(CannotListen());
    }

    // Both threads capture locals by reference and are joined before Run returns, which keeps
    // `http` and `stop` alive while they use them.
    std::thread sampler([&] { Sample(stop); });
    std::thread stopper([&] {
      while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // The streams are closed before the listener stops, so providers waiting in Take can end
      // their responses.
      hub_.CloseAll();
      http.stop();
    });
    ready(port_);
    http.listen_after_bind();
    // listen can also return with `stop` unset; Run then still waits in stopper.join until the
    // caller sets it.
    hub_.CloseAll();
    stopper.join();
    sampler.join();
  }

 private:
  std::string CannotListen() const {
    // This reports the configured port, so a failed bind to any port reads ":0".
    return "cannot listen on " + settings_.address + ":" + std::to_string(settings_.port) +
           ": the port is taken or the address is not this machine's; choose another with --listen";
  }

  // Who may ask at all: see web_server.h.
  bool Admit(const httplib::Request& req, httplib::Response& res) {
    // Host must be localhost or an IP literal with exactly the bound port: for port 8080,
    // "localhost:8080" passes and "example.test:8080" does not.
    const std::string host = req.get_header_value("Host");
    if (!HostHeaderAllowed(host, port_)) {
      Refuse(res, 403, "This server answers only at the address ddhost web printed; open that address.");
      return false;
    }
    const std::string origin = req.get_header_value("Origin");
    if (req.has_header("Origin") && origin != "http://" + host) {
      Refuse(res, 403, "Requests from another site are refused.");
      return false;
    }
    // This also covers cross-site requests that carry no Origin header.
    if (req.get_header_value("Sec-Fetch-Site") == "cross-site") {
      Refuse(res, 403, "Requests from another site are refused.");
      return false;
    }
    // GET /api/events does not pass through here; Events checks the token from its query instead.
    if (req.method != "GET" && req.method != "HEAD") {
      const std::string auth = req.get_header_value("Authorization");
      const std::string bearer = "Bearer ";
      // The prefix test is case-sensitive, so "bearer abc" is refused.
      if (!auth.starts_with(bearer) || !SameSecret(auth.substr(bearer.size()), settings_.token)) {
        Refuse(res, 401, "This page has no valid session: open the address that ddhost web printed.");
        return false;
      }
    }
    return true;
  }

  template <class F>
  void Guarded(const httplib::Request& req, httplib::Response& res, F&& body) {
    try {
      body();
    } catch (const WebRefusal& e) {
      Refuse(res, e.status(), e.what());
    } catch (const JobFailure& e) {
      Refuse(res, 422, e.what());
    } catch (const std::exception&) {
      Refuse(res, 500, "ddhost web could not answer " + req.method + " " + req.path + "; see the terminal where it runs.");
    }
  }

  static std::string Lang(const httplib::Request& req) {
    const std::string lang = req.get_param_value("lang");
    return lang.empty() ? "en" : lang;
  }

  // Get checks the language only for menus, but Post checks it before routing, so a POST to an
  // unknown path with an unknown lang gets 400 rather than 404.
  void CheckLang(const std::string& lang) {
    const auto langs = session_.Languages();
    if (std::find(langs.begin(), langs.end(), lang) == langs.end()) {
      throw WebRefusal(400, "The module's texts are not in the language " + lang + ".");
    }
  }

  void Get(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    std::smatch m;
    if (path == "/api/events") return Events(req, res);
    // Any path outside /api/ is looked up among the static files.
    if (!path.starts_with("/api/")) return File(path, res);
    const std::string lang = Lang(req);
    if (path == "/api/identity") return Answer(res, 200, session_.Identity());
    if (path == "/api/audit") return Answer(res, 200, session_.Audit());
    // Only lowercase words match; the session decides whether the word names a menu.
    static const std::regex kMenu("/api/menu/([a-z]+)");
    if (std::regex_match(path, m, kMenu)) {
      CheckLang(lang);
      return Answer(res, 200, session_.Menu(m[1], lang));
    }
    static const std::regex kValue("/api/value/([A-Za-z0-9_]+)");
    if (std::regex_match(path, m, kValue)) return Answer(res, 200, session_.Value(m[1]));
    static const std::regex kIcon("/api/icon/(device|manufacturer)\\.png");
    if (std::regex_match(path, m, kIcon)) {
      res.set_content(session_.Icon(m[1]), "image/png");
      return;
    }
    throw WebRefusal(404, "There is no GET " + path + ".");
  }

  static Json Body(const httplib::Request& req) {
    if (req.body.empty()) return Json::object();
    // Parsing runs with exceptions off, so bad JSON returns a discarded value instead of throwing.
    Json doc = Json::parse(req.body, nullptr, false);
    if (doc.is_discarded()) throw WebRefusal(400, "The request is not JSON; nothing was changed.");
    return doc;
  }

  void Post(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    const std::string lang = Lang(req);
    CheckLang(lang);
    std::smatch m;
    if (path == "/api/edit") return Answer(res, 200, session_.Edit(Body(req), lang));
    if (path == "/api/upload") return Answer(res, 200, session_.Upload(progress_));
    // Diff and Download get the raw body text as the dataset, not parsed JSON.
    if (path == "/api/diff") return Answer(res, 200, session_.Diff(req.body, lang));
    if (path == "/api/download") return Answer(res, 200, session_.Download(req.body, lang, progress_));
    static const std::regex kMethod("/api/method/([A-Za-z0-9_]+)");
    if (std::regex_match(path, m, kMethod)) return Answer(res, 200, session_.RunMethod(m[1], lang, progress_));
    static const std::regex kTable("/api/table/([0-9]+)/(read|write)");
    if (std::regex_match(path, m, kTable)) {
      // Only one-digit numbers pass, so "/api/table/7/read" reads table 7 while
      // "/api/table/12/read" becomes table 0; a long digit run can never make stoi throw.
      const int table = m[1].length() == 1 ? std::stoi(m[1]) : 0;
      if (m[2] == "read") return Answer(res, 200, session_.TableRead(table, progress_));
      return Answer(res, 200, session_.TableWrite(table, Body(req), progress_));
    }
    throw WebRefusal(404, "There is no POST " + path + ".");
  }

  void File(const std::string& path, httplib::Response& res) {
    const auto file = files_(path);
    if (!file) throw WebRefusal(404, "There is no " + path + ".");
    res.set_content(std::string(file->bytes), std::string(file->content_type));
    // 31536000 seconds is 365 days.
    res.set_header("Cache-Control", file->immutable ? "public, max-age=31536000, immutable" : "no-store");
  }

  void Events(const httplib::Request& req, httplib::Response& res) {
    if (!SameSecret(req.get_param_value("token"), settings_.token)) {
      throw WebRefusal(401, "This page has no valid session: open the address that ddhost web printed.");
    }
    const std::string lang = Lang(req);
    CheckLang(lang);
    auto stream = hub_.Open(lang);
    // Open gives nothing once settings.max_streams streams are open.
    if (!stream) throw WebRefusal(503, "Too many pages are open on this ddhost web; close one and reload.");
    const std::string state = session_.online() ? (session_.lost() ? "lost" : "online") : "offline";
    // "retry: 1000" is the event-stream field that asks the browser to reconnect after 1000 ms.
    stream->Push("retry: 1000\n\n", 256);
    // The current state goes first, so a new page need not wait for the next change.
    stream->Push(EventHub::Format("connection", Json{{"state", state}}.dump()), 256);
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, stream](std::size_t, httplib::DataSink& sink) {
          // Each call waits up to keep_alive_ for events; with none, a comment line is written so
          // that a closed browser shows up as a failed write, and returning false ends the
          // response.
          auto events = stream->Take(keep_alive_);
          if (stream->closed()) return false;
          if (events.empty()) events.push_back(": still here\n\n");
          for (const auto& e : events) {
            if (!sink.write(e.data(), e.size())) return false;
          }
          return true;
        },
        [this, stream](bool) { hub_.Remove(stream); });
  }

  // Live values for every open page, one sample per interval while any is open.
  void Sample(const std::atomic<bool>& stop) {
    bool was_lost = false;
    auto next = std::chrono::steady_clock::now();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(settings_.sample_interval));
    while (!stop) {
      // The schedule moves forward in whole intervals, and sleeping in 20 ms steps lets `stop` be
      // seen quickly.
      next += interval;
      while (!stop && std::chrono::steady_clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (stop) break;
      // When more than one interval behind, the schedule restarts from now instead of catching up:
      // with a 1 s interval and a sample that took 3 s, the backlog is dropped rather than fired
      // back to back.
      if (std::chrono::steady_clock::now() > next + interval) next = std::chrono::steady_clock::now();
      // Without open streams, or offline, no device call is made.
      if (hub_.size() == 0 || !session_.online()) continue;
      std::string lost;
      std::optional<std::map<std::string, Json>> samples;
      try {
        // A failed sample is dropped, so one error cannot end the thread; nullopt sends nothing.
        samples = session_.TakeSample(settings_.sample_interval, hub_.Languages(), &lost);
      } catch (const std::exception&) {
        continue;
      }
      if (samples) {
        // Each language's document goes only to streams opened in that language.
        for (const auto& [lang, doc] : *samples) hub_.Send("sample", doc.dump(), &lang);
      }
      // Checked even when no sample came, since a missing answer is what changes lost(); the event
      // is sent only on a change.
      if (session_.lost() != was_lost) {
        was_lost = session_.lost();
        hub_.Send("connection", Json{{"state", was_lost ? "lost" : "online"}}.dump());
      }
    }
  }

  WebSession& session_;
  const WebServerSettings& settings_;
  const WebFiles& files_;
  EventHub hub_;
  BroadcastProgress progress_;
  std::uint16_t port_ = 0;
  std::chrono::milliseconds keep_alive_ = kKeepAlive;
};

// One connection held in memory: the server reads what the browser sent and
// keeps what it answers. The browser takes a bounded number of writes and
// then goes away, as one leaving an event stream does.
class HeldConnection final : public httplib::Stream {
 public:
  explicit HeldConnection(std::string_view sent) : sent_(sent) {}

  // Readable until every sent byte is consumed; after 64 writes, write fails as a closed socket
  // would, which ends an event stream.
  bool is_readable() const override { return at_ < sent_.size(); }
  bool is_writable() const override { return writes_ < kMaxWrites; }
  ssize_t read(char* ptr, std::size_t size) override {
    const std::size_t n = std::min(size, sent_.size() - at_);
    std::copy_n(sent_.data() + at_, n, ptr);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, std::size_t size) override {
    if (!is_writable()) return -1;
    ++writes_;
    answered_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  const std::string& answered() const { return answered_; }

 private:
  static constexpr int kMaxWrites = 64;
  std::string_view sent_;
  std::size_t at_ = 0;
  int writes_ = 0;
  std::string answered_;
};

// The library's server, asked one connection's requests in turn as its
// listener would, as many as one connection may carry.
class HeldServer final : public httplib::Server {
 public:
  std::string AnswerConnection(std::string_view sent) {
    HeldConnection connection(sent);
    // Requests are taken while bytes remain, up to the library's keep-alive limit; the last one is
    // processed as closing, and a failure or an asked-for close stops the loop.
    for (std::size_t left = keep_alive_max_count_; left > 0 && connection.is_readable(); --left) {
      bool closed = false;
      if (!process_request(connection, left == 1, closed, nullptr) || closed) break;
    }
    return connection.answered();
  }
};

}  // namespace

// The 32 random bytes are written as unpadded base64url: 256 bits make 42 full six-bit characters
// and 4 left-over bits, padded with two zero bits into a 43rd.
std::string NewSessionToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw HostError("no random numbers for the session token");
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string token;
  std::uint32_t bits = 0;
  int count = 0;
  for (unsigned char b : bytes) {
    bits = (bits << 8) | b;
    count += 8;
    while (count >= 6) {
      count -= 6;
      token.push_back(kAlphabet[(bits >> count) & 0x3F]);
    }
  }
  if (count > 0) token.push_back(kAlphabet[(bits << (6 - count)) & 0x3F]);
  // The raw bytes are wiped from the stack once encoded.
  OPENSSL_cleanse(bytes, sizeof bytes);
  return token;
}

bool IsLoopbackAddress(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr v4{};
  return inet_pton(AF_INET, address.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool HostHeaderAllowed(std::string_view host, std::uint16_t port) {
  std::string name;
  std::string_view rest;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = std::string(host.substr(1, close - 1));
    rest = host.substr(close + 1);
    if (!IsIpLiteral(name) || name.find(':') == std::string::npos) return false;
  } else {
    const auto colon = host.rfind(':');
    name = std::string(host.substr(0, colon));
    // Without a colon, substr up to npos keeps the whole text as the name.
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
    if (name != "localhost" && (!IsIpLiteral(name) || name.find(':') != std::string::npos)) return false;
  }
  if (rest.empty()) return port == 80;
  return rest == ":" + std::to_string(port);
}

void ServeWebPage(WebSession& session, const WebServerSettings& settings, const WebFiles& files,
                  const std::atomic<bool>& stop, const std::function<void(std::uint16_t port)>& ready) {
  // Blocks until `stop` is set and the server's threads have ended.
  Server(session, settings, files).Run(stop, ready);
}

// Answers a byte string of HTTP requests as one connection would and returns every byte written
// back. Run is not called, so no sampler runs, and the zero keep-alive keeps an event stream from
// waiting.
std::string AnswerRequests(WebSession& session, const WebServerSettings& settings, const WebFiles& files,
                           std::string_view requests) {
  Server server(session, settings, files);
  server.SetKeepAlive(std::chrono::milliseconds(0));
  HeldServer http;
  server.Configure(http);
  return http.AnswerConnection(requests);
}

}  // namespace host
