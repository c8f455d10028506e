#pragma once
// The menu tree in the form the web page draws it: each variable with its
// text, help, value as held and as a technician reads it, unit, whether it
// may be edited, and its type as the module computes it now (limits, the
// entries it offers, the length of a text) so the page can check an entry
// before sending it.
#include <string>

#include "host/describe.h"

namespace host {

// The tree under the menu `root`, texts in `lang`; variables and methods
// the module shows as invalid are kept, with "valid": false.
Json PageMenu(Host& host, const std::string& root, const std::string& lang);

// One variable's node of that tree.
Json PageVariable(Host& host, const std::string& name, const std::string& lang);

// The value as a technician reads it: the enumeration entry's text, the
// number in its display format, the text itself; without the unit.
std::string DisplayText(Host& host, const std::string& name, const Variant& value, const std::string& lang);

}  // namespace host
