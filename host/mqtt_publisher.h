#pragma once
// Publishing a device's values to a plant's MQTT broker.
//
// Topics: PREFIX/DEVICE/identity holds the device's identity as a retained
// message (published again after every connect, so a broker that restarted
// without persistence has it again); PREFIX/DEVICE/VARIABLE carries one JSON
// payload per sample. DEVICE is "MANUFACTURER-DEVICETYPE-DEVICEID" in
// decimal: built from numbers only, so nothing the device reports (a tag with
// a '/' or '#') can change the topic.
//
// Delivery is at least once (QoS 1). Messages wait in a bounded queue until
// the broker acknowledges them; while the broker is away (refused, restarted)
// the publisher reconnects on its own and nothing within the bound is lost.
// Past the bound the oldest waiting sample is dropped and counted. Nothing
// here blocks the caller on the network: Publish only queues, Flush waits at
// most the time it is given.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

struct MqttUrl {
  std::string host;
  int port = 1883;
  std::string prefix = "ddhost";
};

// mqtt://HOST[:PORT][/PREFIX]; the reason when the text is none. The prefix
// may have several levels ("plant/line1") but no wildcard, empty level or
// leading '$'.
std::optional<MqttUrl> ParseMqttUrl(const std::string& text, std::string* why = nullptr);

struct MqttOptions {
  // Messages kept until acknowledged: queued and in flight together.
  std::size_t queue_limit = 10000;
  // Seconds between keep-alive pings; the broker drops the client after 1.5 x.
  int keepalive = 10;
  // First and longest pause between reconnection attempts, seconds.
  int reconnect_delay = 1;
  int reconnect_delay_max = 5;
  // Seconds a connection may take until the broker accepts it.
  int connect_timeout = 5;
  std::string client_id;  // empty: "ddhost-PID"
};

struct MqttStats {
  std::size_t queued = 0;        // samples handed to Publish
  std::size_t acknowledged = 0;  // samples confirmed by the broker
  std::size_t dropped = 0;       // pushed out of the full queue, never sent
  std::size_t waiting = 0;       // not yet confirmed (queued or in flight, identity included)
  std::size_t connects = 0;      // successful connections, reconnections included
  bool connected = false;
  std::string last_error;        // why the last connection failed or ended, in words
};

class MqttPublisher {
 public:
  // Starts connecting in the background; throws std::runtime_error (a
  // sentence for the user) when the client cannot be set up at all.
  MqttPublisher(MqttUrl url, MqttOptions options = {});
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // The device the following samples belong to; its identity is published
  // retained now and after every reconnection.
  void SetDevice(std::int64_t manufacturer, std::int64_t device_type, std::int64_t device_id,
                 const nlohmann::json& identity);
  // PREFIX/DEVICE/VARIABLE with this payload; queued, never blocks.
  void Publish(const std::string& variable, const nlohmann::json& payload);
  // Waits until every queued message is acknowledged or `seconds` passed;
  // true when nothing is left waiting.
  bool Flush(double seconds);

  MqttStats stats() const;
  // PREFIX/DEVICE, as set by SetDevice.
  std::string DeviceTopic() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The topic level for a device: "MANUFACTURER-DEVICETYPE-DEVICEID".
std::string MqttDeviceLevel(std::int64_t manufacturer, std::int64_t device_type, std::int64_t device_id);

}  // namespace host
