#pragma once
// The progress bar of the command line: drawn on standard error only when
// it is a terminal, and never with --json; one line, redrawn in place, that
// shows the job, how far it is and the item moved last, and goes away when
// the job ends.
#include <memory>
#include <string>

#include "host/method_runtime.h"
#include "host/progress.h"
#include "host/table_progress.h"

namespace cli {

class ProgressBar final : public host::ProgressObserver {
 public:
  // Draws on `fd` when `draw` is true (the caller decides; see ForStandardError).
  ProgressBar(int fd, bool draw);
  ~ProgressBar() override;

  // A bar on standard error when it is a terminal and the output is not JSON.
  static std::unique_ptr<ProgressBar> ForStandardError(bool json);

  void Progress(std::string_view job, std::string_view item, std::size_t done, std::size_t total) override;
  void Finished(std::string_view job) override;
  bool drawing() const { return draw_; }
  // The bar as a job's observer: none when it draws nothing, so that the
  // job makes no item labels for it.
  host::ProgressObserver* observer() { return draw_ ? this : nullptr; }

 private:
  void Write(const std::string& text);
  int fd_;
  bool draw_;
  bool shown_ = false;
};

// The bar of a linearisation table transfer, driven by the table method's
// own progress values while it lives.
struct TableProgressBar {
  std::unique_ptr<ProgressBar> bar;
  std::unique_ptr<host::TableProgress> progress;
};
TableProgressBar ShowTableProgress(host::MethodRuntime& runtime, bool json);

// "[#####-----]" as block characters, `width` cells.
std::string BarCells(std::size_t done, std::size_t total, std::size_t width);

}  // namespace cli
