// `ddhost web` with the simulated Quendal connected, fed any bytes as one
// browser connection's requests: see fuzz/web_browser.h for what must hold.
#include "fuzz/web_browser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::AnswerAsWebPage(data, size, true);
  return 0;
}
