#include "methods/run.h"

namespace quendal::methods {

std::span<const BodyDef> PostEditBodies() { return {}; }

}  // namespace quendal::methods
