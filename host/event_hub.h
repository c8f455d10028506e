#pragma once
// The event streams of `ddhost web`: every open stream has its own short
// queue, so that a job or the sampler hands an event to all of them without
// ever waiting for a browser; a stream whose reader falls behind loses its
// oldest events, never blocks the others.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace host {

class EventStream {
 public:
  explicit EventStream(std::string lang) : lang_(std::move(lang)) {}
  const std::string& lang() const { return lang_; }
  // Queues one event (its text as sent); drops the oldest past `limit`.
  void Push(std::string event, std::size_t limit);
  // Waits up to `limit` for events; empty when none came (or closed).
  std::vector<std::string> Take(std::chrono::milliseconds limit);
  void Close();
  bool closed();

 private:
  std::string lang_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::string> queue_;
  bool closed_ = false;
};

class EventHub {
 public:
  explicit EventHub(std::size_t max_streams, std::size_t queue_limit = 256)
      : max_streams_(max_streams), queue_limit_(queue_limit) {}
  // A new stream; nullptr when as many are open as allowed.
  std::shared_ptr<EventStream> Open(const std::string& lang);
  void Remove(const std::shared_ptr<EventStream>& stream);
  // "event: NAME\ndata: DATA\n\n" to every stream (of that language, when given).
  void Send(const std::string& name, const std::string& data, const std::string* lang = nullptr);
  std::set<std::string> Languages();
  std::size_t size();
  void CloseAll();

  static std::string Format(const std::string& name, const std::string& data);

 private:
  std::size_t max_streams_;
  std::size_t queue_limit_;
  std::mutex m_;
  std::vector<std::shared_ptr<EventStream>> streams_;
  bool closed_ = false;
};

}  // namespace host
