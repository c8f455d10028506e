// The simulated device's state file (--device sim:FILE) as found on disk:
// any text is taken whole or refused with std::invalid_argument, the device
// then unchanged; a state taken up saves back to a state that loads again
// to the same device.
#include <stdexcept>

#include "device/simulated_quendal.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  device::SimulatedQuendal quendal;
  const std::string factory = quendal.SaveState();
  try {
    quendal.LoadState(text);
  } catch (const std::invalid_argument&) {
    fuzz::Check(quendal.SaveState() == factory);  // all or nothing
    return 0;
  }
  const std::string saved = quendal.SaveState();
  device::SimulatedQuendal again;
  again.LoadState(saved);
  fuzz::Check(again.SaveState() == saved);
  return 0;
}
