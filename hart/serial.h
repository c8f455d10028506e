#pragma once
// HART over a serial line through a HART modem: 1200 baud, 8 data bits, odd
// parity, 1 stop bit; the request carrier (RTS) is keyed around each frame
// a station sends. A master waits for the start of a reply for its response
// time-out, tries again after it, and leaves a gap between transactions so
// that another master may take the line.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "hart/transport.h"

namespace hart::serial {

// One character on the line: start bit, 8 data bits, parity, stop bit at 1200 baud.
inline constexpr std::chrono::microseconds kCharacterTime{11 * 1000000 / 1200};
// The primary master's response time-out: 33 character times.
inline constexpr auto kMasterTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(33 * kCharacterTime);
// The quiet time a master leaves after a transaction: 8 character times.
inline constexpr auto kFrameGap = std::chrono::duration_cast<std::chrono::milliseconds>(8 * kCharacterTime);
// Inside a frame no gap may be longer than this; a frame that stalls is dropped.
inline constexpr auto kCharacterGap = std::chrono::duration_cast<std::chrono::milliseconds>(20 * kCharacterTime);
// The longest frame a station sends: 20 preambles, delimiter, 5 address
// bytes, 3 expansion bytes, command, byte count, 255 data bytes, check byte.
inline constexpr std::size_t kMaxFrameCharacters = 20 + 1 + 5 + 3 + 1 + 1 + 255 + 1;
// How long that frame takes on the line (about 2.6 s). A try ends at its
// time-out plus this much, however slowly the characters of a frame trickle
// in or however many frames for others pass by meanwhile.
inline constexpr auto kMaxFrameTime =
    std::chrono::ceil<std::chrono::milliseconds>(static_cast<long>(kMaxFrameCharacters) * kCharacterTime);

// "serial:/dev/ttyUSB0" names the port; nullopt for other texts.
std::optional<std::string> ParseUrl(const std::string& url);

// Opens and sets up a serial port (or pseudo-terminal) for HART; throws TransportError.
int OpenLine(const std::string& path);

// Collects the bytes of one frame from a line: skips preambles and noise,
// knows from delimiter and byte count where the frame ends.
class FrameReader {
 public:
  explicit FrameReader(std::size_t min_preambles = 2) : min_preambles_(min_preambles) {}
  // Feeds one byte; true when it completes a frame (then frame() holds it,
  // preambles included, until the next Feed).
  bool Feed(std::uint8_t byte);
  void Reset();
  const Bytes& frame() const { return frame_; }
  bool busy() const { return !frame_.empty(); }

 private:
  std::size_t min_preambles_;
  std::size_t preambles_ = 0;
  std::size_t lead_ = 0;  // preambles kept in front of the frame
  Bytes frame_;
  bool complete_ = false;
};

// A master on the line.
class Master final : public Transport {
 public:
  Master(std::string path, TransportOptions options);
  ~Master() override;
  Bytes Exchange(ByteSpan request) override;
  Bytes Poll(ByteSpan request, std::chrono::milliseconds timeout) override;
  std::string Describe() const override { return "serial:" + path_; }

 private:
  Bytes Transact(ByteSpan request, int retries, std::chrono::milliseconds timeout);
  // One try: send, then wait for a reply frame; empty when none came. A
  // reply must begin within the time-out and be whole by kMaxFrameTime after it.
  Bytes Try(ByteSpan request, std::chrono::milliseconds timeout);
  std::string path_;
  TransportOptions options_;
  int fd_ = -1;
  std::chrono::steady_clock::time_point quiet_since_{};
};

// A slave on the line: reads request frames and answers what the device
// answers, as a field device does.
class Slave {
 public:
  using Device = std::function<Bytes(ByteSpan frame)>;
  Slave(std::string path, Device device);
  // Takes an open line (a pseudo-terminal's master side, for instance).
  Slave(int fd, Device device);
  ~Slave();
  // Serves until stop becomes true (checked several times a second).
  void Run(const std::atomic<bool>& stop);

 private:
  int fd_ = -1;
  bool owned_ = true;
  Device device_;
};

// Keys the request carrier; does nothing on lines without modem control.
void SetCarrier(int fd, bool on);
// Writes all bytes with the carrier keyed and waits until they are out.
void SendFrame(int fd, ByteSpan bytes);

}  // namespace hart::serial
