#pragma once
// A program running beside a test (ddhost serve, socat, tshark): started
// without a shell, its first line of standard output read, stopped with
// SIGTERM (or another signal) when the test is done.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

class Background {
 public:
  // Starts the program; when first_line is set, waits (up to 20 s) for the
  // first line it prints on standard output.
  explicit Background(std::vector<std::string> args, bool first_line = true, bool quiet_stderr = false) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      if (quiet_stderr) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    if (!first_line) return;
    pollfd p{out_, POLLIN, 0};
    char c;
    while (::poll(&p, 1, 20000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') line_ += c;
  }
  ~Background() { Stop(SIGTERM); }
  // Stops the program and waits for it; its exit status (or -signal).
  int Stop(int signal = SIGTERM) {
    if (pid_ > 0) {
      ::kill(pid_, signal);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    return status_;
  }
  const std::string& first_line() const { return line_; }
  // The text after the last ':' of the first line (a port), e.g. "43121".
  std::string Port() const {
    const auto colon = line_.rfind(':');
    return colon == std::string::npos ? "" : line_.substr(colon + 1);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = 0;
  std::string line_;
};

}  // namespace testing_support
