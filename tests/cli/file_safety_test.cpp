// The files ddhost reads and writes, as a user names them: a link is
// followed and stays a link, a device or pipe is written into and never
// replaced, nothing but a file of sensible size is read, one run at a time
// has a sim:FILE device, an output never lands on that device's state, and
// output that cannot reach standard output fails the job.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "host/audit_log.h"
#include "tests/cli/background.h"
#include "tests/support/device_folder.h"
#include "tests/support/fixture.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandResult;
using testing_support::Content;
using testing_support::Put;
using testing_support::RunDdhost;

// A file of `bytes` that takes no room on the disk.
void Sparse(const fs::path& path, std::uintmax_t bytes) {
  Put(path, "");
  fs::resize_file(path, bytes);
}

bool IsKind(const fs::path& path, fs::file_type kind) { return fs::symlink_status(path).type() == kind; }

class FileSafety : public testing_support::DeviceFolder {
 protected:
  // A dataset as upload makes it, from the factory setup.
  std::string Dataset(const std::string& name = "quendal.json") {
    const std::string path = Path(name);
    const auto r = RunDdhost({"upload", "--out", path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return path;
  }
  // Runs ddhost, stopped after a minute should it wait for ever on a file.
  static CommandResult RunGuarded(const std::vector<std::string>& args, const testing_support::EnvChanges& env = {}) {
    testing_support::DdhostProcess p(args, {.env = env});
    CommandResult r;
    r.exit_code = p.Wait(std::chrono::seconds(60));
    r.out = p.out();
    r.err = p.err();
    return r;
  }
  std::size_t Entries() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }
};

// Every job that writes a file through a link writes the file the link
// names; the link stays, and no temporary file is left beside either.
TEST_F(FileSafety, AnOutputThroughALinkReplacesTheFileItNamesAndTheLinkStays) {
  const std::string dataset = Dataset();
  fs::create_directory(dir_ / "kept");
  struct Case {
    std::string what;
    std::vector<std::string> args;  // LINK stands for the link
    std::string before;             // the named file's content before (none: it does not exist yet)
    std::string marker;             // in its content after
  };
  const Case cases[] = {
      {"upload", {"upload", "--out", "LINK"}, "old", "\"values\""},
      {"upload to a file not there yet", {"upload", "--out", "LINK"}, "", "\"values\""},
      {"report", {"report", dataset, "--html", "LINK"}, "old", "<!DOCTYPE html>"},
      {"edit of a dataset", {"edit", "Param_AI_Damping_0", "2.5", "--offline", "--dataset", "LINK"}, Content(dataset),
       "\"raw\": 2.5"},
      {"sim:FILE", {"--device", "sim:LINK", "write", "Param_AI_Tag_0", "LINKED-1"}, "", "LINKED-1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path target = dir_ / "kept" / ("target" + std::to_string(n) + ".json");
    const fs::path link = dir_ / ("link" + std::to_string(n++) + ".json");
    if (!c.before.empty()) Put(target, c.before);
    fs::create_symlink(fs::path("kept") / target.filename(), link);
    std::vector<std::string> args;
    for (auto a : c.args) {
      if (a == "LINK") a = link.string();
      if (a == "sim:LINK") a = "sim:" + link.string();
      args.push_back(a);
    }
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_TRUE(IsKind(link, fs::file_type::symlink)) << c.what << ": the link was replaced";
    EXPECT_NE(Content(target).find(c.marker), std::string::npos) << c.what << ": the named file was not written";
  }
  const auto kept_entries = std::distance(fs::directory_iterator(dir_ / "kept"), fs::directory_iterator());
  EXPECT_EQ(kept_entries, 5 + 1) << "the five files and the sim:FILE lock, no temporary file";

  // A link into a folder that does not exist is refused, and left as it is.
  const fs::path dangling = dir_ / "dangling.json";
  fs::create_symlink("no/such/folder/x.json", dangling);
  const auto r = RunDdhost({"upload", "--out", dangling.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("whose folder does not exist"), std::string::npos) << r.err;
  EXPECT_TRUE(IsKind(dangling, fs::file_type::symlink));
}

// A pipe is written into, never replaced by a file; one nobody reads from
// is refused rather than waited on.
TEST_F(FileSafety, APipeIsWrittenIntoAndNeverReplaced) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto unread = RunGuarded({"upload", "--out", fifo});
  EXPECT_EQ(unread.exit_code, 1);
  EXPECT_NE(unread.err.find("nothing reads from"), std::string::npos) << unread.err;
  EXPECT_TRUE(IsKind(fifo, fs::file_type::fifo));

  // With a reader: the dataset comes through the pipe.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto run = std::async(std::launch::async, [&] { return RunDdhost({"upload", "--out", fifo}); });
  std::string got;
  for (bool ended = false;;) {
    pollfd p{reader, POLLIN, 0};
    ::poll(&p, 1, 100);
    char buffer[4096];
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (ended) break;
    ended = run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  ::close(reader);
  const auto r = run.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(got.find("\"values\""), std::string::npos) << "the dataset did not come through the pipe";
  EXPECT_TRUE(IsKind(fifo, fs::file_type::fifo));
}

// --out naming ddhost's own standard output through a link (as /dev/stdout
// is one) writes into it, whatever it is (here a file the caller opened).
TEST_F(FileSafety, AnOutputLinkedToStandardOutputWritesIntoIt) {
  const std::string link = Path("stdout");
  fs::create_symlink("/proc/self/fd/1", link);
  const auto r = RunDdhost({"upload", "--out", link});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\"values\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("uploaded "), std::string::npos) << r.out;
  EXPECT_TRUE(IsKind(link, fs::file_type::symlink));
  EXPECT_EQ(Entries(), 1u) << "no temporary file";
}

// Device nodes made here, in the test's own folder (making them needs root).
TEST_F(FileSafety, ADeviceIsWrittenIntoAndAFullOneFails) {
  const std::string full = Path("full"), null = Path("null");
  if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0 ||
      ::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "device nodes cannot be made here (not root)";
  }
  auto r = RunDdhost({"upload", "--out", full});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
  EXPECT_TRUE(IsKind(full, fs::file_type::character));
  r = RunDdhost({"upload", "--out", null});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(IsKind(null, fs::file_type::character));
  EXPECT_EQ(Entries(), 2u) << "no temporary file";
}

// A pipe, a device or a file far too large is refused as a dataset, a state
// file or the audit log, in one line, before any of it is used.
TEST_F(FileSafety, OnlyFilesOfSensibleSizeAreRead) {
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = Path("device");
  fs::create_symlink("/dev/null", device);  // only ever read
  const std::string huge = Path("huge.json");
  Sparse(huge, (std::uintmax_t{64} << 20) + 1);
  const std::string state = Path("state.json");
  const std::string audit = Path("audit.jsonl");
  Sparse(audit, host::kAuditLogReadLimit + 1);

  struct Case {
    std::vector<std::string> args;
    std::string why;
    testing_support::EnvChanges env{};
  };
  std::vector<Case> cases;
  for (const auto& [file, why] : std::vector<std::pair<std::string, std::string>>{
           {fifo, "it is a pipe, not a file"}, {device, "it is a device, not a file"}, {huge, "more than 64 MiB"}}) {
    cases.push_back({{"--device", "sim:" + state, "download", file}, why});
    cases.push_back({{"--device", "sim:" + state, "diff", file, "device"}, why});
    cases.push_back({{"report", file, "--html", Path("report.html")}, why});
    cases.push_back({{"menu", "offline", file}, why});
    cases.push_back({{"edit", "Param_AI_Damping_0", "2.5", "--offline", "--dataset", file}, why});
    cases.push_back({{"--device", "sim:" + file, "read", "Param_AI_Damping_0"}, why});
  }
  cases.push_back({{"--device", "sim:" + state, "write", "Param_AI_Damping_0", "3"}, "pipe", {{"DDHOST_AUDIT_LOG", fifo}}});
  cases.push_back({{"log"}, "pipe", {{"DDHOST_AUDIT_LOG", fifo}}});
  cases.push_back({{"log"}, "device", {{"DDHOST_AUDIT_LOG", device}}});
  cases.push_back({{"log"}, "larger than 256 MiB", {{"DDHOST_AUDIT_LOG", audit}}});

  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "identify"}).exit_code, 0);
  const std::string before = Content(state);
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const auto r = RunGuarded(c.args, c.env);
    EXPECT_EQ(r.exit_code, 1) << line;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << ": " << r.err;
    EXPECT_TRUE(IsKind(fifo, fs::file_type::fifo)) << line;
    EXPECT_EQ(fs::file_size(huge), (std::uintmax_t{64} << 20) + 1) << line;
  }
  EXPECT_EQ(Content(state), before) << "the device took nothing";
  EXPECT_FALSE(fs::exists(Path("report.html")));
}

// Two runs at once against one sim:FILE: the second waits for the first,
// and both writes are kept.
TEST_F(FileSafety, RunsAtOnceOnOneSimulatedDeviceKeepEveryWrite) {
  const std::string state = Path("c2.json");
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "identify"}).exit_code, 0);
  for (int round = 0; round < 3; ++round) {
    const std::string first = std::to_string(3 + round), second = std::to_string(10 + round);
    testing_support::DdhostProcess a({"--device", "sim:" + state, "write", "Param_AI_Damping_0", first});
    testing_support::DdhostProcess b({"--device", "sim:" + state, "write", "Param_AI_Damping_1", second});
    ASSERT_EQ(a.Wait(), 0) << a.err();
    ASSERT_EQ(b.Wait(), 0) << b.err();
    for (const auto& [name, value] : {std::pair{"Param_AI_Damping_0", first}, {"Param_AI_Damping_1", second}}) {
      const auto r = RunDdhost({"--device", "sim:" + state, "read", name, "--json"});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(nlohmann::json::parse(r.out)["value"], std::stod(value)) << name << " in round " << round;
    }
  }
}

// A run that keeps the device (here a server of it) is waited for up to
// --connect-timeout, then refused; reading jobs too, since they write the
// state back as well.
TEST_F(FileSafety, ADeviceHeldByAnotherRunIsRefusedAfterTheWait) {
  const std::string state = Path("held.json");
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "HELD-1"}).exit_code, 0);
  const std::string before = Content(state);
  {
    testing_support::Background serve({DDHOST_PATH, "--device", "sim:" + state, "serve", "--port", "0"});
    ASSERT_NE(serve.first_line().find("serving"), std::string::npos) << serve.first_line();
    for (const auto& job : std::vector<std::vector<std::string>>{{"write", "Param_AI_Tag_0", "LOST-1"},
                                                                 {"read", "Param_AI_Tag_0"}}) {
      std::vector<std::string> args = {"--device", "sim:" + state, "--connect-timeout", "0.2"};
      args.insert(args.end(), job.begin(), job.end());
      const auto r = RunDdhost(args);
      EXPECT_EQ(r.exit_code, 1) << job[0];
      EXPECT_NE(r.err.find("in use by another ddhost run"), std::string::npos) << r.err;
      EXPECT_EQ(Content(state), before) << job[0];
    }
  }
  const auto r = RunDdhost({"--device", "sim:" + state, "read", "Param_AI_Tag_0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("HELD-1"), std::string::npos) << r.out;
}

// An output file that is the sim:FILE state file, under any of its names,
// is refused before anything is done: the state written after the job
// would take its place.
TEST_F(FileSafety, AnOutputOnTheSimulatedDevicesStateFileIsRefused) {
  const std::string dataset = Dataset();
  const std::string state = Path("state.json");
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "write", "Param_AI_Tag_0", "MINE-1"}).exit_code, 0);
  fs::create_hard_link(state, Path("hard.json"));
  fs::create_symlink("state.json", Path("soft.json"));
  const std::string before = Content(state);
  const std::string device = "sim:" + state;
  const std::vector<std::vector<std::string>> jobs = {
      {"--device", device, "upload", "--out", state},
      {"--device", device, "upload", "--out", (dir_ / "." / "state.json").string()},
      {"--device", device, "upload", "--out", Path("hard.json")},
      {"--device", device, "upload", "--out", Path("soft.json")},
      {"--device", "sim:" + Path("soft.json"), "upload", "--out", state},
      {"--device", device, "report", dataset, "--html", state},
      {"--device", device, "watch", "Param_ActAI1", "--count", "1", "--interval", "0.01", "--csv", state},
  };
  for (const auto& args : jobs) {
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 2) << args[2] << " " << args.back();
    EXPECT_NE(r.err.find("keeps its state in"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Content(state), before) << args[2] << " " << args.back();
  }
}

// What a command prints that cannot reach standard output (a pipe whose
// reader has gone) fails the command, once, in one line.
TEST_F(FileSafety, OutputThatCannotBeWrittenFailsTheCommand) {
  const std::string dataset = Dataset();
  const std::string audit = Path("audit.jsonl");
  ASSERT_EQ(RunDdhost({"write", "Param_AI_Damping_0", "3"}, {{"DDHOST_AUDIT_LOG", audit}}).exit_code, 0);
  const std::string err_file = Path("err.txt");
  auto run = [&](const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int out[2];
      if (::pipe(out) != 0) ::_exit(126);
      ::close(out[0]);
      ::dup2(out[1], 1);
      const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, 2);
      ::signal(SIGPIPE, SIG_IGN);
      ::setenv("DDHOST_AUDIT_LOG", audit.c_str(), 1);
      std::vector<std::string> copy = args;
      std::vector<char*> argv{const_cast<char*>(DDHOST_PATH)};
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(DDHOST_PATH, argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Content(err_file)};
  };
  const std::vector<std::vector<std::string>> commands = {
      {"read", "Param_AI_Damping_0"}, {"read", "Param_AI_Damping_0", "--json"},
      {"diff", dataset, dataset},     {"log"},
      {"info"},                       {"upload"},
      {"report", dataset, "--html", "-"},
  };
  for (const auto& args : commands) {
    const auto [code, err] = run(args);
    EXPECT_EQ(code, 1) << args[0];
    const std::string line = "cannot write to standard output";
    EXPECT_NE(err.find(line), std::string::npos) << args[0] << ": " << err;
    EXPECT_EQ(err.find(line), err.rfind(line)) << args[0] << ": said twice: " << err;
  }
}

}  // namespace
