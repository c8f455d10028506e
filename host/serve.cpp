/*
 * Runs a device's frame handler on a serial line or a HART-IP server until stop is set, reporting
 * through ready where it serves.
 */
#include "host/serve.h"

#include "hart/hartip.h"
#include "hart/serial.h"
#include "host/module_loader.h"

namespace host {

void ServeLine(const ServeSettings& settings, const FrameHandler& device, const std::atomic<bool>& stop,
               const std::function<void(const std::string& where)>& ready) {
  try {
    // A serial line takes precedence over the HART-IP settings; a key file given with it is
    // refused before the line is opened.
    if (!settings.serial.empty()) {
      if (!settings.psk_file.empty()) throw HostError("a key file is for HART-IP sessions, not for a serial line");
      hart::serial::Slave slave(settings.serial, device);
      ready("serial:" + settings.serial);
      slave.Run(stop);
      return;
    }
    hart::ip::ServerOptions o;
    o.port = settings.port;
    o.any_address = settings.all_interfaces;
    o.psk_file = settings.psk_file;
    hart::ip::Server server(o, device);
    // server.port() is asked after binding, so a port of 0 reports the port actually chosen.
    ready(std::string("hartip://") + (settings.all_interfaces ? "0.0.0.0" : "127.0.0.1") + ":" +
          std::to_string(server.port()));
    server.Run(stop);
  } catch (const hart::TransportError& e) {
    // Transport errors are rethrown as HostError, the error type callers expect.
    throw HostError(e.what());
  }
}

}  // namespace host
