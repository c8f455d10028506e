#pragma once
// A menu tree as a user meets it: every menu computed with the current
// values, submenus opened in place, each variable with the label, validity
// and handling the module gives it now, and methods as such.
#include <string>
#include <string_view>

#include "host/describe.h"

namespace host {

// {"kind": "menu", "name", "label", "text", "entries": [...]} where an entry is
// a menu of the same form, {"kind": "variable", "name", "label", "text",
// "value", "valid", "read", "write"}, {"kind": "method", "name", "label",
// "text", "valid"}, or {"kind": <item kind>, "name"} for anything else.
// "label" is the LocalizedText as the module set it (null when it set none),
// "text" what a user of language `lang` reads. A menu that would contain
// itself is shown with "recursive": true and no entries.
Json MenuTree(Host& host, const std::string& root, std::string_view lang);

}  // namespace host
