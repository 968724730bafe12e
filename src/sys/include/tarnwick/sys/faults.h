// Seams for tests: a fault injector asked before each file or memory
// operation, and the handler that answers I/O errors (the critical-error
// prompt). Nothing in the program configures either.
#pragma once

#include <cstddef>
#include <functional>

namespace sys {

enum class Op { allocate, open, length, seek, read, close };

// Returns an errno value to make the operation fail with, or 0 to let it run.
using FaultInjector = std::function<int(Op)>;
void set_fault_injector(FaultInjector injector);
// 0, or the errno that the injector asks for.
int injected_fault(Op op);

// Whether the kit may take `bytes` of memory now (false when a test says no).
bool allocation_allowed(std::size_t bytes);

enum class CriticalAnswer { abort, retry, ignore, cancel };
// Asked when a file operation meets an I/O error (a drive or a share that
// stopped answering); the default answers cancel.
using CriticalHandler = std::function<CriticalAnswer(Op, int err)>;
void set_critical_handler(CriticalHandler handler);
CriticalAnswer ask_critical(Op op, int err);
// Errors that mean the medium failed, rather than that the request was wrong.
bool is_critical_error(int err);

}  // namespace sys
