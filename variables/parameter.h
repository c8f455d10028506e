#pragma once
// A device parameter named in a method body: its index, fixed when the
// module is compiled. A name the item list does not hold, or a variable the
// device does not hold under an index, does not compile. The indexes come
// from the variables' rows through a header the build writes.
#include <cstdint>

#include "catalog/items.h"
#include "variables/generated/parameter_indexes.h"

namespace quendal::variables {

static_assert(std::size(generated::kIndexByPosition) == catalog::kVariableNames.size());

// Deliberately not constexpr: reaching it while compiling stops the build.
void NotADeviceParameter();

class Parameter {
 public:
  // No parameter: the end of a shorter list in a table of fixed length.
  constexpr Parameter() = default;
  consteval Parameter(const char* name) : Parameter(catalog::VariableName(name)) {}
  consteval Parameter(catalog::VariableName name) : Parameter(At(name.position())) {}
  // The parameter at a registration position, for tables generated while
  // compiling; a position without an index stops the build there as well.
  static constexpr Parameter At(int position) {
    const std::int32_t index = generated::kIndexByPosition[position];
    if (index < 0) NotADeviceParameter();
    return Parameter(catalog::VariableName::AtPosition(position), index);
  }

  constexpr catalog::VariableName name() const { return name_; }
  constexpr std::int32_t index() const { return index_; }
  constexpr bool present() const { return index_ >= 0; }
  // Where a step wants the variable rather than its index.
  constexpr operator std::string_view() const { return name_.text(); }

 private:
  constexpr Parameter(catalog::VariableName name, std::int32_t index)
      : name_(name), index_(index) {}
  catalog::VariableName name_;
  std::int32_t index_ = -1;
};

}  // namespace quendal::variables
