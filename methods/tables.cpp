#include "methods/run.h"

namespace quendal::methods {

std::span<const BodyDef> TableBodies() { return {}; }

}  // namespace quendal::methods
