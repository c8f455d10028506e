/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP. The first signal sets the host's stop
 * request and writes a note to standard error with write(); a second signal restores the default
 * action and raises it again, which ends the process.
 */
#include "cli/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "host/stop_request.h"

namespace cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int signal_number) {
  if (host::StopRequested()) {
    // Asked twice: the user will not wait for the closing steps.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  host::RequestStop();
  static constexpr char kNote[] =
      "\nddhost: stopping after the current step and closing the job (press Ctrl-C again to quit at once)\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kNote, std::size(kNote) - 1);
}

}  // namespace

void StopAtNextStepOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigemptyset(&action.sa_mask);
  // All three signals are blocked while the handler runs, so one arriving mid-handler waits its
  // turn.
  for (const int s : kSignals) ::sigaddset(&action.sa_mask, s);
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
}

}  // namespace cli
