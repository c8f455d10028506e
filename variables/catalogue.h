#pragma once
// Every variable's row, part by part, joined to the item list while the
// module is compiled: each registered variable has exactly one row, every
// row is well formed, and the rows are found by registration position.
#include <array>
#include <span>
#include <string_view>

#include "variables/rows/analog_inputs.h"
#include "variables/rows/calculated_values.h"
#include "variables/rows/code_tables.h"
#include "variables/rows/display.h"
#include "variables/rows/hart_universal.h"
#include "variables/rows/locals.h"
#include "variables/rows/outputs.h"
#include "variables/rows/points.h"
#include "variables/rows/system.h"

namespace quendal::variables {

inline constexpr std::span<const VarDef> kParts[] = {
    system::kRows,
    display::kRows,
    channels::analog_inputs::kInput1,
    channels::analog_inputs::kInput2,
    channels::analog_inputs::kInput1Range,
    channels::analog_inputs::kInput2Range,
    channels::calculated_values::kCalc1,
    channels::calculated_values::kCalc2,
    channels::calculated_values::kMath,
    channels::points::kRows,
    channels::outputs::kOutput1,
    channels::outputs::kOutput2,
    channels::outputs::kRelay1,
    channels::outputs::kRelay2,
    hart_universal::kRows,
    code_tables::kRows,
    locals::kRows,
    locals::kToolRows,
};

inline constexpr std::size_t kVariableCount = catalog::kVariableNames.size();

// What is wrong with a row, or empty: an enumeration without entries, limits
// out of order, a rule kind without its rule, an action or unit naming
// nothing.
constexpr std::string_view ProblemOf(const VarDef& row) {
  const Type& t = row.type;
  if (!row.name.registered()) return "names no registered variable";
  if (t.code == kEnum && t.entries.empty() && t.groups.empty() && t.borrow_values.empty()) {
    return "enumeration without entries";
  }
  if (t.code == kBitEnum && t.bits.empty() && t.borrow_values.empty()) {
    return "bit enumeration without bits";
  }
  if (!t.borrow_values.empty() && !t.borrow_from.registered()) {
    return "borrows entries from no variable";
  }
  if (t.min.present() && t.max.present() && t.min.value > t.max.value) {
    return "minimum above maximum";
  }
  if (row.handling.kind == Handling::Kind::Rule && row.handling.rule == nullptr) {
    return "handling by rule without a rule";
  }
  if ((row.validity.kind == validity::Rule::Kind::Conditional) != (row.validity.when != nullptr)) {
    return "validity condition without a conditional rule, or the other way round";
  }
  // A pair names the variable's own post_edit_/post_write_ twins (post-read
  // actions take the post-edit twins).
  for (const Actions* a : {&row.post_edit, &row.post_read, &row.post_write}) {
    if (a->kind == Actions::Kind::Named && !a->first.registered()) return "actions name no method";
    if (a->kind == Actions::Kind::Pair || a->kind == Actions::Kind::PairOnlineFirst) {
      const std::string_view prefix = a == &row.post_write ? "post_write_" : "post_edit_";
      for (std::string_view twin : {"_online", "_offline"}) {
        if (catalog::FindMethod({prefix, row.name.text(), twin}) < 0) {
          return "actions name a twin that is no method";
        }
      }
    }
  }
  if (!row.unit.constant.empty() && row.unit.from.registered()) return "two units";
  return {};
}

// Deliberately not constexpr: reaching one while compiling stops the build.
void TwoRowsForOneVariable();
void RegisteredVariableWithoutRow();
void RowNotWellFormed();

constexpr std::array<const VarDef*, kVariableCount> RowsByPosition() {
  std::array<const VarDef*, kVariableCount> rows{};
  for (std::span<const VarDef> part : kParts) {
    for (const VarDef& row : part) {
      if (!ProblemOf(row).empty()) RowNotWellFormed();
      auto& slot = rows[static_cast<std::size_t>(row.name.position())];
      if (slot != nullptr) TwoRowsForOneVariable();
      slot = &row;
    }
  }
  for (const VarDef* row : rows) {
    if (row == nullptr) RegisteredVariableWithoutRow();
  }
  return rows;
}

// The row of every registered variable, by registration position.
inline constexpr std::array<const VarDef*, kVariableCount> kRowsByPosition = RowsByPosition();

// Every row's action lists with their methods found, by registration position.
constexpr std::array<RowActions, kVariableCount> ActionsByPosition() {
  std::array<RowActions, kVariableCount> all{};
  for (std::size_t i = 0; i < kVariableCount; ++i) {
    const VarDef& row = *kRowsByPosition[i];
    all[i] = {Resolve(row.post_edit, "post_edit_", row.name),
              Resolve(row.post_read, "post_edit_", row.name),
              Resolve(row.post_write, "post_write_", row.name)};
  }
  return all;
}
inline constexpr std::array<RowActions, kVariableCount> kActionsByPosition = ActionsByPosition();

}  // namespace quendal::variables
