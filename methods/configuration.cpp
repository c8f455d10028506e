#include "methods/run.h"

namespace quendal::methods {

std::span<const BodyDef> ConfigurationBodies() { return {}; }

}  // namespace quendal::methods
