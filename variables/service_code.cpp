/*
 * Fixes the service code once, during static initialisation, from an environment variable, with a
 * fallback default.
 */
#include "variables/service_code.h"

#include <cstdlib>
#include <string>

namespace quendal::variables {
namespace {

constexpr int kDefaultServiceCode = 8261;

int ReadServiceCode() {
  const char* text = std::getenv("QUENDAL_SERVICE_CODE");
  if (text == nullptr || *text == '\0') return kDefaultServiceCode;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // strtol skips leading spaces, so " 42" is accepted but "42 " or "4x" is not.
  if (*end != '\0' || value < 0 || value > 9999) return kDefaultServiceCode;
  return static_cast<int>(value);
}

const int service_code = ReadServiceCode();

}  // namespace

int ServiceCode() { return service_code; }

}  // namespace quendal::variables
