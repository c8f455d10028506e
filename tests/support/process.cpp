/*
 * Starts the ddhost binary as a child process. Its stdout and stderr each go to their own pipe, or
 * to one shared pseudo-terminal, and one reader thread per stream collects what arrives. Output is
 * appended to out_, err_ or terminal_ under m_, so WaitForOutput and the accessors can read while
 * the child still runs. Wait polls the child until it ends, or kills it at the limit, then joins
 * the readers so the collected text is complete; the destructor kills a child that still runs and
 * joins the readers that remain. RunDdhostWith chains these into a single run to the end.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

DdhostProcess::DdhostProcess(const std::vector<std::string>& args, ProcessOptions options) {
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  int master = -1, slave = -1;
  const bool tty = options.stdout_terminal || options.stderr_terminal;
  if (tty) {
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 40;
    // One pty serves both streams when both are asked for; its window is set to 100 columns by 40
    // rows.
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    // Output as the program wrote it, without "\n" turned into "\r\n".
    termios t{};
    ::tcgetattr(slave, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  // The copies dup2 makes in fds 1 and 2 do not carry O_CLOEXEC, so only those pipe ends stay open
  // across exec.
  if (!options.stdout_terminal && ::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (!options.stderr_terminal && ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    // setsid and TIOCSCTTY make the pty the child's controlling terminal, as for a program started
    // in a terminal.
    if (tty) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
    }
    ::dup2(options.stdout_terminal ? slave : out_pipe[1], 1);
    ::dup2(options.stderr_terminal ? slave : err_pipe[1], 2);
    // stdin reads from /dev/null, so the program never waits on input.
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::setenv("DDHOST_AUDIT_LOG", "/dev/null", 0);  // as RunDdhost: no trail unless asked for
    // The audit default uses overwrite 0, so an inherited DDHOST_AUDIT_LOG stays; options.env runs
    // after it and can still replace or remove it (an entry without a value unsets the variable).
    for (const auto& [name, value] : options.env) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    std::string exe = DDHOST_PATH;
    argv.push_back(exe.data());
    // args is copied because execv needs non-const char*; the copy lives until execv replaces the
    // process.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  // The parent closes its copies of the slave and of the write ends, so each reader sees EOF or
  // EIO once the child's side closes.
  if (tty) {
    ::close(slave);
    readers_.emplace_back([this, master] { Read(master, &terminal_); });
  }
  if (!options.stdout_terminal) {
    ::close(out_pipe[1]);
    readers_.emplace_back([this, fd = out_pipe[0]] { Read(fd, &out_); });
  }
  if (!options.stderr_terminal) {
    ::close(err_pipe[1]);
    readers_.emplace_back([this, fd = err_pipe[0]] { Read(fd, &err_); });
  }
}

DdhostProcess::~DdhostProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (auto& t : readers_) t.join();
}

void DdhostProcess::Read(int fd, std::string* into) {
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EOF, or EIO once the terminal's other side closed
    std::lock_guard lock(m_);
    into->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// Searches stdout and the terminal only, never err_, and polls every 10 ms.
bool DdhostProcess::WaitForOutput(const std::string& needle, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(m_);
      if (out_.find(needle) != std::string::npos || terminal_.find(needle) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void DdhostProcess::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

int DdhostProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // waitpid with WNOHANG returns 0 while the child still runs.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      // Readers are joined after the reap so all output written before the end is in the buffers;
      // clearing the list keeps the destructor from joining them again.
      for (auto& t : readers_) t.join();
      readers_.clear();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  for (auto& t : readers_) t.join();
  readers_.clear();
  // A death by signal gives -1, the same as a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DdhostProcess::out() {
  std::lock_guard lock(m_);
  return out_;
}
std::string DdhostProcess::err() {
  std::lock_guard lock(m_);
  return err_;
}
std::string DdhostProcess::terminal() {
  std::lock_guard lock(m_);
  return terminal_;
}

TerminalResult RunDdhostWith(const std::vector<std::string>& args, ProcessOptions options) {
  // Wait joins the readers before the accessors run, so the result holds all the output.
  DdhostProcess p(args, std::move(options));
  TerminalResult r;
  r.exit_code = p.Wait();
  r.out = p.out();
  r.err = p.err();
  r.terminal = p.terminal();
  return r;
}

}  // namespace testing_support
