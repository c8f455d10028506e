#pragma once
// The lines a host reaches devices over, by the text a user gives:
// hartip://HOST:PORT (TCP), hartip+udp://HOST:PORT, serial:/dev/ttyUSB0.
#include <chrono>
#include <memory>
#include <string>

#include "hart/transport.h"

namespace host {

struct LineSettings {
  hart::TransportOptions timing;
  // A key file for secure HART-IP sessions (version 2); empty: in the clear.
  std::string psk_file;
  // The inactivity close timer a HART-IP session asks for.
  std::chrono::milliseconds inactivity{60000};
};

// True when the text names one of these lines.
bool IsLineUrl(const std::string& url);
// Opens the line (a HART-IP client connects on first use). Throws HostError
// in the user's words: unknown text, key file refused, serial port missing.
std::shared_ptr<hart::Transport> OpenTransport(const std::string& url, const LineSettings& settings);

}  // namespace host
