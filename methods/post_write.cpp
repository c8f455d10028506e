#include "methods/run.h"

namespace quendal::methods {

std::span<const BodyDef> PostWriteBodies() { return {}; }

}  // namespace quendal::methods
