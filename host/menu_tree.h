#pragma once
// A menu tree as a user meets it: every menu computed with the current
// values, submenus opened in place, each variable with the label, validity
// and handling the module gives it now, and methods as such.
#include <string>
#include <string_view>
#include <vector>

#include "host/describe.h"

namespace host {

// {"kind": "menu", "name", "label", "text", "entries": [...]} where an entry is
// a menu of the same form, {"kind": "variable", "name", "label", "text",
// "value", "valid", "read", "write"}, {"kind": "method", "name", "label",
// "text", "valid"}, or {"kind": <item kind>, "name"} for anything else.
// "label" is the LocalizedText as the module set it (null when it set none),
// "text" what a user of language `lang` reads. A menu that would contain
// itself is shown with "recursive": true and no entries.
// A variable node also carries "shown": its value as a user reads it (display
// format, enumeration text in `lang`, unit), null when it holds none.
// Variables the module shows as invalid are left out unless `all`.
Json MenuTree(Host& host, const std::string& root, std::string_view lang, bool all = true);

// The languages the module's texts carry ("en" for the default part), sorted.
std::vector<std::string> ModuleLanguages(Host& host);

// The host's status words in one of the module's languages (English where
// it has none): "invalid", "read only", "read/write", "write only", "no access", "method".
std::string StatusWord(const std::string& word, std::string_view lang);

}  // namespace host
