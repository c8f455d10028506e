// The HART-IP client against a server that answers with any bytes: the
// session's replies and the token-passing reply come from the input, split
// where the input says. The client returns a reply, nothing, or a
// TransportError; it never reads past what it got or waits past its limit.
#include <chrono>
#include <thread>

#include "fuzz/fuzz_input.h"
#include "hart/hartip.h"
#include "tests/support/loopback.h"

namespace {

struct Listener {
  std::uint16_t port = 0;
  int fd = loopback::Listen(port, 16);
};

Listener& TheListener() {
  static Listener* l = new Listener;
  return *l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // Up to four answers, one per request the client sends, then the peer closes.
  std::vector<hart::Bytes> answers;
  for (int i = 0; i < 4 && !in.empty(); ++i) answers.push_back(in.Bytes(600));
  Listener& l = TheListener();
  std::thread peer([&] {
    pollfd p{l.fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    const int c = ::accept(l.fd, nullptr, nullptr);
    if (c < 0) return;
    for (const auto& a : answers) {
      // Wait for a request (a few bytes), then answer it.
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 500) <= 0) break;
      std::uint8_t buf[1024];
      if (::recv(c, buf, sizeof buf, 0) <= 0) break;
      if (!loopback::SendAll(c, a)) break;
    }
    ::close(c);
  });
  {
    hart::ip::ClientOptions options;
    options.link.connect_timeout = std::chrono::milliseconds(300);
    options.link.timeout = std::chrono::milliseconds(150);
    options.link.retries = 1;
    hart::ip::Client client({"127.0.0.1", l.port}, options);
    const hart::Bytes request =
        hart::EncodeFrame(hart::Request(hart::Address::Polling(0), 0, {}));
    try {
      const hart::Bytes reply = client.Exchange(request);
      if (!reply.empty()) (void)hart::DecodeFrame(reply, {.min_preambles = 0});
    } catch (const hart::TransportError&) {
    }
  }
  peer.join();
  return 0;
}
