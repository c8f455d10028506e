#pragma once
// The user's request to stop the running job (Ctrl-C). It is set from a
// signal handler, so it is only a lock-free flag; jobs look at it between
// their steps and then end as after a refused step, closing steps included.

namespace host {

inline constexpr const char* kStoppedByUser = "stopped at the user's request";

void RequestStop() noexcept;
bool StopRequested() noexcept;
// For tests that ask for a stop and go on in the same process.
void ClearStopRequest() noexcept;

}  // namespace host
