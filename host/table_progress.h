#pragma once
// The linearisation table methods report their phase and progress through
// their status and progress callbacks (StatusCallback_0t, ProgressCallback_0t).
// This turns those values into progress of a job: a read enters with status
// ENTRY_READ_TABLE (7), a write with ENTRY_WRITE_TABLE (9); from there every
// progress assignment follows one point value moved (reads count 0..63 or
// 1..64, writes send 1 after each value), 64 values per table (32 points, X
// and Y); any other status ends the phase. The item is the parameter under
// the index the method sent last (variable_array_index).
#include <cstdint>
#include <map>
#include <string>

#include "host/method_runtime.h"
#include "host/progress.h"

namespace host {

class TableProgress {
 public:
  static constexpr std::size_t kValuesPerTable = 64;

  // Watches the runtime's callbacks until destroyed.
  TableProgress(MethodRuntime& runtime, ProgressObserver& observer);
  ~TableProgress();
  TableProgress(const TableProgress&) = delete;
  TableProgress& operator=(const TableProgress&) = delete;

  // One value a table method assigned to a status or progress callback.
  void OnCallback(const std::string& name, std::int32_t value);

 private:
  enum class Phase { Idle, Read, Write };
  MethodRuntime& runtime_;
  Host& host_;
  ProgressObserver& observer_;
  std::map<std::int64_t, std::string> names_;  // parameter index -> variable
  Phase phase_ = Phase::Idle;
  std::string job_;
  std::size_t done_ = 0;
};

}  // namespace host
