/*
 * Runs a test body on a new thread that first takes on the starting thread's x87 and SSE control
 * words. StartWorkerThread saves both words in a heap block and hands it to CreateThread.
 * WorkerMain copies the block, frees it, records its id, loads the words and then calls the body.
 */
#include "simulated_host/worker_thread.h"

#include <cstdint>

namespace sim {
namespace {

struct WorkerStart {
    const std::function<void()>* body;
    DWORD* workerId;
    uint16_t x87Control;
    uint32_t sseControl;
};

DWORD WINAPI WorkerMain(void* parameter) {
    // The block is copied before it is freed, but the body pointer inside it still refers to the
    // caller's function object.
    const WorkerStart start = *static_cast<const WorkerStart*>(parameter);
    delete static_cast<const WorkerStart*>(parameter);
    if (start.workerId != nullptr) *start.workerId = GetCurrentThreadId();
    __asm__ volatile("fldcw %0" : : "m"(start.x87Control));
    __builtin_ia32_ldmxcsr(start.sseControl);
    (*start.body)();
    return 0;
}

}  // namespace

HANDLE StartWorkerThread(const std::function<void()>& body, DWORD* workerId,
                         size_t stackBytes) {
    auto* start = new WorkerStart{&body, workerId, 0, __builtin_ia32_stmxcsr()};
    __asm__ volatile("fnstcw %0" : "=m"(start->x87Control));
    HANDLE worker = CreateThread(nullptr, stackBytes, WorkerMain, start, 0, nullptr);
    // The worker frees the block only once it is running, so when CreateThread fails it is freed
    // here.
    if (worker == nullptr) delete start;
    return worker;
}

}  // namespace sim
