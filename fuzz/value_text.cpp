// A value as typed on the command line, read by the host: any text gives a
// value (number or text) and never throws.
#include "fuzz/fuzz_input.h"
#include "host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const hostmodel::Variant v = host::ParseValue(text);
  (void)v.AsText();
  (void)v.AsDouble();
  (void)v.AsInt();
  return 0;
}
