// What HART-IP costs over the bare network: a command-170 round trip to the
// simulated device through a HART-IP session, against a loopback TCP echo
// of the same request and reply sizes (the counter x_echo is the ratio of
// their medians, goal at most 1.2); the same echo served by an asio event
// loop as the HART-IP server reads and writes (x_asio_echo: what waiting on
// an event loop instead of in a receive costs before any HART-IP work); and
// the server's round trips per second with 1 to 64 clients, each on its own
// thread.
//
// Where a loopback round trip's waiting peer wakes up decides its time more
// than anything either peer does: on the same core as the sender or on
// another, the same echo takes 15 or 30 microseconds. So the three round
// trips are timed with the same placement for all three: the client on one
// core and every serving thread on another (a server of its own beside the
// client, as in the field), and again all of them on one core, where the
// wake-up costs least and the work of each peer shows most.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <asio.hpp>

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

// The first two processors this process may run on, if it may run on two.
std::optional<std::pair<int, int>> TwoCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::nullopt;
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  if (cpus.size() < 2) return std::nullopt;
  return std::pair{cpus[0], cpus[1]};
}

// Keeps a thread on one processor for a while, then lets it run where it
// ran before.
class Pinned {
 public:
  Pinned(pthread_t thread, int cpu) : thread_(thread) {
    CPU_ZERO(&before_);
    ::pthread_getaffinity_np(thread_, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::pthread_setaffinity_np(thread_, sizeof one, &one);
  }
  ~Pinned() { ::pthread_setaffinity_np(thread_, sizeof before_, &before_); }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

 private:
  pthread_t thread_;
  cpu_set_t before_;
};

Bytes ReadActAI1() {
  return hart::EncodeFrame(hart::Request(hart::Address::Unique(243 & 0x3F, 169, 732225), 170, {0x71, 0x40}));
}

// A bare TCP peer that answers every `in` bytes with `out` bytes: a thread
// blocked in recv, TCP_NODELAY on both ends, as the HART-IP session has.
class Echo {
 public:
  Echo(std::size_t in, std::size_t out) : in_(in), out_(out), request_(in, 0xAA), reply_(out) {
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
    ::send(fd_, request_.data(), in_, MSG_NOSIGNAL);
    ::recv(fd_, reply_.data(), out_, MSG_WAITALL);
  }
  pthread_t serving_thread() { return thread_.native_handle(); }

 private:
  std::size_t in_, out_;
  Bytes request_, reply_;
  int listener_ = -1, fd_ = -1;
  std::thread thread_;
};

// The same echo served by an asio event loop on its own thread, reading and
// writing as the HART-IP server does: a read of what is there handed over by
// the loop, the answer written at once.
class AsioEcho {
 public:
  AsioEcho(std::size_t in, std::size_t out) : in_(in), out_(out), request_(in, 0xAA), reply_(out) {
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket s) {
      if (ec) return;
      peer_ = std::make_unique<asio::ip::tcp::socket>(std::move(s));
      peer_->set_option(asio::ip::tcp::no_delay(true));
      peer_->non_blocking(true);
      Read();
    });
    thread_ = std::thread([this] { io_.run(); });
    asio::ip::tcp::socket client(io_client_);
    client.connect(acceptor_.local_endpoint());
    client.set_option(asio::ip::tcp::no_delay(true));
    fd_ = client.release();
  }
  ~AsioEcho() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    io_.stop();
    thread_.join();
  }
  void RoundTrip() {
    ::send(fd_, request_.data(), in_, MSG_NOSIGNAL);
    ::recv(fd_, reply_.data(), out_, MSG_WAITALL);
  }
  pthread_t serving_thread() { return thread_.native_handle(); }

 private:
  void Read() {
    peer_->async_read_some(asio::buffer(chunk_), [this](const asio::error_code& ec, std::size_t n) {
      if (ec) return;
      received_ += n;
      for (; received_ >= in_; received_ -= in_) {
        asio::error_code ignored;
        asio::write(*peer_, asio::buffer(answer_), ignored);
      }
      Read();
    });
  }
  std::size_t in_, out_, received_ = 0;
  Bytes request_, reply_, answer_ = Bytes(out_, 0x55);
  std::array<std::uint8_t, 2048> chunk_{};
  asio::io_context io_, io_client_;
  asio::ip::tcp::acceptor acceptor_{io_, {asio::ip::address_v4::loopback(), 0}};
  std::unique_ptr<asio::ip::tcp::socket> peer_;
  std::thread thread_;
  int fd_ = -1;
};

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The two round trips are timed in turns, so that both see the same load on
// the machine, and compared by their medians: a round trip that waited for
// the scheduler says nothing about either.
enum class Placement { AcrossCores, OneCore };

void HartIpRoundTrips(benchmark::State& state, Placement placement) {
  auto& served = Shared();
  hart::ip::Client client({"127.0.0.1", served.server.port()}, {});
  const Bytes request = ReadActAI1();
  const Bytes reply = client.Exchange(request);
  // The same sizes on the wire: header and PDU each way (the request without preambles).
  const std::size_t in = hart::ip::kHeaderSize + request.size() - 5, out = hart::ip::kHeaderSize + reply.size();
  Echo echo(in, out);
  AsioEcho asio_echo(in, out);
  std::vector<std::unique_ptr<Pinned>> pinned;
  if (const auto cores = TwoCores()) {
    const int serving_core = placement == Placement::AcrossCores ? cores->second : cores->first;
    pinned.push_back(std::make_unique<Pinned>(::pthread_self(), cores->first));
    for (pthread_t serving : {served.thread.native_handle(), echo.serving_thread(), asio_echo.serving_thread()})
      pinned.push_back(std::make_unique<Pinned>(serving, serving_core));
  }
  std::vector<double> hartip_us, echo_us, asio_echo_us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(client.Exchange(request));
    const auto t1 = Clock::now();
    echo.RoundTrip();
    const auto t2 = Clock::now();
    asio_echo.RoundTrip();
    const auto t3 = Clock::now();
    hartip_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    echo_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    asio_echo_us.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double hartip = Median(hartip_us), bare = Median(echo_us), looped = Median(asio_echo_us);
  state.counters["x_echo"] = bare > 0 ? hartip / bare : 0;
  state.counters["x_asio_echo"] = bare > 0 ? looped / bare : 0;
  state.counters["hartip_us"] = hartip;
  state.counters["echo_us"] = bare;
  state.counters["asio_echo_us"] = looped;
}
void HartIpCommand170(benchmark::State& state) { HartIpRoundTrips(state, Placement::AcrossCores); }
void HartIpCommand170OneCore(benchmark::State& state) { HartIpRoundTrips(state, Placement::OneCore); }
BENCHMARK(HartIpCommand170)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(HartIpCommand170OneCore)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Every benchmark thread is one client with its own session, doing round
// trips as fast as the server answers; items per second is the server's
// total over all of them.
void ServerRoundTrips(benchmark::State& state) {
  auto& served = Shared();
  const Bytes request = ReadActAI1();
  hart::ip::Client client({"127.0.0.1", served.server.port()}, {});
  client.Exchange(request);
  for (auto _ : state) benchmark::DoNotOptimize(client.Exchange(request));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ServerRoundTrips)->Threads(1)->Threads(4)->Threads(16)->Threads(64)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
