/*
 * Publishes JSON messages to an MQTT broker from an in-memory queue served by one background
 * network thread. Publish and SetDevice only append under a mutex; the thread, started in the
 * constructor and joined in the destructor, connects with a fresh mosquitto client each time,
 * backs off with a doubling delay, and sends queued messages at QoS 1 up to a cap of
 * unacknowledged ones. When a connection ends, unacknowledged messages go back to the front of the
 * queue in their original order. A retained identity message is kept apart from the queue and sent
 * again after every accepted connect; Flush waits until nothing is queued, in flight or due.
 */
#include "host/mqtt_publisher.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Messages handed to the client library and not yet acknowledged.
constexpr std::size_t kMaxInFlight = 100;
// How long one turn of the network loop waits for the socket.
constexpr int kLoopMillis = 50;

bool ValidLevel(const std::string& level) {
  // A valid level is non-empty and holds neither wildcard.
  return !level.empty() && level.find_first_of("+#") == std::string::npos;
}

std::string ErrorText(int rc) {
  // Errors of the errno kind get a "network error" prefix.
  if (rc == MOSQ_ERR_ERRNO) return std::string("network error: ") + mosquitto_strerror(rc);
  return mosquitto_strerror(rc);
}

// The library's global set-up, done once for the process.
void InitLibraryOnce() {
  // A function-local static is initialised once even across threads, so mosquitto_lib_init runs
  // once per process.
  static const int once = [] {
    mosquitto_lib_init();
    return 0;
  }();
  (void)once;
}

}  // namespace

std::optional<MqttUrl> ParseMqttUrl(const std::string& text, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<MqttUrl> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  const std::string scheme = "mqtt://";
  // rfind at position 0 is a prefix test.
  if (text.rfind(scheme, 0) != 0) {
    return fail("'" + text + "' is no broker address; use mqtt://HOST[:PORT][/PREFIX]");
  }
  MqttUrl url;
  std::string rest = text.substr(scheme.size());
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) {
    url.prefix = rest.substr(slash + 1);
    while (!url.prefix.empty() && url.prefix.back() == '/') url.prefix.pop_back();
    if (url.prefix.empty()) url.prefix = "ddhost";
  }
  // The prefix becomes the first topic levels: no wildcard, no empty level,
  // no broker-reserved "$" topics, no control characters.
  std::size_t start = 0;
  // Walks the levels between slashes; the last has end npos, so substr takes the rest. "a//b"
  // fails on its empty middle level.
  while (true) {
    const auto end = url.prefix.find('/', start);
    const std::string level = url.prefix.substr(start, end - start);
    if (!ValidLevel(level)) return fail("the topic prefix '" + url.prefix + "' has an empty level or a wildcard");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The loop above has rejected an empty prefix, so index 0 exists.
  if (url.prefix[0] == '$') return fail("the topic prefix must not start with '$'");
  for (unsigned char c : url.prefix) {
    if (c < 0x20 || c == 0x7f) return fail("the topic prefix holds a control character");
  }
  // HOST, HOST:PORT, [V6ADDRESS] or [V6ADDRESS]:PORT
  std::string port;
  // "[::1]:1884" gives host "::1" and port "1884"; "[::1]x" is malformed.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return fail("the broker address '" + authority + "' lacks its ']'");
    const std::string after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fail("the broker address '" + authority + "' is malformed");
    if (!after.empty()) port = after.substr(1);
    // ":" stands for an empty port so that the digit check refuses it.
    if (after == ":") port = ":";  // an empty port is refused below
    authority = authority.substr(1, close - 1);
  } else if (const auto colon = authority.find(':'); colon != std::string::npos) {
    port = authority.substr(colon + 1);
    if (port.empty()) port = ":";
    authority = authority.substr(0, colon);
  }
  if (!port.empty()) {
    // The length check keeps stoi from overflowing on long digit strings; "70000" passes it and
    // still fails the range, as does "0". Without a port, url.port keeps its default.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) < 1 ||
        std::stoi(port) > 65535) {
      return fail("the broker port '" + port + "' is no number from 1 to 65535");
    }
    url.port = std::stoi(port);
  }
  if (authority.empty()) return fail("the broker address names no host; use mqtt://HOST[:PORT][/PREFIX]");
  for (unsigned char c : authority) {
    // ':' stays allowed for IPv6 addresses taken from brackets.
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_')) {
      return fail("the broker host '" + authority + "' holds a character a host name cannot have");
    }
  }
  url.host = authority;
  return url;
}

std::string MqttDeviceLevel(std::int64_t manufacturer, std::int64_t device_type, std::int64_t device_id) {
  // Manufacturer 38, type 4567, id 123456 give "38-4567-123456".
  return std::to_string(manufacturer) + "-" + std::to_string(device_type) + "-" + std::to_string(device_id);
}

// Shared by callers and the network thread; every field up to `stats`/`stop` is read and written
// only under `m`.
struct MqttPublisher::State {
  struct Message {
    // Taken from next_seq, so it orders all messages and tells the identity apart from samples.
    std::uint64_t seq = 0;
    std::string topic;
    std::string payload;
    bool retain = false;
  };

  MqttUrl url;
  MqttOptions options;

  mutable std::mutex m;
  std::condition_variable changed;
  std::deque<Message> pending;                // waiting to be sent, oldest first
  // Keyed by the message id mosquitto_publish returned.
  std::map<int, Message> in_flight;           // sent, waiting for the broker's acknowledgement
  std::optional<Message> identity;            // published again after every connect
  // Set by SetDevice and by each accepted connect; cleared when the identity is handed to the
  // library.
  bool identity_due = false;
  std::string device_topic;
  std::uint64_t next_seq = 0;
  MqttStats stats;
  bool stop = false;

  // Used by the network thread only.
  mosquitto* client = nullptr;
  bool session_up = false;  // CONNACK accepted on the present client
  Clock::time_point attempt_started{};
  Clock::time_point next_attempt{};
  // Seconds before the next connect attempt; doubled after each failure, reset on an accepted
  // connect.
  int delay = 1;
  std::thread network;

  ~State() {
    // Run leaves its last client in place after disconnecting; it is destroyed here.
    if (client) mosquitto_destroy(client);
  }

  // --- callbacks, called from mosquitto_loop on the network thread -------
  static void OnConnect(mosquitto*, void* self, int rc) {
    // The userdata pointer is the State passed to mosquitto_new.
    auto* s = static_cast<State*>(self);
    std::lock_guard lock(s->m);
    if (rc == 0) {
      s->session_up = true;
      s->stats.connected = true;
      ++s->stats.connects;
      // Nothing is due until SetDevice has given an identity.
      s->identity_due = s->identity.has_value();
      s->delay = s->options.reconnect_delay;
    } else {
      // A refused CONNACK leaves session_up false; Run's connect timeout then drops the client and
      // retries.
      s->stats.last_error = std::string("the broker refused the connection: ") + mosquitto_connack_string(rc);
    }
    s->changed.notify_all();
  }
  static void OnDisconnect(mosquitto*, void* self, int rc) {
    auto* s = static_cast<State*>(self);
    std::lock_guard lock(s->m);
    s->session_up = false;
    s->stats.connected = false;
    // rc 0 is a disconnect the client asked for, so no error is recorded.
    if (rc != 0) s->stats.last_error = "the connection to the broker was lost";
  }
  static void OnPublish(mosquitto*, void* self, int mid) {
    auto* s = static_cast<State*>(self);
    std::lock_guard lock(s->m);
    auto it = s->in_flight.find(mid);
    if (it == s->in_flight.end()) return;
    // Only sample acknowledgements are counted, so the count compares with `queued`; identity
    // copies are not.
    if (it->second.seq != s->identity_seq()) ++s->stats.acknowledged;
    s->in_flight.erase(it);
    s->changed.notify_all();
  }

  // --- the network thread ---------------------------------------------------
  void Run() {
    while (true) {
      {
        std::lock_guard lock(m);
        // Checked each turn; every wait below is bounded by kLoopMillis, so the destructor's join
        // does not wait on a backoff delay.
        if (stop) break;
      }
      if (client == nullptr) {
        // Waits out the backoff in short sleeps, so a stop request is noticed.
        if (Clock::now() < next_attempt) {
          std::this_thread::sleep_for(std::chrono::milliseconds(kLoopMillis));
          continue;
        }
        StartConnection();
        continue;
      }
      // Covers both silence and a refused CONNACK: after connect_timeout seconds the client is
      // dropped and a retry scheduled.
      if (!session_up && Clock::now() - attempt_started > std::chrono::seconds(options.connect_timeout)) {
        Drop("the broker did not accept the connection within " + std::to_string(options.connect_timeout) + " s");
        continue;
      }
      // Nothing is sent before the broker accepts the session.
      if (session_up) SendWaiting();
      // One turn handles socket I/O and runs the callbacks on this thread, waiting up to
      // kLoopMillis.
      const int rc = mosquitto_loop(client, kLoopMillis, 1);
      if (rc != MOSQ_ERR_SUCCESS) Drop(rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN
                                           ? "the connection to the broker was lost"
                                           : ErrorText(rc));
    }
    // On stop, a disconnect is sent with one more loop turn; queued messages stay unsent.
    if (client) {
      mosquitto_disconnect(client);
      mosquitto_loop(client, kLoopMillis, 1);
    }
  }

  // Every connection gets a new client object, so whatever the library kept
  // of the last one cannot be sent a second time beside this queue.
  void StartConnection() {
    // A clean session is requested, and `this` becomes the callbacks' userdata.
    client = mosquitto_new(options.client_id.c_str(), true, this);
    if (client == nullptr) {
      Retry("the MQTT client could not be created");
      return;
    }
    mosquitto_connect_callback_set(client, &State::OnConnect);
    mosquitto_disconnect_callback_set(client, &State::OnDisconnect);
    mosquitto_publish_callback_set(client, &State::OnPublish);
    // The library's in-flight limit matches the one SendWaiting keeps.
    mosquitto_max_inflight_messages_set(client, kMaxInFlight);
    attempt_started = Clock::now();
    // The CONNACK arrives later through OnConnect during mosquitto_loop.
    const int rc = mosquitto_connect_async(client, url.host.c_str(), url.port, options.keepalive);
    if (rc != MOSQ_ERR_SUCCESS) {
      Drop("cannot reach the broker at " + url.host + ":" + std::to_string(url.port) + ": " +
           (rc == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno)) : ErrorText(rc)));
    }
  }

  // Ends the present client; what it had in flight goes back to the front of
  // the queue, in order, to be sent again after the next connect.
  void Drop(const std::string& why) {
    if (client) {
      // The client is touched only by the network thread, so it is destroyed before the lock is
      // taken.
      mosquitto_destroy(client);
      client = nullptr;
    }
    std::lock_guard lock(m);
    session_up = false;
    stats.connected = false;
    stats.last_error = why;
    std::vector<Message> back;
    for (auto& [mid, msg] : in_flight) {
      // The identity is left out: identity_due brings it back after the next connect.
      if (msg.seq != identity_seq()) back.push_back(std::move(msg));
    }
    in_flight.clear();
    // Messages in flight with seqs 7, 5, 6 are sorted to 5, 6, 7 and pushed to the front in
    // reverse, so the queue reads 5, 6, 7, then 8 and onwards.
    std::sort(back.begin(), back.end(), [](const Message& a, const Message& b) { return a.seq < b.seq; });
    for (auto it = back.rbegin(); it != back.rend(); ++it) pending.push_front(std::move(*it));
    RetryLocked();
  }
  // Without an identity, a value no seq reaches before 2^64 messages, so no sample matches it.
  std::uint64_t identity_seq() const { return identity ? identity->seq : ~std::uint64_t{0}; }
  void Retry(const std::string& why) {
    std::lock_guard lock(m);
    stats.last_error = why;
    RetryLocked();
  }
  void RetryLocked() {
    // With reconnect_delay 1 and a maximum of 30, successive waits are 1, 2, 4, 8, 16, 30, 30
    // seconds.
    next_attempt = Clock::now() + std::chrono::seconds(delay);
    delay = std::min(delay * 2, options.reconnect_delay_max);
  }

  void SendWaiting() {
    while (true) {
      Message msg;
      {
        std::lock_guard lock(m);
        // The identity goes first and ignores the in-flight cap.
        if (identity_due) {
          msg = *identity;
          identity_due = false;
        } else if (pending.empty() || in_flight.size() >= kMaxInFlight) {
          return;
        } else {
          msg = std::move(pending.front());
          pending.pop_front();
        }
      }
      int mid = 0;
      // Published outside the lock so Publish callers are not held by the network call; QoS 1,
      // retained only for the identity.
      const int rc = mosquitto_publish(client, &mid, msg.topic.c_str(), static_cast<int>(msg.payload.size()),
                                       msg.payload.data(), 1, msg.retain);
      std::lock_guard lock(m);
      if (rc != MOSQ_ERR_SUCCESS) {
        // Not taken: it stays first in line for the next connection.
        if (msg.seq == identity_seq()) {
          identity_due = true;
        } else {
          pending.push_front(std::move(msg));
        }
        return;
      }
      // A lost copy of the identity is not queued again (Drop leaves it out):
      // the next connect sends it anyway.
      in_flight.emplace(mid, std::move(msg));
    }
  }

  // What Flush waits to empty and what queue_limit is measured against.
  std::size_t WaitingLocked() const { return pending.size() + in_flight.size(); }
};

MqttPublisher::MqttPublisher(MqttUrl url, MqttOptions options) : s_(std::make_unique<State>()) {
  InitLibraryOnce();
  // The default client id is "ddhost-" and the process id.
  if (options.client_id.empty()) options.client_id = "ddhost-" + std::to_string(::getpid());
  // Refused before the network thread starts.
  if (options.queue_limit == 0) throw std::runtime_error("the MQTT queue must hold at least one sample");
  s_->url = std::move(url);
  s_->options = std::move(options);
  s_->delay = s_->options.reconnect_delay;
  // The thread holds a raw State pointer; the destructor joins it before s_ releases the State.
  s_->network = std::thread([state = s_.get()] { state->Run(); });
}

MqttPublisher::~MqttPublisher() {
  {
    // The flag is set under the lock that Run reads it with; call Flush first to send what is
    // queued.
    std::lock_guard lock(s_->m);
    s_->stop = true;
  }
  s_->network.join();
}

void MqttPublisher::SetDevice(std::int64_t manufacturer, std::int64_t device_type, std::int64_t device_id,
                              const nlohmann::json& identity) {
  std::lock_guard lock(s_->m);
  // Samples queued before this call keep their "PREFIX/unknown" topic.
  s_->device_topic = s_->url.prefix + "/" + MqttDeviceLevel(manufacturer, device_type, device_id);
  // The identity takes its seq from the same counter as the samples and is published retained.
  State::Message msg{s_->next_seq++, s_->device_topic + "/identity", identity.dump(), true};
  s_->identity = msg;
  s_->identity_due = true;
  s_->changed.notify_all();
}

void MqttPublisher::Publish(const std::string& variable, const nlohmann::json& payload) {
  // A variable name must form exactly one topic level.
  if (variable.empty() || variable.find_first_of("/+#") != std::string::npos) {
    throw std::invalid_argument("'" + variable + "' cannot name an MQTT topic level");
  }
  std::lock_guard lock(s_->m);
  const std::string base = s_->device_topic.empty() ? s_->url.prefix + "/unknown" : s_->device_topic;
  // The limit counts pending and in-flight messages, but only pending ones are dropped, oldest
  // first: with a limit of 3, two in flight and one pending, that one gives way. When every
  // waiting message is in flight, the total grows past the limit.
  if (s_->WaitingLocked() >= s_->options.queue_limit && !s_->pending.empty()) {
    s_->pending.pop_front();  // the oldest waiting sample gives way
    ++s_->stats.dropped;
  }
  s_->pending.push_back({s_->next_seq++, base + "/" + variable, payload.dump(), false});
  ++s_->stats.queued;
}

bool MqttPublisher::Flush(double seconds) {
  std::unique_lock lock(s_->m);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // True once everything, the identity included, has been acknowledged before the deadline; false
  // on timeout.
  return s_->changed.wait_until(lock, deadline, [&] { return s_->WaitingLocked() == 0 && !s_->identity_due; });
}

MqttStats MqttPublisher::stats() const {
  std::lock_guard lock(s_->m);
  MqttStats out = s_->stats;
  // The waiting count is taken at the moment of the call.
  out.waiting = s_->WaitingLocked();
  return out;
}

std::string MqttPublisher::DeviceTopic() const {
  std::lock_guard lock(s_->m);
  return s_->device_topic;
}

}  // namespace host
