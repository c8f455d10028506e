#pragma once
// A HART-IP server on loopback that breaks the rules in the ways a test
// chooses: it grants what it likes, answers late or never, in another
// version or with another message id, or takes the connection and says
// nothing at all. Behind it sits a simulated Quendal, so a client that
// takes its answers gets a real device's. One connection at a time, on a
// thread of its own, until it is destroyed.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/simulated_quendal.h"
#include "hart/data.h"
#include "hart/hartip.h"
#include "tests/support/loopback.h"

namespace hartip_test {

struct Script {
  // Takes connections and never reads nor answers them.
  bool silent = false;
  std::uint32_t granted_ms = 60000;  // the inactivity close timer granted
  std::chrono::milliseconds session_delay{0};
  bool answer_session = true;
  std::uint8_t session_version = hart::ip::kVersion;
  std::uint8_t pdu_version = hart::ip::kVersion;
  std::uint8_t pdu_id = hart::ip::kTokenPassingPdu;  // the id its PDU answers carry
};

class ScriptedServer {
 public:
  explicit ScriptedServer(Script script) : script_(script) {
    listener_ = loopback::Listen(port_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listener_);
  }
  std::string url() const { return "hartip://127.0.0.1:" + std::to_string(port_); }
  // Messages with this id taken so far.
  int received(std::uint8_t id) const { return received_[id & 0x0F]; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      if (script_.silent) {
        held_.push_back(c);
        continue;
      }
      Converse(c);
      ::close(c);
    }
  }

  void Converse(int c) {
    namespace ip = hart::ip;
    for (;;) {
      const hart::Bytes m = loopback::ReadHartIpMessage(c, loopback::Clock::now() + std::chrono::seconds(60), &stop_);
      if (m.empty()) return;
      const auto h = *ip::DecodeHeader(m).header;
      const hart::ByteSpan body = hart::ByteSpan(m).subspan(ip::kHeaderSize);
      ++received_[h.id & 0x0F];
      ip::Header a{ip::kVersion, ip::kResponse, h.id, ip::kStatusSuccess, h.sequence, 0};
      hart::Bytes out;
      switch (h.id) {
        case ip::kSessionInitiate: {
          if (!script_.answer_session) continue;
          std::this_thread::sleep_for(script_.session_delay);
          a.version = script_.session_version;
          out = {body.empty() ? ip::kPrimaryMasterType : body[0]};
          hart::PutUnsigned(script_.granted_ms, 4, out);
          break;
        }
        case ip::kTokenPassingPdu: {
          a.version = script_.pdu_version;
          a.id = script_.pdu_id;
          hart::Bytes frame(5 + body.size(), 0xFF);
          std::copy(body.begin(), body.end(), frame.begin() + 5);
          out = device_.Handle(frame);
          while (!out.empty() && out.front() == 0xFF) out.erase(out.begin());
          if (out.empty()) continue;
          break;
        }
        default:
          break;  // Keep Alive and Session Close: an empty answer
      }
      if (!loopback::SendAll(c, ip::EncodeMessage(a, out))) return;
      if (h.id == ip::kSessionClose) return;
    }
  }

  Script script_;
  device::SimulatedQuendal device_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::vector<int> held_;
  std::array<std::atomic<int>, 16> received_{};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace hartip_test
