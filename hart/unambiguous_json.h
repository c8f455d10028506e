#pragma once
// JSON read so that it means one thing. A member name given twice in one
// object is valid JSON, but which of the two counts is up to the reader
// (nlohmann-json keeps the last, other tools the first): a configuration
// or a device's state that depends on that is refused instead. Both the
// host (datasets) and the simulated device (its state file) read through
// here; it sits with the frames because the simulated device, being
// firmware, reaches nothing above them.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hart {

// A member name given twice in one object: the name, and the name of the
// member the object is (or whose list holds it), empty at the top.
class RepeatedKey : public std::runtime_error {
 public:
  RepeatedKey(std::string key, std::string within)
      : std::runtime_error("\"" + key + "\" is given twice" + (within.empty() ? "" : " in \"" + within + "\"")),
        key_(std::move(key)),
        within_(std::move(within)) {}
  const std::string& key() const { return key_; }
  const std::string& within() const { return within_; }

 private:
  std::string key_;
  std::string within_;
};

// Parses `text` as BasicJson::parse does (its parse_error for damaged
// JSON); throws RepeatedKey for a member name given twice in one object.
template <class BasicJson>
BasicJson ParseUnambiguous(const std::string& text) {
  using Event = typename BasicJson::parse_event_t;
  struct Open {
    bool object = false;
    std::string name;            // the member it is, or whose list holds it
    std::set<std::string> keys;  // the member names read so far (objects)
  };
  std::vector<Open> open;
  std::string key;  // the last member name read
  auto check = [&](int /*depth*/, Event event, BasicJson& parsed) {
    switch (event) {
      case Event::object_start:
      case Event::array_start: {
        std::string name = open.empty() ? std::string() : open.back().object ? key : open.back().name;
        open.push_back({event == Event::object_start, std::move(name), {}});
        break;
      }
      case Event::object_end:
      case Event::array_end:
        open.pop_back();
        break;
      case Event::key:
        key = parsed.template get<std::string>();
        if (!open.back().keys.insert(key).second) throw RepeatedKey(key, open.back().name);
        break;
      default:
        break;
    }
    return true;
  };
  return BasicJson::parse(text, check);
}

}  // namespace hart
