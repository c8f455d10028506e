#pragma once

namespace cli {

// From here on, Ctrl-C, a TERM or the terminal closing asks the running job
// to stop at its next step; it then closes as after a refused step (abort
// method, rollback, closing step), so the device is not left half-written.
// A second one ends ddhost at once.
void StopAtNextStepOnSignals();

}  // namespace cli
