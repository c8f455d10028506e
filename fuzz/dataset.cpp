// Datasets as they arrive from a disk, a colleague or a damaged transfer:
// any text is either taken whole into the host or refused with one sentence
// (JobFailure), never with a library's exception. A text the host takes is
// then downloaded into the simulated Quendal: the download either ends well
// or fails saying so, and a failure that says nothing was written leaves
// every setting of the device as it was.
#include "fuzz/fuzz_input.h"
#include "fuzz/simulated_line.h"

namespace {

bool SaysNothingWasWritten(const std::string& text) {
  return text.find("nothing was written") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    host::Host offline(fuzz::Module());
    offline.Initialize();
    try {
      host::LoadDataset(offline, text, "the dataset");
    } catch (const host::JobFailure&) {
      return 0;  // refused, in words
    }
  }

  fuzz::SimulatedLine line;
  const auto before = fuzz::Settings(*line.quendal);
  try {
    host::DownloadDataset(*line.jobs, text, "the dataset", {});
  } catch (const host::JobFailure& e) {
    if (SaysNothingWasWritten(e.what())) fuzz::Check(fuzz::Settings(*line.quendal) == before);
  }
  return 0;
}
