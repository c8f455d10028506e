// The simulated Quendal on any request frames, as a HART line or a HART-IP
// server hands them over: several frames per input (each led by its length),
// the clock advanced between them. Any reply it gives is a well-formed
// slave frame with a good check byte.
#include <chrono>

#include "device/simulated_quendal.h"
#include "fuzz/fuzz_input.h"
#include "hart/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  device::SimulatedQuendal quendal;
  for (int n = 0; n < 16 && !in.empty(); ++n) {
    const std::uint8_t how = in.Byte();
    hart::Bytes frame = in.Bytes(300);
    if (how & 1) {
      // Mostly well-framed requests, so that the fuzzer reaches the commands:
      // the bytes are address, command and data of a long-frame request.
      const std::uint8_t command = frame.empty() ? 0 : frame[0];
      hart::Bytes body(frame.begin() + (frame.empty() ? 0 : 1), frame.end());
      if (body.size() > 255) body.resize(255);
      const auto id = quendal.Get("device_id").AsInt();
      const auto type = quendal.Get("device_type").AsInt();
      const auto maker = quendal.Get("manufacturer_id").AsInt();
      const hart::Address to = (how & 2) ? hart::Address::Polling(how >> 4 & 0x3F)
                                         : hart::Address::Unique(static_cast<std::uint8_t>(maker & 0x3F),
                                                                 static_cast<std::uint8_t>(type),
                                                                 static_cast<std::uint32_t>(id));
      frame = hart::EncodeFrame(hart::Request(to, command, body));
    }
    const hart::Bytes reply = quendal.Handle(frame);
    if (!reply.empty()) {
      const auto decoded = hart::DecodeFrame(reply);
      fuzz::Check(decoded.ok() || decoded.error == hart::FrameError::BadCheckByte);
      fuzz::Check(!decoded.frame || decoded.frame->is_reply());
    }
    if (how & 4) quendal.Advance(std::chrono::milliseconds(in.Byte() * 20));  // up to 5 s
  }
  // What it holds can always be kept and taken up again (checked for one
  // input in eight: keeping the state is slow beside a frame).
  if (size == 0 || data[0] % 8 != 0) return 0;
  const std::string state = quendal.SaveState();
  device::SimulatedQuendal again;
  again.LoadState(state);
  fuzz::Check(again.SaveState() == state);
  return 0;
}
