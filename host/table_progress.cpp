/*
 * Turns the values that table methods assign to their status and progress callbacks into job
 * progress for an observer. The constructor maps parameter indexes back to variable names and
 * hooks OnCallback into the runtime; the destructor undoes that hook, so the runtime must outlive
 * this object. Status 7 or 9 opens a phase with its count at zero, and progress values count only
 * while a phase is open.
 */
#include "host/table_progress.h"

#include "host/transfer.h"

namespace host {
namespace {

constexpr std::int32_t kEntryReadTable = 7;
constexpr std::int32_t kEntryWriteTable = 9;

// "StatusCallback_01" -> "2": the table as the user counts them.
std::string TableNumber(const std::string& name) {
  // Any other name, including one shorter than two characters, is taken as table 1.
  return name.size() >= 2 && name.compare(name.size() - 2, 2, "01") == 0 ? "2" : "1";
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TableProgress::TableProgress(MethodRuntime& runtime, ProgressObserver& observer)
    : runtime_(runtime), host_(runtime.host()), observer_(observer) {
  for (const auto& [name, index] : ParameterIndexes(host_)) names_[index] = name;
  runtime_.SetCallbackObserver([this](const std::string& name, std::int32_t value) { OnCallback(name, value); });
}

TableProgress::~TableProgress() { runtime_.SetCallbackObserver(nullptr); }

void TableProgress::OnCallback(const std::string& name, std::int32_t value) {
  if (StartsWith(name, "StatusCallback_")) {
    if (value == kEntryReadTable || value == kEntryWriteTable) {
      phase_ = value == kEntryReadTable ? Phase::Read : Phase::Write;
      job_ = std::string(phase_ == Phase::Read ? "table read " : "table write ") + TableNumber(name);
      done_ = 0;
      observer_.Progress(job_, "", 0, kValuesPerTable);
    } else if (phase_ != Phase::Idle && value != 0) {
      // Status 0 leaves the phase open; a closing status reports Finished once, since the phase is
      // then Idle.
      phase_ = Phase::Idle;
      observer_.Finished(job_);
    }
    return;
  }
  if (!StartsWith(name, "ProgressCallback_") || phase_ == Phase::Idle) return;
  // A read's closing "progress 0" comes before its closing status: the count
  // stops at the table's size.
  if (done_ < kValuesPerTable) ++done_;
  std::string item;
  const Variant index = host_.GetValue("variable_array_index");
  // An empty index, or one missing from the map, leaves the item empty.
  if (auto it = names_.find(index.AsInt()); !index.IsEmpty() && it != names_.end()) item = it->second;
  observer_.Progress(job_, item, done_, kValuesPerTable);
}

}  // namespace host
