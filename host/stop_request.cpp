/*
 * Holds the user's stop request in one process-wide atomic flag, set, read and cleared with
 * relaxed ordering.
 */
#include "host/stop_request.h"

#include <atomic>

namespace host {
namespace {

std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

// Relaxed order is enough here because only the flag itself is shared through it.
void RequestStop() noexcept { stop_requested.store(true, std::memory_order_relaxed); }
bool StopRequested() noexcept { return stop_requested.load(std::memory_order_relaxed); }
void ClearStopRequest() noexcept { stop_requested.store(false, std::memory_order_relaxed); }

}  // namespace host
