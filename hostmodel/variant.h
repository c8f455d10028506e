#pragma once
// Values as they cross between the module and the host.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace hostmodel {

template <class T>
using Ptr = std::shared_ptr<T>;

// Booleans cross the interface as 16-bit -1 (true) and 0 (false).
using VBool = std::int16_t;
inline constexpr VBool kTrue = -1;
inline constexpr VBool kFalse = 0;
constexpr VBool ToVBool(bool b) { return b ? kTrue : kFalse; }

// Item kinds of the registry.
enum class ItemKind : std::int32_t {
  Variable = 0,
  Command = 1,
  Menu = 2,
  Method = 4,
  Array = 8,
  Collection = 9,
};

// A tagged value: what the host stores for a variable and what several
// operations take. The alternative kept tells the width the module chose
// (a 16-bit integer limit is not the same as a double one).
class Variant {
 public:
  using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, std::int64_t, float,
                               double, std::string>;

  Variant() = default;
  Variant(std::int16_t v) : v_(v) {}
  Variant(std::int32_t v) : v_(v) {}
  Variant(std::int64_t v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  bool IsInteger() const {
    return std::holds_alternative<std::int16_t>(v_) || std::holds_alternative<std::int32_t>(v_) ||
           std::holds_alternative<std::int64_t>(v_);
  }
  bool IsFloating() const {
    return std::holds_alternative<float>(v_) || std::holds_alternative<double>(v_);
  }
  const Storage& storage() const { return v_; }

  // Numeric view: empty counts as 0; a text counts as the number it spells, else 0.
  double AsDouble() const;
  std::int64_t AsInt() const;
  // Text view: a text as it is, a number in its shortest form, empty as "".
  std::string AsText() const;

  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

 private:
  Storage v_;
};

inline double Variant::AsDouble() const {
  struct V {
    double operator()(std::monostate) const { return 0; }
    double operator()(std::int16_t v) const { return v; }
    double operator()(std::int32_t v) const { return v; }
    double operator()(std::int64_t v) const { return static_cast<double>(v); }
    double operator()(float v) const { return v; }
    double operator()(double v) const { return v; }
    double operator()(const std::string& s) const {
      try {
        std::size_t used = 0;
        double d = std::stod(s, &used);
        return used == s.size() ? d : 0;
      } catch (...) {
        return 0;
      }
    }
  };
  return std::visit(V{}, v_);
}

inline std::int64_t Variant::AsInt() const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  double d = AsDouble();
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(d);
}

inline std::string Variant::AsText() const {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int16_t v) const { return std::to_string(v); }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(float v) const {
      char buf[32];
      for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
      }
      return buf;
    }
    std::string operator()(double v) const { return Shortest(v); }
    std::string operator()(const std::string& s) const { return s; }
    static std::string Shortest(double d) {
      char buf[32];
      for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
      }
      return buf;
    }
  };
  return std::visit(V{}, v_);
}

}  // namespace hostmodel
