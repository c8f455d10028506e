#pragma once
// Offering a device on a line: a HART-IP server (TCP and UDP, or TLS with a
// key file) or a slave on a serial line.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "hart/frame.h"

namespace host {

using FrameHandler = std::function<hart::Bytes(hart::ByteSpan frame)>;

struct ServeSettings {
  std::uint16_t port = 5094;  // 0: any free port
  bool all_interfaces = false;
  std::string psk_file;  // secure sessions only
  std::string serial;    // a serial line instead of HART-IP
};

// Serves until stop becomes true; calls ready with where it serves
// ("hartip://127.0.0.1:5094", "serial:/dev/ttyUSB0") once it does. Throws
// HostError in the user's words.
void ServeLine(const ServeSettings& settings, const FrameHandler& device, const std::atomic<bool>& stop,
               const std::function<void(const std::string& where)>& ready);

}  // namespace host
