#pragma once

// The process's unhandled-exception filter on Linux: fault signals (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGTRAP) and SIGABRT are caught with SA_SIGINFO on
// an alternate stack, so that a stack overflow is caught too. The handler
// maps the signal to a Windows exception code (read or write from the page
// fault's error bits, a fault on the stack's guard region as a stack
// overflow), fills the record and the x86-64 context from the ucontext and
// calls the filter. Afterwards the default action is restored and the signal
// raised again: the process still dies by the signal.
//
// The alternate stack is the installing thread's; faults on other threads are
// reported too, but a stack overflow there is not.

#include "crashhandler/ExceptionInfo.h"

namespace crashhandler {

// Runs in signal context: it must be async-signal-safe. Its result is not
// looked at (0 lets the search for a handler go on, i.e. the process dies).
using UnhandledExceptionFilter = long (*)(const ExceptionPointers* pointers);

// Installs the filter (null removes it and restores the earlier actions);
// returns the filter installed before. Not async-signal-safe.
UnhandledExceptionFilter setUnhandledExceptionFilter(UnhandledExceptionFilter filter);

} // namespace crashhandler
