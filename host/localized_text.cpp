/*
 * Splits a localized text at each "|xx|" tag into a default part and tagged variants, then answers
 * from those parts: ResolveText picks one part through a fallback chain, AllTexts keeps the
 * non-empty texts, and LanguageTags reports each part's tag.
 */
#include "host/localized_text.h"

#include <optional>
#include <vector>

namespace host {
namespace {

bool IsTagLetter(char c) { return c >= 'a' && c <= 'z'; }

// A variant begins where "|xx|" stands; any other '|' belongs to the text.
bool TagAt(std::string_view text, std::size_t i) {
  // Testing i + 3 < size first keeps every index read in range; "a|bc" or an uppercase "|DE|" is
  // no tag.
  return i + 3 < text.size() && text[i] == '|' && IsTagLetter(text[i + 1]) &&
         IsTagLetter(text[i + 2]) && text[i + 3] == '|';
}

struct Part {
  std::string_view tag;  // empty for the default part
  std::string_view text;
};

std::vector<Part> Split(std::string_view text) {
  std::vector<Part> parts;
  std::string_view tag;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!TagAt(text, i)) continue;
    // The part before a tag is always pushed, so a text that opens with a tag gets an empty
    // default part and parts is never empty: "Hi|de|Hallo" gives {"", "Hi"}, {"de", "Hallo"}.
    parts.push_back({tag, text.substr(start, i - start)});
    tag = text.substr(i + 1, 2);
    start = i + 4;
    i += 3;
  }
  parts.push_back({tag, text.substr(start)});
  return parts;
}

std::optional<std::string_view> Variant(const std::vector<Part>& parts, std::string_view tag) {
  // Starting at 1 keeps the default part from matching; a tag given twice yields its first
  // variant.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].tag == tag) return parts[i].text;
  }
  return std::nullopt;
}

}  // namespace

std::string ResolveText(std::string_view text, std::string_view lang) {
  const auto parts = Split(text);
  if (auto wanted = Variant(parts, lang)) return std::string(*wanted);
  // For "|de|Hallo|fr|Salut" in "it": no "it" variant, empty default, no "en", so "Hallo".
  if (!parts.front().text.empty()) return std::string(parts.front().text);
  if (auto english = Variant(parts, "en")) return std::string(*english);
  return parts.size() > 1 ? std::string(parts[1].text) : std::string();
}

std::vector<std::string> AllTexts(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& part : Split(text)) {
    if (!part.text.empty()) out.emplace_back(part.text);
  }
  return out;
}

std::vector<std::string> LanguageTags(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& part : Split(text)) out.emplace_back(part.tag.empty() ? "en" : part.tag);
  return out;
}

}  // namespace host
