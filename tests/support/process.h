#pragma once
// ddhost as a running process the test can watch and signal: standard
// output and error each on a pipe or on a pseudo-terminal, read as they come.
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fixture.h"

namespace testing_support {

struct ProcessOptions {
  bool stdout_terminal = false;  // standard output on a pseudo-terminal
  bool stderr_terminal = false;  // standard error on one (the same when both)
  EnvChanges env{};
};

class DdhostProcess {
 public:
  DdhostProcess(const std::vector<std::string>& args, ProcessOptions options = {});
  ~DdhostProcess();  // ends the process if it still runs
  DdhostProcess(const DdhostProcess&) = delete;
  DdhostProcess& operator=(const DdhostProcess&) = delete;

  // True once `needle` turned up on standard output (or the terminal).
  bool WaitForOutput(const std::string& needle, std::chrono::milliseconds limit);
  void Signal(int signal);
  pid_t pid() const { return pid_; }
  // The exit status; -1 when it did not end within the limit (it is killed)
  // or ended by a signal.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

  std::string out();       // what standard output received
  std::string err();       // what standard error received
  std::string terminal();  // what the pseudo-terminal received

 private:
  void Read(int fd, std::string* into);
  pid_t pid_ = -1;
  std::mutex m_;
  std::string out_, err_, terminal_;
  std::vector<std::thread> readers_;
};

// Runs ddhost to the end with these streams (see ProcessOptions).
struct TerminalResult {
  int exit_code = -1;
  std::string out, err, terminal;
};
TerminalResult RunDdhostWith(const std::vector<std::string>& args, ProcessOptions options);

}  // namespace testing_support
