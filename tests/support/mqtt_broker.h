#pragma once
// A real Mosquitto broker for the publishing tests: started on loopback on a
// free port with its own configuration file (no persistence), stopped and
// started again on the same port to play a broker restart.
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace testing_support {

class MqttBroker {
 public:
  MqttBroker();  // starts it; fails the test when it cannot
  ~MqttBroker();
  MqttBroker(const MqttBroker&) = delete;
  MqttBroker& operator=(const MqttBroker&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& prefix = "") const;
  void Stop();
  void Start();

 private:
  int port_ = 0;
  pid_t pid_ = -1;
  std::string dir_;
};

struct ReceivedMessage {
  std::string topic;
  std::string payload;
  bool retain = false;
};

// A subscriber of its own (QoS 1), collecting every message on `filter`.
class MqttSubscriber {
 public:
  MqttSubscriber(int port, const std::string& filter);
  ~MqttSubscriber();
  MqttSubscriber(const MqttSubscriber&) = delete;
  MqttSubscriber& operator=(const MqttSubscriber&) = delete;

  // True once the broker confirmed the subscription.
  bool WaitSubscribed(std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Waits until `pred` holds for the messages so far (or the limit passes).
  template <class Pred>
  bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (pred(Messages())) return true;
      Pause();
    }
    return pred(Messages());
  }
  std::vector<ReceivedMessage> Messages();

 private:
  static void Pause();
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* m);
  static void OnSubscribe(mosquitto*, void* self, int, int, const int*);
  mosquitto* client_ = nullptr;
  std::mutex m_;
  std::vector<ReceivedMessage> messages_;
  bool subscribed_ = false;
};

}  // namespace testing_support
