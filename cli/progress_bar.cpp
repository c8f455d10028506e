/*
 * Draws a one-line progress bar on a file descriptor by returning to the start of the line with a
 * carriage return, writing the new text and erasing the rest of the line with ESC[K. Progress
 * builds "JOB CELLS DONE/TOTAL  ITEM", cuts it to fit the terminal and marks the line as shown;
 * Finished and the destructor erase the line only when it is shown. Write handles partial writes
 * and EINTR, and on any other failure turns drawing off for the rest of the job. ShowTableProgress
 * attaches a TableProgress only to a bar that draws.
 */
#include "cli/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace cli {
namespace {

constexpr std::size_t kCells = 24;

std::size_t TerminalWidth(int fd) {
  winsize ws{};
  // The ioctl fails when fd is not a terminal; a reported width under 20 columns also falls back
  // to 80.
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
  return 80;
}

// Cuts text to `width` characters, counting UTF-8 sequences as one.
std::string Fit(const std::string& text, std::size_t width) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Continuation bytes (10xxxxxx) are skipped, so a multi-byte character counts once and is
    // never split. The cut falls just before character number width+1: with width 3, "ab█c" gives
    // "ab█".
    if (chars++ == width) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string BarCells(std::size_t done, std::size_t total, std::size_t width) {
  // Rounds down and is capped at width when done exceeds total. Example: done 5, total 12, width
  // 24 gives 5*24/12 = 10 filled cells. A total of 0 gives an empty bar, not a division by zero.
  const std::size_t filled = total == 0 ? 0 : std::min(width, done * width / total);
  std::string out;
  for (std::size_t i = 0; i < width; ++i) out += i < filled ? "\u2588" : "\u2591";
  return out;
}

ProgressBar::ProgressBar(int fd, bool draw) : fd_(fd), draw_(draw) {}

ProgressBar::~ProgressBar() {
  if (shown_) Write("\r\x1b[K");
}

std::unique_ptr<ProgressBar> ProgressBar::ForStandardError(bool json) {
  return std::make_unique<ProgressBar>(STDERR_FILENO, !json && ::isatty(STDERR_FILENO) == 1);
}

void ProgressBar::Progress(std::string_view job, std::string_view item, std::size_t done, std::size_t total) {
  if (!draw_) return;
  std::string line = std::string(job) + " " + BarCells(done, total, kCells) + " " + std::to_string(done) + "/" +
                     std::to_string(total);
  if (!item.empty()) line += "  " + std::string(item);
  // One column less than the terminal keeps the line from wrapping, since a wrapped line could not
  // be redrawn in place by "\r".
  Write("\r" + Fit(line, TerminalWidth(fd_) - 1) + "\x1b[K");
  shown_ = true;
}

void ProgressBar::Finished(std::string_view) {
  if (!shown_) return;
  Write("\r\x1b[K");
  shown_ = false;
}

void ProgressBar::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      draw_ = false;  // the terminal went away: stop drawing, the job goes on
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

TableProgressBar ShowTableProgress(host::MethodRuntime& runtime, bool json) {
  TableProgressBar out;
  out.bar = ProgressBar::ForStandardError(json);
  // When the bar draws nothing, progress stays null and no TableProgress is attached.
  if (out.bar->drawing()) out.progress = std::make_unique<host::TableProgress>(runtime, *out.bar);
  return out;
}

}  // namespace cli
