#pragma once

// What the crash handler is told about an unhandled fault: an exception
// record with the Windows exception code of the fault and the x86-64 thread
// context at the fault. The signal filter (SignalFilter.h) fills both from
// the signal's information and ucontext; tests build them by hand.

#include <cstdint>

namespace crashhandler {

// Exception codes the signal filter reports.
enum : std::uint32_t {
    kDatatypeMisalignment = 0x80000002,
    kBreakpoint = 0x80000003,
    kSingleStep = 0x80000004,
    kAccessViolation = 0xC0000005,
    kInPageError = 0xC0000006,
    kIllegalInstruction = 0xC000001D,
    kFltDenormalOperand = 0xC000008D,
    kFltDivideByZero = 0xC000008E,
    kFltInexactResult = 0xC000008F,
    kFltInvalidOperation = 0xC0000090,
    kFltOverflow = 0xC0000091,
    kFltStackCheck = 0xC0000092,
    kFltUnderflow = 0xC0000093,
    kIntDivideByZero = 0xC0000094,
    kIntOverflow = 0xC0000095,
    kPrivilegedInstruction = 0xC0000096,
    kStackOverflow = 0xC00000FD,
    // An abort: a code outside the table of known codes.
    kFatalAppExit = 0x40000015,
};

constexpr std::uint32_t kExceptionNoncontinuable = 1;
constexpr int kMaximumParameters = 15;

struct ExceptionRecord {
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    std::uintptr_t address = 0;
    std::uint32_t parameterCount = 0;
    // For an access violation: 0 read, 1 write; then the address.
    std::uintptr_t parameters[kMaximumParameters] = {};
};

// Register groups present in a context.
enum : std::uint32_t {
    kContextControl = 0x1,
    kContextInteger = 0x2,
    kContextSegments = 0x4,
    kContextFloatingPoint = 0x8,
    kContextDebugRegisters = 0x10,
    kContextExtendedRegisters = 0x20,
};

struct ThreadContext {
    std::uint32_t flags = 0;
    // Debug registers (not readable from user space on Linux).
    std::uint64_t dr0 = 0, dr1 = 0, dr2 = 0, dr3 = 0, dr6 = 0, dr7 = 0;
    // Floating-point state of the x87 unit.
    std::uint32_t controlWord = 0, statusWord = 0, tagWord = 0;
    std::uint64_t errorOffset = 0, dataOffset = 0;
    std::uint32_t dataSelector = 0, cr0NpxState = 0;
    // The eight x87 registers, 10 bytes each.
    unsigned char floatRegisters[8][10] = {};
    std::uint64_t segGs = 0, segFs = 0, segEs = 0, segDs = 0;
    std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rdi = 0, rsi = 0;
    std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    std::uint64_t rbp = 0, rip = 0, rsp = 0, segCs = 0, segSs = 0, eflags = 0;
    // The FXSAVE image.
    unsigned char extendedRegisters[512] = {};
};

struct ExceptionPointers {
    const ExceptionRecord* record = nullptr;
    const ThreadContext* context = nullptr;
};

} // namespace crashhandler
