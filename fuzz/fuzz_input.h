#pragma once
// Takes a fuzzer's bytes apart into the choices a target makes: small
// numbers, texts and values. Running out of bytes gives zeros and empty
// texts, so that every input, however short, is a valid run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t remaining() const { return size_ - pos_; }

  std::uint8_t Byte() { return empty() ? 0 : data_[pos_++]; }
  bool Bool() { return Byte() & 1; }
  // A number in [0, n) (n > 0).
  std::size_t Below(std::size_t n) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && !empty(); ++i) v = (v << 8) | Byte();
    return n == 0 ? 0 : v % n;
  }
  std::int64_t Int64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
    return static_cast<std::int64_t>(v);
  }
  // Doubles a device description meets: ordinary ones, and the awkward
  // ones (NaN, infinities, huge, tiny, negative zero) often.
  double Double() {
    switch (Byte() % 8) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return Bool() ? std::numeric_limits<double>::infinity()
                            : -std::numeric_limits<double>::infinity();
      case 2: return Bool() ? 1e308 : -1e308;
      case 3: return -0.0;
      case 4: return static_cast<double>(static_cast<std::int8_t>(Byte()));
      default: {
        std::uint64_t bits = static_cast<std::uint64_t>(Int64());
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
    }
  }
  // A text of at most `max` bytes, its length taken first.
  std::string Text(std::size_t max) {
    // The length is read before what is left is measured: as arguments of
    // one call the two would be taken in either order.
    const std::size_t wanted = Below(max + 1);
    const std::size_t n = std::min(wanted, remaining());
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::vector<std::uint8_t> Bytes(std::size_t max) {
    const std::string s = Text(max);
    return {s.begin(), s.end()};
  }
  std::span<const std::uint8_t> Rest() {
    std::span<const std::uint8_t> r(data_ + pos_, size_ - pos_);
    pos_ = size_;
    return r;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A finding the sanitizers cannot see (a wrong result rather than a bad
// access): stop here so that the fuzzer keeps the input.
[[noreturn]] inline void Fail() { __builtin_trap(); }
inline void Check(bool ok) {
  if (!ok) Fail();
}

}  // namespace fuzz
