// A test's code on a thread of its own, so that a hang can be timed out and a fault told
// apart from the test program's own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>

namespace sim {

// Starts body on a new thread under the calling thread's x87 and SSE control words (a new
// thread starts with the system's, and the tests set the host's on their own thread). The
// worker writes its id to *workerId, when given, before body runs, so that a fault handler
// knows it from its first instruction on. body must outlive the thread. Returns the
// thread's handle for the caller to wait on and close, or null when none could be started.
HANDLE StartWorkerThread(const std::function<void()>& body, DWORD* workerId = nullptr,
                         size_t stackBytes = 0);

}  // namespace sim
