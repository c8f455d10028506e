/*
 * Each event is formatted once and then copied into every open stream's own queue. EventHub keeps
 * the list of streams under its own lock, and Send pushes into each stream that matches. Each
 * EventStream guards its queue with a separate mutex and wakes the reader blocked in Take.
 * CloseAll marks the hub closed, so Open returns nullptr from then on, and it closes every stream,
 * which wakes all of their readers.
 */
#include "host/event_hub.h"

#include <algorithm>

namespace host {

void EventStream::Push(std::string event, std::size_t limit) {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return;
    // After Close, pushes are ignored. Past the limit the oldest events are dropped from the
    // front: with a limit of 256, the 257th push drops the first event.
    queue_.push_back(std::move(event));
    while (queue_.size() > limit) queue_.pop_front();
  }
  cv_.notify_one();
}

std::vector<std::string> EventStream::Take(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_);
  // Returns on timeout, on close or on the first event, and drains the whole queue at once. On
  // timeout the result can be empty.
  cv_.wait_for(lock, limit, [&] { return closed_ || !queue_.empty(); });
  std::vector<std::string> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return out;
}

void EventStream::Close() {
  {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
  }
  cv_.notify_all();
}

bool EventStream::closed() {
  std::lock_guard<std::mutex> lock(m_);
  return closed_;
}

std::shared_ptr<EventStream> EventHub::Open(const std::string& lang) {
  std::lock_guard<std::mutex> lock(m_);
  // Refuses once the hub is closed, or when max_streams_ are open. Only Remove frees a slot.
  if (closed_ || streams_.size() >= max_streams_) return nullptr;
  streams_.push_back(std::make_shared<EventStream>(lang));
  return streams_.back();
}

void EventHub::Remove(const std::shared_ptr<EventStream>& stream) {
  std::lock_guard<std::mutex> lock(m_);
  streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

std::string EventHub::Format(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

// Formatting happens once, before the lock. Each Push then takes its stream's own mutex while the
// hub's lock is held: hub first, then stream.
void EventHub::Send(const std::string& name, const std::string& data, const std::string* lang) {
  const std::string event = Format(name, data);
  std::lock_guard<std::mutex> lock(m_);
  for (const auto& s : streams_) {
    if (!lang || s->lang() == *lang) s->Push(event, queue_limit_);
  }
}

std::set<std::string> EventHub::Languages() {
  std::lock_guard<std::mutex> lock(m_);
  std::set<std::string> out;
  for (const auto& s : streams_) out.insert(s->lang());
  return out;
}

std::size_t EventHub::size() {
  std::lock_guard<std::mutex> lock(m_);
  return streams_.size();
}

void EventHub::CloseAll() {
  std::lock_guard<std::mutex> lock(m_);
  closed_ = true;
  for (const auto& s : streams_) s->Close();
}

}  // namespace host
