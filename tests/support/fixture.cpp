/*
 * Loads the module into an in-process host, runs ddhost or another program as a child process, and
 * compares JSON documents. RunProgram forks and sends the child's stdout and stderr into temporary
 * files, then applies the environment changes and execs. The parent waits for the child, then
 * reads both files and removes them. SameJson reports a failure as a JSON patch from actual to
 * expected, showing at most 25 operations.
 */
#include "tests/support/fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace testing_support {

LoadedHost LoadHost() {
  LoadedHost h;
  // The module is declared before the host in LoadedHost, so the host is destroyed first.
  h.module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  h.host = std::make_unique<host::Host>(*h.module);
  h.host->Initialize();
  return h;
}

Json DescribeWith(host::Host& h, const std::vector<std::pair<std::string, host::Variant>>& sets,
                  const std::vector<std::string>& items) {
  // Assignments run in order, so a later pair for the same name wins.
  for (const auto& [name, value] : sets) h.SetValue(name, value);
  return host::Describe(h, items);
}

namespace {

std::string ReadAll(int fd) {
  std::string s;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

}  // namespace

CommandResult RunDdhost(const std::vector<std::string>& args) { return RunDdhost(args, {}); }

CommandResult RunDdhost(const std::vector<std::string>& args, const EnvChanges& env) {
  return RunProgram(DDHOST_PATH, args, env);
}

CommandResult RunProgram(const std::string& program, const std::vector<std::string>& args, const EnvChanges& env) {
  // Output goes through temporary files, so a large document cannot block.
  char out_name[] = "/tmp/ddhost_outXXXXXX";
  char err_name[] = "/tmp/ddhost_errXXXXXX";
  int out_fd = ::mkstemp(out_name);
  int err_fd = ::mkstemp(err_name);
  CommandResult result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // The audit trail of a test's writes goes nowhere unless the test asks
    // for it: no test writes into the home folder of whoever runs them.
    ::setenv("DDHOST_AUDIT_LOG", "/dev/null", 0);
    // Applied after the default, so a test can name its own audit log; nullopt removes the
    // variable.
    for (const auto& [name, value] : env) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    std::string exe = program;
    argv.push_back(exe.data());
    // Copies give execv the mutable char pointers it takes; exe is copied for the same reason.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives -1; a failed exec exits with 127.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::lseek(out_fd, 0, SEEK_SET);
  ::lseek(err_fd, 0, SEEK_SET);
  // The child's duplicated descriptors shared the file offset, which its writes left at the end,
  // hence the rewind before reading.
  result.out = ReadAll(out_fd);
  result.err = ReadAll(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  ::unlink(out_name);
  ::unlink(err_name);
  return result;
}

std::string ReadSourceFile(const std::string& relative_path) {
  // Paths are relative to QUENDAL_SOURCE_DIR, e.g. "tests/golden/commands.json".
  std::ifstream in(std::string(QUENDAL_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative_path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Json ReadGolden(const std::string& relative_path) { return Json::parse(ReadSourceFile(relative_path)); }

::testing::AssertionResult SameJson(const Json& expected, const Json& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // The patch lists the operations that turn actual into expected, on plain json copies of both
  // documents.
  auto patch = nlohmann::json::diff(nlohmann::json(actual), nlohmann::json(expected));
  std::ostringstream msg;
  msg << "documents differ (" << patch.size() << " operations to turn actual into expected):\n";
  int shown = 0;
  for (const auto& op : patch) {
    // After 25 operations a single "..." line stands for the rest.
    if (++shown > 25) {
      msg << "  ...\n";
      break;
    }
    const std::string path = op["path"].get<std::string>();
    msg << "  " << op["op"].get<std::string>() << ' ' << path;
    nlohmann::json::json_pointer ptr(path);
    nlohmann::json act(actual);
    // An "add" path is missing from actual, so only the expected value is shown; a "remove" has no
    // value, so only the actual one is.
    if (act.contains(ptr)) msg << "\n      actual:   " << act[ptr].dump();
    if (op.contains("value")) msg << "\n      expected: " << op["value"].dump();
    msg << '\n';
  }
  return ::testing::AssertionFailure() << msg.str();
}

}  // namespace testing_support
