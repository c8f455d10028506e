#include "methods/run.h"

namespace quendal::methods {

std::span<const BodyDef> HookBodies() { return {}; }

}  // namespace quendal::methods
