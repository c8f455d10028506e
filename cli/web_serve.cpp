// ddhost-web: the device's page in a browser. Serves the page built into
// this program and its JSON API on loopback until interrupted, and prints the
// address to open, with the session token that every change must carry.
#include <atomic>
#include <csignal>
#include <iostream>

#include "cli/cli.h"
#include "cli/web.h"
#include "cli/sim_clock.h"
#include "host/jobs.h"
#include "host/module_loader.h"
#include "host/web_server.h"
#include "web/embedded.h"

namespace cli {
namespace {

// Written by the signal handler and polled by ServeWebPage as its stop flag; an atomic, because it
// is set from a signal handler.
std::atomic<bool> stop_web{false};

extern "C" void StopWeb(int) { stop_web = true; }

struct Listen {
  std::string address;
  std::uint16_t port = 0;
};

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:8080", "localhost:8080".
Listen ParseListen(const std::string& text) {
  // The last colon separates the port, so IPv6 addresses keep their own colons: "[::1]:8080" gives
  // address "::1" and port 8080. ":8080" is refused because it has no address.
  const auto colon = text.rfind(':');
  const std::string usage = "--listen takes ADDRESS:PORT (127.0.0.1:8080, 0.0.0.0:8080, [::1]:8080), got '" + text + "'";
  if (colon == std::string::npos || colon == 0) throw UsageError(usage);
  Listen l;
  l.address = text.substr(0, colon);
  if (l.address.size() > 2 && l.address.front() == '[' && l.address.back() == ']') {
    l.address = l.address.substr(1, l.address.size() - 2);
  }
  // Only the literal "localhost" is mapped; no name lookup is made.
  if (l.address == "localhost") l.address = "127.0.0.1";
  const std::string port = text.substr(colon + 1);
  // At most five digits are checked before stoi, so stoi cannot overflow. Values above 65535 are
  // refused, while port 0 passes.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) > 65535) {
    throw UsageError(usage);
  }
  l.port = static_cast<std::uint16_t>(std::stoi(port));
  return l;
}

// The address a browser on this machine opens.
std::string PageHost(const std::string& address) {
  // Wildcard addresses become their loopback equivalents; other IPv6 addresses are bracketed as a
  // URL needs.
  if (address == "0.0.0.0") return "127.0.0.1";
  if (address == "::") return "[::1]";
  if (address.find(':') != std::string::npos) return "[" + address + "]";
  return address;
}

std::optional<host::WebFile> PageFile(std::string_view path) {
  const auto asset = web::FindAsset(path);
  if (!asset) return std::nullopt;
  return host::WebFile{asset->content_type,
                       {reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size()},
                       asset->immutable};
}

}  // namespace

int Web(GlobalOptions& options, const WebOptions& o) {
  const Listen listen = ParseListen(o.listen);
  // Written as a negated range, so a NaN interval is refused too.
  if (!(o.interval >= 0.1 && o.interval <= 3600)) throw UsageError("--interval takes 0.1 to 3600 seconds");
  if (web::AllAssets().empty()) {
    throw JobError("this ddhost was built without its web page; build it with the page (make build)");
  }
  // All option checks come before the Job is made, so bad options fail without connecting to a
  // device.
  RefuseStateFileAsOutput(options, o.dataset, "the dataset");
  Job job(options, {}, o.device_sets);
  host::WebSessionOptions so;
  so.dataset_path = o.dataset;
  std::shared_ptr<cli::SimClock> clock;
  // Only a simulated device gets a clock; otherwise device_clock stays null. clock is declared
  // before session, so it is destroyed after the session that holds its raw pointer.
  if (job.session.sim) clock = std::make_shared<cli::SimClock>(job.session.sim);
  so.device_clock = clock.get();
  std::unique_ptr<host::WebSession> session;
  try {
    session = std::make_unique<host::WebSession>(*job.jobs, so);
  } catch (const host::JobFailure& e) {
    throw JobError(e.what());
  }

  host::WebServerSettings settings;
  settings.address = listen.address;
  settings.port = listen.port;
  settings.sample_interval = o.interval;
  try {
    settings.token = host::NewSessionToken();
  } catch (const host::HostError& e) {
    throw JobError(e.what());
  }
  if (!host::IsLoopbackAddress(listen.address)) {
    std::cerr << "ddhost: warning: listening on " << listen.address
              << ", reachable from other machines: anyone who gets the address with its token can change the device\n";
  }
  // Handlers are installed only after setup, so an interrupt during connection still ends the
  // process the default way. With SIGPIPE ignored, a write to a closed browser connection fails
  // instead of ending ddhost.
  std::signal(SIGINT, StopWeb);
  std::signal(SIGTERM, StopWeb);
  std::signal(SIGPIPE, SIG_IGN);
  try {
    host::ServeWebPage(*session, settings, PageFile, stop_web, [&](std::uint16_t port) {
      // The printed URL uses the port passed to the callback, not listen.port. Standard output
      // carries only the URL; the hint goes to standard error.
      std::cout << "http://" << PageHost(listen.address) << ':' << port << "/?token=" << settings.token << std::endl;
      std::cerr << "ddhost: open the address above in a browser; Ctrl-C stops the server\n";
    });
  } catch (const host::HostError& e) {
    throw JobError(e.what());
  }
  return kExitOk;
}

}  // namespace cli
