// The progress bar: drawn on a terminal, absent in a pipe and with --json;
// the table methods' own progress values drive it.
#include "cli/progress_bar.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "tests/support/process.h"

namespace {

using testing_support::ProcessOptions;
using testing_support::RunDdhostWith;

// Reads until read returns 0 or fails; on a pty master whose slave has been closed, Linux returns
// an error, which ends the loop.
std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

TEST(ProgressBar, DrawsOneLineInPlaceAndClearsItAtTheEnd) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = 60;
  // The 60-column window size is the width the bar must fit within.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  {
    // The true flag makes the bar draw; the inner block destroys it before the slave side is
    // closed, so everything it wrote can be drained.
    cli::ProgressBar bar(slave, true);
    bar.Progress("upload", "", 0, 4);
    bar.Progress("upload", "Param_AI_Unit_0", 1, 4);
    bar.Progress("upload", "Param_AI_Damping_0 with a name far too long for the width of this terminal", 4, 4);
    bar.Finished("upload");
  }
  ::close(slave);
  const std::string drawn = Drain(master);
  ::close(master);
  // Each draw is a carriage return, the job, 24 bar cells, done/total, two spaces, the item and an
  // erase-to-end-of-line sequence.
  EXPECT_NE(drawn.find("\rupload " + cli::BarCells(1, 4, 24) + " 1/4  Param_AI_Unit_0\x1b[K"), std::string::npos)
      << drawn;
  EXPECT_NE(drawn.find(" 4/4  Param_AI_Damping_0"), std::string::npos);
  // At 60 columns the long item name is cut before its last word.
  EXPECT_EQ(drawn.find("terminal"), std::string::npos) << "a line longer than the terminal is cut";
  // The last four bytes are a carriage return and an erase-line sequence, which remove the bar.
  EXPECT_EQ(drawn.substr(drawn.size() - 4), "\r\x1b[K") << "the bar goes away at the end";
  EXPECT_EQ(drawn.find('\n'), std::string::npos) << "redrawn in place, never a new line";
}

TEST(ProgressBar, WithoutATerminalNothingIsWritten) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  {
    // With false nothing reaches the pipe, not even the end-of-job clear.
    cli::ProgressBar bar(p[1], false);
    bar.Progress("upload", "x", 1, 2);
    bar.Finished("upload");
  }
  ::close(p[1]);
  EXPECT_EQ(Drain(p[0]), "");
  ::close(p[0]);
  // With a total of 0 all three cells are the unfilled kind; with 5 done out of 4, both cells are
  // full, so the bar is capped.
  EXPECT_EQ(cli::BarCells(0, 0, 3), "\u2591\u2591\u2591");
  EXPECT_EQ(cli::BarCells(5, 4, 2), "\u2588\u2588") << "never more than full";
}

TEST(ProgressBar, TableTransfersShowTheMethodsProgressOnATerminalOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string job, last_item;
  };
  const Case cases[] = {
      {{"table", "read", "1"}, "table read 1", "Param_Calc_LinY_32_0"},
      {{"table", "read", "2"}, "table read 2", "Param_Calc_LinY_32_1"},
      {{"table", "write", "1", "--point", "0:0", "--point", "10:50"}, "table write 1", "Param_Calc_LinY_32_0"},
  };
  for (const auto& c : cases) {
    // With stderr a pipe, a successful table job writes nothing there.
    const auto piped = RunDdhostWith(c.args, {});
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(piped.err, "") << "nothing extra in a pipe";

    // stderr_terminal runs the job with stderr on a terminal, whose output is captured in
    // terminal.
    const auto shown = RunDdhostWith(c.args, ProcessOptions{.stderr_terminal = true});
    ASSERT_EQ(shown.exit_code, 0) << shown.terminal;
    EXPECT_EQ(shown.out, piped.out) << "the bar goes to standard error only";
    const std::string& t = shown.terminal;
    // Each table transfer has 64 values; the bar starts at 0/64 with no item.
    EXPECT_NE(t.find("\r" + c.job + " " + cli::BarCells(0, 64, 24) + " 0/64\x1b[K"), std::string::npos) << t;
    EXPECT_NE(t.find(" 1/64  Param_Calc_LinX_1_"), std::string::npos) << t;
    EXPECT_NE(t.find(" 33/64  Param_Calc_LinY_1_"), std::string::npos) << t;
    EXPECT_NE(t.find(cli::BarCells(64, 64, 24) + " 64/64  " + c.last_item + "\x1b[K"), std::string::npos) << t;
    // The count never goes past the total.
    EXPECT_EQ(t.find("65/64"), std::string::npos) << t;
    EXPECT_EQ(t.substr(t.size() - 4), "\r\x1b[K") << "cleared before the job ends";
  }
  const auto json = RunDdhostWith({"table", "read", "1", "--json"}, ProcessOptions{.stderr_terminal = true});
  EXPECT_EQ(json.exit_code, 0);
  // --json suppresses the bar even on a terminal.
  EXPECT_EQ(json.terminal, "") << "--json draws no bar";
}

}  // namespace
