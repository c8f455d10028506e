#pragma once
// The post-edit actions, by family; PostEditBodies() joins them.
#include <span>

#include "methods/run.h"

namespace quendal::methods {

std::span<const BodyDef> TankUnitBodies();      // tank linearisation, input and calculated-value units
std::span<const BodyDef> SourceBodies();        // output and relay sources
std::span<const BodyDef> MirrorBodies();        // mirror parameters
std::span<const BodyDef> DeviceSetupBodies();   // decimal places and device options

}  // namespace quendal::methods
