#include "catalog/texts.h"

#include <array>
#include <cstdint>

#include "catalog/names.h"

namespace quendal::catalog {
namespace kept {

std::array<std::atomic<const Text*>, kSlots> slots{};

// Two threads that fill the same slot at once keep the first text and drop
// the second.
const std::string& Find(std::string_view literal, std::size_t slot) {
  for (std::size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) & (kSlots - 1)) {
    const Text* k = slots[slot].load(std::memory_order_acquire);
    if (k == nullptr) {
      auto* fresh = new Text{literal.data(), literal.size(), std::string(literal)};
      if (slots[slot].compare_exchange_strong(k, fresh, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
        return fresh->text;
      }
      delete fresh;  // k is the text the other thread kept
    }
    if (k->data == literal.data() && k->size == literal.size()) return k->text;
  }
  // Every slot taken: not reached with the module's own texts. A few texts
  // at once may be in use by one host call (a description and its help).
  thread_local std::array<std::string, 8> overflow;
  thread_local std::size_t next = 0;
  std::string& text = overflow[next++ % overflow.size()];
  text.assign(literal);
  return text;
}

}  // namespace kept

}  // namespace quendal::catalog
