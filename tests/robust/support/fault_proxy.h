#pragma once
// A HART-IP relay between ddhost and a HART-IP server that damages the
// device's replies at random, as a noisy line or a failing network does:
// a reply swallowed (no answer), its check byte damaged, its response code
// replaced by an error, or the connection dropped. Requests pass unchanged,
// so the device does what it was asked and only its answer suffers: the host
// must then not believe a write it was not told about.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace robust {

enum class Damage { None, NoAnswer, CheckByte, ErrorCode, Drop };

struct FaultOdds {
  // Out of 1000 token-passing replies.
  int no_answer = 0;
  int check_byte = 0;
  int error_code = 0;
  int drop = 0;
};

class FaultProxy {
 public:
  FaultProxy(std::uint16_t upstream_port, std::uint32_t seed);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  std::uint16_t port() const { return port_; }
  void SetOdds(FaultOdds odds);
  // Where the relay sends from now on (a restarted server's port).
  void SetUpstream(std::uint16_t port) { upstream_ = port; }
  // Faults injected so far, by kind.
  std::map<Damage, int> Injected() const;
  int TotalInjected() const;
  // Replies relayed (damaged or not).
  int Replies() const { return replies_; }

 private:
  void Accept();
  void Relay(int client);
  Damage Choose();

  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::uint16_t> upstream_;
  std::atomic<bool> stop_{false};
  mutable std::mutex m_;
  std::mt19937 rng_;
  FaultOdds odds_;
  std::map<Damage, int> injected_;
  std::atomic<int> replies_{0};
  std::thread acceptor_;
  std::atomic<int> active_{0};  // relays still running
};

const char* DamageName(Damage d);

}  // namespace robust
