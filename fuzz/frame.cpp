// The HART frame decoder on any bytes: it never reads outside them, and a
// frame it accepts encodes back to the same bytes (after the preambles).
#include "fuzz/fuzz_input.h"
#include "hart/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  hart::DecodeOptions options;
  options.min_preambles = in.Byte() % 4;
  const auto bytes = in.Rest();
  const hart::DecodeResult result = hart::DecodeFrame(bytes, options);
  fuzz::Check(result.ok() == result.message.empty());
  (void)hart::FrameErrorName(result.error);
  if (!result.frame) return 0;
  const hart::Frame& frame = *result.frame;
  (void)hart::CommErrorText(frame.response_code());
  (void)frame.payload();
  if (!result.ok()) return 0;
  const hart::Bytes again = hart::EncodeFrame(frame);
  const auto redecoded = hart::DecodeFrame(again, options);
  fuzz::Check(redecoded.ok());
  fuzz::Check(redecoded.frame->command == frame.command && redecoded.frame->data == frame.data &&
              redecoded.frame->type == frame.type &&
              redecoded.frame->address.unique == frame.address.unique);
  // The frame's bytes after its preambles are the ones decoded.
  std::size_t skip = 0;
  while (skip < bytes.size() && bytes[skip] == 0xFF) ++skip;
  std::size_t skip_again = 0;
  while (skip_again < again.size() && again[skip_again] == 0xFF) ++skip_again;
  fuzz::Check(std::equal(bytes.begin() + skip, bytes.end(), again.begin() + skip_again, again.end()));
  return 0;
}
