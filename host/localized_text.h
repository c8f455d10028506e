#pragma once
// Showing a LocalizedText in one language. A text is a default part followed
// by variants "|xx|text" (xx a two-letter tag); the default part is English.
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The variant tagged `lang`; without one the default part, then the "en"
// variant, then the first variant there is; "" for an empty text.
std::string ResolveText(std::string_view text, std::string_view lang);

// Every language's text of a LocalizedText, the default part first, without
// empty ones.
std::vector<std::string> AllTexts(std::string_view text);
// The language tags the text carries; the default part counts as "en".
std::vector<std::string> LanguageTags(std::string_view text);

}  // namespace host
