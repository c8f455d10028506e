/*
 * Runs a Mosquitto broker as a child process for tests, together with a libmosquitto client that
 * records what it receives. The broker constructor makes a temporary directory, picks a free
 * loopback port and writes a configuration with a listener on that port and no persistence, then
 * calls Start. Start forks and execs the broker binary and polls until the port accepts
 * connections. Stop sends SIGTERM and reaps the child, so Start can follow again on the same port
 * and configuration. The subscriber connects and subscribes at QoS 1, and runs the network loop on
 * a library thread whose callbacks fill state under m_, which WaitSubscribed, WaitFor and Messages
 * read.
 */
#include "tests/support/mqtt_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace testing_support {
namespace {

// Binding port 0 on loopback lets the kernel pick an unused port; getsockname reads it back before
// the socket is released.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A TCP connect to the port on loopback that succeeds is how Start tells that the broker listens.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

MqttBroker::MqttBroker() {
  char tmpl[] = "/tmp/ddhost-broker-XXXXXX";
  // mkdtemp replaces the XXXXXX in tmpl in place and returns it; dir_ keeps its own copy as a
  // std::string.
  dir_ = ::mkdtemp(tmpl);
  ::chmod(dir_.c_str(), 0755);
  port_ = FreePort();
  std::ofstream conf(dir_ + "/mosquitto.conf");
  conf << "listener " << port_ << " 127.0.0.1\n"
       << "allow_anonymous true\n"
       << "persistence false\n"
       << "log_dest none\n";
  conf.close();
  Start();
}

MqttBroker::~MqttBroker() {
  Stop();
  std::remove((dir_ + "/mosquitto.conf").c_str());
  ::rmdir(dir_.c_str());
}

std::string MqttBroker::Url(const std::string& prefix) const {
  return "mqtt://127.0.0.1:" + std::to_string(port_) + (prefix.empty() ? "" : "/" + prefix);
}

void MqttBroker::Start() {
  // ASSERT_EQ returns from Start on failure, so a second Start while pid_ holds a child forks
  // nothing.
  ASSERT_EQ(pid_, -1) << "the broker runs already";
  const std::string conf = dir_ + "/mosquitto.conf";
  pid_ = ::fork();
  if (pid_ == 0) {
    // In the child, stdout and stderr go to /dev/null; exit code 127 shows that execl itself
    // failed.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(MOSQUITTO_BROKER_PATH, "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Polls up to 200 times at 25 ms, about 5 s; a child that has already exited is reaped and
  // reported at once instead of waiting out the limit.
  for (int i = 0; i < 200; ++i) {
    if (Accepts(port_)) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      FAIL() << "the broker " MOSQUITTO_BROKER_PATH " ended at once (status " << status << ")";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  FAIL() << "the broker did not listen on port " << port_ << " within 5 s";
}

void MqttBroker::Stop() {
  // pid_ is -1 when no broker runs, so Stop may be called twice, or from the destructor after a
  // failed Start.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // Gives the broker up to 200 × 25 ms to exit after SIGTERM, then kills it with SIGKILL and waits
  // for it without a limit.
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

MqttSubscriber::MqttSubscriber(int port, const std::string& filter) {
  mosquitto_lib_init();
  // this is passed as the user pointer so the static callbacks reach the object; the object must
  // stay at its address, hence the deleted copy operations.
  client_ = mosquitto_new(nullptr, true, this);
  mosquitto_message_callback_set(client_, &MqttSubscriber::OnMessage);
  mosquitto_subscribe_callback_set(client_, &MqttSubscriber::OnSubscribe);
  // On a failed connect no subscription and no loop thread start, so WaitSubscribed only times
  // out.
  if (mosquitto_connect(client_, "127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS) {
    ADD_FAILURE() << "the test's subscriber cannot connect to port " << port;
    return;
  }
  mosquitto_subscribe(client_, nullptr, filter.c_str(), 1);
  mosquitto_loop_start(client_);
}

MqttSubscriber::~MqttSubscriber() {
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, true);
  mosquitto_destroy(client_);
}

bool MqttSubscriber::WaitSubscribed(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(m_);
      if (subscribed_) return true;
    }
    Pause();
  }
  return false;
}

std::vector<ReceivedMessage> MqttSubscriber::Messages() {
  std::lock_guard lock(m_);
  return messages_;
}

void MqttSubscriber::Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// Runs on the library's network thread; the payload is copied with its length because it need not
// end in a NUL.
void MqttSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
  auto* s = static_cast<MqttSubscriber*>(self);
  std::lock_guard lock(s->m_);
  s->messages_.push_back({m->topic, std::string(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
}

void MqttSubscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
  auto* s = static_cast<MqttSubscriber*>(self);
  std::lock_guard lock(s->m_);
  s->subscribed_ = true;
}

}  // namespace testing_support
