// ddhost web: the options of the command and the job that serves the page.
#pragma once

#include <string>
#include <vector>

#include "cli/cli.h"

namespace cli {

struct WebOptions {
  std::string listen = "127.0.0.1:8080";
  std::string dataset;
  double interval = 1.0;
  std::vector<std::string> device_sets;
};

// Serves the page and its API until interrupted. ddhost-web serves it
// itself; ddhost hands the whole command line over to ddhost-web beside it
// (the HTTP server is linked into that program only).
int Web(GlobalOptions& options, const WebOptions& o);

}  // namespace cli
