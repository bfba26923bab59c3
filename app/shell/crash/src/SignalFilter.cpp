/*
 * Turns fatal signals into exception records and hands them to one process-wide filter. Installing
 * a filter sets up an alternate stack and puts onSignal on every signal in kSignals; passing null
 * puts the earlier actions back. On a crash, onSignal copies the registers into a static context,
 * derives the record from the signal and that context, calls the filter, and then lets the default
 * action end the process. The installation state is not atomic, so calls that set or remove the
 * filter must not overlap.
 */
#include "crashhandler/SignalFilter.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace crashhandler {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr std::size_t kAltStackSize = 256 * 1024;
// A fault this close below the stack pointer (or just above it) is taken for
// a fault on the stack's guard region.
constexpr std::uintptr_t kGuardReach = 64 * 1024;
// The x86-64 page-fault error code: the access was a write.
constexpr std::uint64_t kPageFaultWrite = 0x2;

std::atomic<UnhandledExceptionFilter> currentFilter{nullptr};
// Set by the first crash and never cleared, so the filter runs at most once in the life of the
// process.
std::atomic<bool> handling{false};
// Slot i belongs to kSignals[i]. These actions are put back when the filter is removed; a crash
// does not call them.
struct sigaction previousActions[sizeof kSignals / sizeof kSignals[0]];
bool installed = false;
void* altStack = nullptr;

// The records live outside the handler's frame: the alternate stack is
// small and a second fault must not find them half-written on it.
ExceptionRecord faultRecord;
ThreadContext faultContext;

// Resets the context and copies the registers out of the signal frame. The flags name the groups
// that were filled, so a group must be copied whenever its flag is set.
void fillContext(ThreadContext& context, const ucontext_t* uc)
{
    context = ThreadContext();
    const greg_t* g = uc->uc_mcontext.gregs;
    context.flags = kContextControl | kContextInteger | kContextSegments;
    context.rax = static_cast<std::uint64_t>(g[REG_RAX]);
    context.rbx = static_cast<std::uint64_t>(g[REG_RBX]);
    context.rcx = static_cast<std::uint64_t>(g[REG_RCX]);
    context.rdx = static_cast<std::uint64_t>(g[REG_RDX]);
    context.rdi = static_cast<std::uint64_t>(g[REG_RDI]);
    context.rsi = static_cast<std::uint64_t>(g[REG_RSI]);
    context.r8 = static_cast<std::uint64_t>(g[REG_R8]);
    context.r9 = static_cast<std::uint64_t>(g[REG_R9]);
    context.r10 = static_cast<std::uint64_t>(g[REG_R10]);
    context.r11 = static_cast<std::uint64_t>(g[REG_R11]);
    context.r12 = static_cast<std::uint64_t>(g[REG_R12]);
    context.r13 = static_cast<std::uint64_t>(g[REG_R13]);
    context.r14 = static_cast<std::uint64_t>(g[REG_R14]);
    context.r15 = static_cast<std::uint64_t>(g[REG_R15]);
    context.rbp = static_cast<std::uint64_t>(g[REG_RBP]);
    context.rip = static_cast<std::uint64_t>(g[REG_RIP]);
    context.rsp = static_cast<std::uint64_t>(g[REG_RSP]);
    context.eflags = static_cast<std::uint64_t>(g[REG_EFL]);
    // cs, gs, fs and (on current kernels) ss, 16 bits each.
    const auto segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    // One 64-bit slot packs all four selectors: 0x002B000000000033 gives cs 0x33, gs 0, fs 0 and
    // ss 0x2B.
    context.segCs = segments & 0xFFFF;
    context.segGs = (segments >> 16) & 0xFFFF;
    context.segFs = (segments >> 32) & 0xFFFF;
    context.segSs = (segments >> 48) & 0xFFFF;
    // The pointer may be null; then the floating-point flags stay clear and those fields keep
    // their reset values.
    if (const auto* fp = uc->uc_mcontext.fpregs) {
        context.flags |= kContextFloatingPoint | kContextExtendedRegisters;
        context.controlWord = fp->cwd;
        context.statusWord = fp->swd;
        context.tagWord = fp->ftw;
        context.errorOffset = fp->rip;
        context.dataOffset = fp->rdp;
        // An x87 register is 80 bits wide, so 10 bytes are taken from each slot and its padding is
        // left behind.
        for (int i = 0; i < 8; ++i)
            std::memcpy(context.floatRegisters[i], &fp->_st[i], 10);
        static_assert(sizeof *fp == 512);
        std::memcpy(context.extendedRegisters, fp, 512);
    }
}

// Expects the context to be filled from the same signal already, since the instruction and stack
// pointers are taken from it.
void fillRecord(ExceptionRecord& record, int signal, const siginfo_t* info, const ThreadContext& context,
                const ucontext_t* uc)
{
    record = ExceptionRecord();
    record.address = context.rip;
    const auto faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    switch (signal) {
    case SIGSEGV: {
        // Reading an unmapped page in user mode gives error code 0x4, so the bit is clear; writing
        // to a present read-only page gives 0x7, so it is set.
        const bool write =
            (static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_ERR]) & kPageFaultWrite) != 0;
        const std::uintptr_t sp = context.rsp;
        // With sp at 0x7F0000010000, faults from 0x7F0000000000 to 0x7F0000011000 inclusive count
        // as stack overflow. The sum is on the fault address's side, so a small sp cannot
        // underflow.
        const bool onGuard =
            faultAddress + kGuardReach >= sp && faultAddress <= sp + 4096 && faultAddress != 0;
        record.code = onGuard ? kStackOverflow : kAccessViolation;
        record.parameterCount = 2;
        record.parameters[0] = write ? 1 : 0;
        record.parameters[1] = faultAddress;
        break;
    }
    case SIGBUS:
        record.code = info->si_code == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
        // The address goes into the second parameter, as for SIGSEGV; a misalignment carries no
        // parameters.
        if (record.code == kInPageError) {
            record.parameterCount = 2;
            record.parameters[1] = faultAddress;
        }
        break;
    case SIGILL:
        record.code = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? kPrivilegedInstruction
                                                                                 : kIllegalInstruction;
        break;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            record.code = kIntDivideByZero;
            break;
        case FPE_INTOVF:
            record.code = kIntOverflow;
            break;
        case FPE_FLTDIV:
            record.code = kFltDivideByZero;
            break;
        case FPE_FLTOVF:
            record.code = kFltOverflow;
            break;
        case FPE_FLTUND:
            record.code = kFltUnderflow;
            break;
        case FPE_FLTRES:
            record.code = kFltInexactResult;
            break;
        // Takes FPE_FLTINV and any other code not listed above.
        default:
            record.code = kFltInvalidOperation;
            break;
        }
        break;
    case SIGTRAP:
        record.code = info->si_code == TRAP_TRACE ? kSingleStep : kBreakpoint;
        break;
    // Of the signals in kSignals, only SIGABRT gets here.
    default:
        record.code = kFatalAppExit;
        record.flags = kExceptionNoncontinuable;
        break;
    }
}

void onSignal(int signal, siginfo_t* info, void* ucontext)
{
    // Loaded once, so the pointer that is tested is also the one called, even if the filter is
    // replaced meanwhile.
    const UnhandledExceptionFilter filter = currentFilter.load();
    // A fault inside the report ends the process at once.
    if (filter && !handling.exchange(true)) {
        const auto* uc = static_cast<const ucontext_t*>(ucontext);
        // The context comes first because fillRecord reads rip and rsp from it.
        fillContext(faultContext, uc);
        fillRecord(faultRecord, signal, info, faultContext, uc);
        ExceptionPointers pointers{&faultRecord, &faultContext};
        // The result is ignored: whatever the filter returns, the signal is raised again with its
        // default action.
        filter(&pointers);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked until the handler returns; a fault would also recur then.
    ::raise(signal);
}

} // namespace

UnhandledExceptionFilter setUnhandledExceptionFilter(UnhandledExceptionFilter filter)
{
    // The exchange comes before the handlers change, so a signal caught during installation finds
    // the new filter, and one caught during removal finds null and goes straight to the default
    // action.
    const UnhandledExceptionFilter before = currentFilter.exchange(filter);
    if (filter && !installed) {
        // The mapping is kept when the filter is removed and reused by the next installation. If
        // it fails, the handlers are installed all the same and run on the ordinary stack.
        if (!altStack) {
            void* stack =
                ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (stack != MAP_FAILED)
                altStack = stack;
        }
        if (altStack) {
            // An alternate stack belongs to the calling thread alone. Without one, a stack
            // overflow leaves the handler no room to run.
            stack_t alternate{};
            alternate.ss_sp = altStack;
            alternate.ss_size = kAltStackSize;
            ::sigaltstack(&alternate, nullptr);
        }
        struct sigaction action {};
        action.sa_sigaction = &onSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // With an empty mask only the signal being handled is blocked, so an abort during a
        // SIGSEGV report still reaches onSignal, which then skips the filter.
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
            ::sigaction(kSignals[i], &action, &previousActions[i]);
        installed = true;
    } else if (!filter && installed) {
        for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
            ::sigaction(kSignals[i], &previousActions[i], nullptr);
        installed = false;
    }
    return before;
}

} // namespace crashhandler
