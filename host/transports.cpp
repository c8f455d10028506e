/*
 * Opens a device link from a URL. A HART-IP URL becomes a client with the line's timing, key file
 * and inactivity limit, and a serial URL becomes a master with the timing only. Transport errors
 * come back as host errors.
 */
#include "host/transports.h"

#include "hart/hartip.h"
#include "hart/serial.h"
#include "host/module_loader.h"

namespace host {

bool IsLineUrl(const std::string& url) {
  return hart::ip::ParseUrl(url).has_value() || hart::serial::ParseUrl(url).has_value();
}

std::shared_ptr<hart::Transport> OpenTransport(const std::string& url, const LineSettings& settings) {
  try {
    if (auto endpoint = hart::ip::ParseUrl(url)) {
      hart::ip::ClientOptions o;
      o.link = settings.timing;
      o.psk_file = settings.psk_file;
      o.inactivity = settings.inactivity;
      return std::make_shared<hart::ip::Client>(*endpoint, o);
    }
    if (auto path = hart::serial::ParseUrl(url)) {
      // A key file given with a serial URL is refused rather than ignored.
      if (!settings.psk_file.empty()) throw HostError("a key file is for HART-IP sessions, not for a serial line");
      return std::make_shared<hart::serial::Master>(*path, settings.timing);
    }
  } catch (const hart::TransportError& e) {
    throw HostError(e.what());
  }
  throw HostError("unknown device '" + url + "' (use sim, hartip://HOST:PORT, hartip+udp://HOST:PORT or serial:PATH)");
}

}  // namespace host
