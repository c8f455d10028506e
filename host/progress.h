#pragma once
// How a job tells whoever shows it how far it has come. Jobs call the
// observer after each item they transfer; the command line draws a bar on a
// terminal, other front ends do what suits them. An observer never changes
// the job: it only looks.
#include <cstddef>
#include <string_view>

namespace host {

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // `done` of `total` items of `job` ("upload", "table read 1") are through;
  // `item` names the one transferred last (empty before the first).
  virtual void Progress(std::string_view job, std::string_view item, std::size_t done, std::size_t total) = 0;
  // The job ended, complete or not: whatever shows it may go.
  virtual void Finished(std::string_view job) { (void)job; }
};

// An observer that shows nothing (in a pipe, with --json).
class NoProgress final : public ProgressObserver {
 public:
  void Progress(std::string_view, std::string_view, std::size_t, std::size_t) override {}
};

}  // namespace host
