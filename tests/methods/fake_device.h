#pragma once
// The stand-in device now lives with the shared test support.
#include "tests/support/fake_device.h"
