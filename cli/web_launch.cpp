// ddhost web, as ddhost runs it: the same command line handed to ddhost-web
// beside this program, which replaces this process (same process id, same
// terminal, same exit status). Every other command runs without loading
// the HTTP server's libraries.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/web.h"

namespace cli {

int Web(GlobalOptions& options, const WebOptions&) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw JobError("cannot find where ddhost is installed to start its web page");
  const std::string program = (self.parent_path() / "ddhost-web").string();
  if (options.argv == nullptr) throw JobError("ddhost web cannot be started from here");
  ::execv(program.c_str(), options.argv);
  throw JobError("cannot start the web page's program " + program + " (" + std::strerror(errno) +
                 "); build ddhost again (make build)");
}

}  // namespace cli
