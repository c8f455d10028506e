// The HART-IP server fed any byte stream over a real loopback connection,
// with the simulated Quendal behind it: whatever arrives, it answers with
// well-formed HART-IP messages or closes the connection, and it goes on
// serving the next client. The server runs on its own thread for the whole
// fuzzing run.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "device/simulated_quendal.h"
#include "fuzz/fuzz_input.h"
#include "hart/hartip.h"
#include "tests/support/loopback.h"

namespace {

struct RunningServer {
  std::shared_ptr<device::SimulatedQuendal> quendal = std::make_shared<device::SimulatedQuendal>();
  std::unique_ptr<hart::ip::Server> server;
  std::atomic<bool> stop{false};
  std::thread thread;
  RunningServer() {
    auto q = quendal;
    server = std::make_unique<hart::ip::Server>(0, [q](hart::ByteSpan f) { return q->Handle(f); });
    thread = std::thread([this] { server->Run(stop); });
  }
  ~RunningServer() {
    stop = true;
    thread.join();
  }
};

RunningServer& Server() {
  static RunningServer* running = new RunningServer;  // lives for the whole run
  return *running;
}

// The replies: back-to-back HART-IP messages, each header well formed.
void CheckReplies(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  while (at + hart::ip::kHeaderSize <= bytes.size()) {
    const auto decoded = hart::ip::DecodeHeader(hart::ByteSpan(bytes).subspan(at, hart::ip::kHeaderSize));
    fuzz::Check(decoded.header.has_value());
    fuzz::Check(decoded.header->type != hart::ip::kRequest);
    fuzz::Check(decoded.header->byte_count >= hart::ip::kHeaderSize);
    at += decoded.header->byte_count;
  }
  fuzz::Check(at == bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunningServer& s = Server();
  const int fd = loopback::Connect(s.server->port(), loopback::OnClose::Reset);
  fuzz::Check(fd >= 0);  // a server that stops accepting is a finding
  loopback::SendAll(fd, {data, size});
  ::shutdown(fd, SHUT_WR);
  const auto replies = loopback::DrainUntilClosed(fd, 2000);
  ::close(fd);
  CheckReplies(replies);
  return 0;
}
