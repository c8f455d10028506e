#pragma once
// The module's icons as a browser shows them: a picture from an icon
// resource (bottom-up BGR or BGRA rows) written as a PNG file.
#include <optional>
#include <string>

#include "hostmodel/module.h"

namespace host {

// The PNG file of the picture; nullopt for a picture it cannot tell the
// colours of (no 24- or 32-bit rows, or fewer bytes than its size needs).
std::optional<std::string> PictureToPng(const hostmodel::Picture& picture);

}  // namespace host
