// What HART-IP costs over the bare network: a command-170 round trip to the
// simulated device through a HART-IP session, against a loopback TCP echo
// of the same request and reply sizes (the counter x_echo is the ratio, goal
// at most 1.2); and the server's round trips per second with 1 to 64 clients.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/simulated_quendal.h"
#include "hart/hartip.h"

namespace {

using hart::Bytes;
using Clock = std::chrono::steady_clock;

struct Served {
  std::shared_ptr<device::SimulatedQuendal> sim = std::make_shared<device::SimulatedQuendal>();
  hart::ip::Server server{hart::ip::ServerOptions{}, [this](hart::ByteSpan f) { return sim->Handle(f); }};
  std::atomic<bool> stop{false};
  std::thread thread{[this] { server.Run(stop); }};
  ~Served() {
    stop = true;
    thread.join();
  }
};

Served& Shared() {
  static Served served;
  return served;
}

Bytes ReadActAI1() {
  return hart::EncodeFrame(hart::Request(hart::Address::Unique(243 & 0x3F, 169, 732225), 170, {0x71, 0x40}));
}

// A bare TCP peer that answers every `in` bytes with `out` bytes.
class Echo {
 public:
  Echo(std::size_t in, std::size_t out) : in_(in), out_(out) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    thread_ = std::thread([this] {
      const int c = ::accept(listener_, nullptr, nullptr);
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Bytes buf(in_), reply(out_, 0x55);
      while (::recv(c, buf.data(), in_, MSG_WAITALL) == static_cast<ssize_t>(in_)) {
        if (::send(c, reply.data(), out_, MSG_NOSIGNAL) != static_cast<ssize_t>(out_)) break;
      }
      ::close(c);
    });
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~Echo() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    ::close(listener_);
  }
  void RoundTrip() {
    Bytes request(in_, 0xAA), reply(out_);
    ::send(fd_, request.data(), in_, MSG_NOSIGNAL);
    ::recv(fd_, reply.data(), out_, MSG_WAITALL);
  }

 private:
  std::size_t in_, out_;
  int listener_ = -1, fd_ = -1;
  std::thread thread_;
};

void HartIpCommand170(benchmark::State& state) {
  auto& served = Shared();
  hart::ip::Client client({"127.0.0.1", served.server.port()}, {});
  const Bytes request = ReadActAI1();
  const Bytes reply = client.Exchange(request);
  // The same sizes on the wire: header and PDU each way (the request without preambles).
  Echo echo(hart::ip::kHeaderSize + request.size() - 5, hart::ip::kHeaderSize + reply.size());
  // Turn about, so that both see the same load on the machine.
  double hartip_s = 0, echo_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(client.Exchange(request));
    const auto t1 = Clock::now();
    echo.RoundTrip();
    const auto t2 = Clock::now();
    hartip_s += std::chrono::duration<double>(t1 - t0).count();
    echo_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["x_echo"] = hartip_s / echo_s;
  state.counters["echo_us"] = benchmark::Counter(echo_s * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(HartIpCommand170)->Unit(benchmark::kMicrosecond)->UseManualTime();

void ServerRoundTrips(benchmark::State& state) {
  auto& served = Shared();
  const int clients = static_cast<int>(state.range(0));
  constexpr int kPerIteration = 256;
  const Bytes request = ReadActAI1();
  std::vector<std::unique_ptr<hart::ip::Client>> sessions;
  for (int i = 0; i < clients; ++i) {
    sessions.push_back(std::make_unique<hart::ip::Client>(hart::ip::Endpoint{"127.0.0.1", served.server.port()},
                                                          hart::ip::ClientOptions{}));
    sessions.back()->Exchange(request);
  }
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
      threads.emplace_back([&, i] {
        for (int r = i; r < kPerIteration; r += clients) benchmark::DoNotOptimize(sessions[i]->Exchange(request));
      });
    }
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * kPerIteration);
}
BENCHMARK(ServerRoundTrips)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
