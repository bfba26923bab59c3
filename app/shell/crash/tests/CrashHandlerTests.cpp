/*
 * Crashes forked children on purpose and checks both how they died and the report file they left.
 * Each child sets the globals, installs the filter and runs one fault; the parent only waits and
 * reads. The other tests build reports from hand-made records in the test process itself, which
 * reaches texts and register groups that the real crashes do not.
 */
#include "crashhandler/CrashHandler.h"
#include "crashhandler/SignalFilter.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using crashhandler::CCrashHandler;
using crashhandler::ExceptionPointers;
using crashhandler::ExceptionRecord;
using crashhandler::ThreadContext;

// The filter receives nothing but the exception pointers, so the path and the handler reach it
// through these globals. Only the child sets them, and it does so before installing the filter.
const char* crashLogPath = nullptr;
crashhandler::ICrashHandler* handler = nullptr;

long writeCrashLog(const ExceptionPointers* pointers)
{
    handler->writeReport(crashLogPath, pointers);
    return 0;
}

// The faults, in assembly so that no sanitizer check gets there first.
[[gnu::noinline]] void readNull()
{
    volatile int value = 0;
    int result;
    asm volatile("movl (%1), %0" : "=r"(result) : "r"(static_cast<int*>(nullptr)) : "memory");
    value = result;
    (void)value;
}

[[gnu::noinline]] void writeReadOnly(void* page)
{
    asm volatile("movl $7, (%0)" : : "r"(static_cast<char*>(page) + 16) : "memory");
}

// cltd widens eax into edx:eax, the 64-bit dividend that idivl expects, so edx has to be listed as
// clobbered. Dividing 7 by 0 then raises SIGFPE.
[[gnu::noinline]] void divideByZero()
{
    int dividend = 7, divisor = 0;
    asm volatile("cltd\n\tidivl %2" : "+a"(dividend) : "a"(dividend), "r"(divisor) : "edx");
}

// Left uninstrumented: with the sanitizer's fake stack each frame calls into
// its runtime, and the overflow would often land there, not in this program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
[[gnu::noinline, gnu::no_sanitize_address]] int recurse(int depth)
{
    // The volatile block gives each frame at least 512 bytes, and reading it after the call keeps
    // the recursion from becoming a loop. Such steps are far smaller than the 64 KiB reach of the
    // filter's guard check, so the fault lands close to the stack pointer.
    volatile char block[512];
    block[0] = static_cast<char>(depth);
    return recurse(depth + 1) + block[0];
}
#pragma GCC diagnostic pop

// Forks a child that installs the filter and makes the fault; returns the
// child's wait status.
int crashInChild(const std::string& path, void (*fault)())
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Static, so that the pointer from c_str stays valid while the signal handler runs.
        static std::string childPath;
        childPath = path;
        crashLogPath = childPath.c_str();
        handler = crashhandler::createCrashHandler("Corvanta Velmora", "2.0.1");
        crashhandler::setUnhandledExceptionFilter(&writeCrashLog);
        // A fault that returns leads to exit code 0, which the caller sees as a child not killed
        // by a signal. _exit also keeps the child from running the parent's exit handlers and
        // flushing its inherited stdio buffers.
        fault();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// One way to crash and what the report must say about it. The fault is a plain function pointer,
// so the lambdas in the table cannot capture anything.
struct CrashCase {
    const char* name;
    void (*fault)();
    int signal;
    const char* sentence;
    const char* information; // null: no access line
};

const char* kAccessSentence =
    "The thread tried to read from or write to a virtual address for which it does not "
    "have the appropriate access.";

const CrashCase kCrashCases[] = {
    {"read of address 0", [] { readNull(); }, SIGSEGV, kAccessSentence,
     "Additional Information:\nAttempted to read/write at 0x0000000000000000\n"},
    {"write to a read-only page",
     [] {
         // A fresh read-only mapping makes the store fail on permission and not on a missing
         // mapping. Its address differs between runs, so the expected text stops after 0x.
         void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         writeReadOnly(page);
     },
     SIGSEGV, kAccessSentence, "Additional Information:\nAttempted to write at 0x"},
    {"integer division by zero", [] { divideByZero(); }, SIGFPE,
     "The thread tried to divide an integer value by an integer divisor of zero.", nullptr},
    {"unbounded recursion", [] { recurse(0); }, SIGSEGV, "The thread used up its stack.", nullptr},
    {"abort", [] { std::abort(); }, SIGABRT, "Unknown exception code.", nullptr},
};

TEST(CrashHandler, CrashesInChildProcessesAreReportedAndStillKillTheProcess)
{
    testsupport::TempDir dir;
    for (const CrashCase& crash : kCrashCases) {
        SCOPED_TRACE(crash.name);
        // The cases share one path, so the file is removed before each crash; otherwise a child
        // that wrote nothing could pass on the previous case's report.
        const std::string path = dir.file("crashlog.log");
        ::unlink(path.c_str());
        const int status = crashInChild(path, crash.fault);
        // Stops the test here, because WTERMSIG means something only for a child killed by a
        // signal.
        ASSERT_TRUE(WIFSIGNALED(status));
        // The handler raises the same signal again, so the parent must see the original one and
        // not an ordinary exit.
        EXPECT_EQ(WTERMSIG(status), crash.signal);

        const std::string report = testsupport::readFile(path);
        // Setting this environment variable to any value prints each report to stderr.
        if (std::getenv("CRASH_REPORT_DUMP"))
            std::fprintf(stderr, "%s\n", report.c_str());
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(report.rfind("Corvanta Velmora 2.0.1\n\n\nFatal Exception at 0x", 0), 0u) << report;
        EXPECT_NE(report.find(std::string(crash.sentence) + "\n\n"), std::string::npos);
        if (crash.information) {
            EXPECT_NE(report.find(crash.information), std::string::npos) << report.substr(0, 800);
        }
        EXPECT_NE(report.find("\n\nSegment registers:\nGS: 0x"), std::string::npos);
        EXPECT_NE(report.find("Integer registers:\nRAX: 0x"), std::string::npos);
        EXPECT_NE(report.find("Control registers:\nRBP:    0x"), std::string::npos);
        EXPECT_NE(report.find("Floating Point State:\nControl:      0x"), std::string::npos);
        EXPECT_NE(report.find("Extended registers:\n"), std::string::npos);
        // The faults lie in the test program, an abort in the C library.
        EXPECT_NE(report.find(crash.signal == SIGABRT ? " (libc.so.6, base address: 0x"
                                                      : " (crashhandler_tests, base address: 0x"),
                  std::string::npos);
        EXPECT_NE(report.find("Module Addresses:\n"), std::string::npos);
        EXPECT_NE(report.find("\ncrashhandler_tests : "), std::string::npos);
        // The search after this one begins 20 characters into the match. The first "Current
        // Address: " starts at offset 12, so it is passed over and a second one has to exist.
        EXPECT_NE(report.find("Stack Dump:\nCurrent Address: "), std::string::npos);
        // Two frames at least: the fault's and its caller's.
        EXPECT_NE(report.find("Current Address: ", report.find("Stack Dump:\nCurrent Address: ") + 20),
                  std::string::npos);

        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Only the owner may read or write the report, as it holds register and stack contents.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

// Puts a symbolic link where the report should go. The child must still die by its signal, and the
// link's target must keep its text.
TEST(CrashHandler, AReportNeverFollowsALink)
{
    testsupport::TempDir dir;
    const std::string victim = dir.write("victim.txt", "keep");
    const std::string path = dir.file("crashlog.log");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    const int status = crashInChild(path, [] { readNull(); });
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(testsupport::readFile(victim), "keep");
}

// A record made by hand, outside any signal.
struct SyntheticReport {
    ExceptionRecord record;
    ThreadContext context;
    // Returns a copy of the given length, so the text does not depend on what the handler later
    // does with its buffer.
    std::string build(CCrashHandler& handler)
    {
        ExceptionPointers pointers{&record, &context};
        std::size_t length = 0;
        const char* text = handler.buildReport(&pointers, length);
        return std::string(text, length);
    }
};

// Builds two reports with one handler. The first has an unknown code and no register groups; the
// second changes the same record, so anything not assigned again carries over from the first.
TEST(CrashHandler, SyntheticRecords)
{
    CCrashHandler handler("Corvanta Velmora", "2.0.1");
    SyntheticReport report;
    report.record.code = 0x12345678;
    // The value 2 falls to the unknown-flags text, while 1, used further down, gives the
    // noncontinuable sentence.
    report.record.flags = 2;
    report.record.address = 0x10; // in no module
    report.record.parameterCount = 2;
    report.record.parameters[0] = 0xAB;
    report.record.parameters[1] = 0xCD;
    // No group is marked as filled, so the context section must come out empty whatever the
    // registers hold.
    report.context.flags = 0;
    const std::string text = report.build(handler);
    EXPECT_EQ(text.rfind("Corvanta Velmora 2.0.1\n\n\nFatal Exception at 0x0000000000000010 (, base address: "
                         "0x0000000000000000):\n\nUnknown exception code.\n\nAdditional Information:\n"
                         "0x00000000000000ab\n0x00000000000000cd\n\nUnknown exception flags: "
                         "0x0000000000000002\n\nContext:\n\n",
                         0),
              0u)
        << text;
    // Without the control registers there is no stack dump.
    EXPECT_EQ(text.find("Stack Dump:"), std::string::npos);
    EXPECT_NE(text.find("Module Addresses:\n"), std::string::npos);

    // Debug and floating-point groups, and the frame-pointer walk from a
    // frame of this function.
    report.record.code = crashhandler::kAccessViolation;
    report.record.flags = 1;
    report.record.parameterCount = 2;
    // For an access violation, 1 in the first parameter selects the "write" wording and the second
    // is printed as the address; the unknown code above had both printed as bare numbers.
    report.record.parameters[0] = 1;
    report.record.parameters[1] = 0x1000;
    // The integer group is left out on purpose, and the last check makes sure that its heading is
    // absent.
    report.context.flags = crashhandler::kContextDebugRegisters | crashhandler::kContextFloatingPoint |
                           crashhandler::kContextControl;
    report.context.dr7 = 0x55;
    const long double one = 1.5L;
    // The 10 bytes are the x87 form of 1.5, which is exact in binary. Slot 3 gets it and slot 0 is
    // left alone, so the checks below also show that the registers are not mixed up.
    std::memcpy(report.context.floatRegisters[3], &one, 10);
    // A real frame address gives the stack walk a live chain to follow; a made-up number would
    // not.
    report.context.rbp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // This is the address of a local object, so it points into the stack and not at code.
    report.context.rip = reinterpret_cast<std::uintptr_t>(&handler);
    const std::string second = report.build(handler);
    EXPECT_NE(second.find("Attempted to write at 0x0000000000001000\n"), std::string::npos);
    EXPECT_NE(second.find("The exception is noncontinuable.\n\n"), std::string::npos);
    EXPECT_NE(second.find("Dr7: 0x0000000000000055\n\n"), std::string::npos);
    EXPECT_NE(second.find("  3: 1.500000e+00\n"), std::string::npos);
    EXPECT_NE(second.find("  0: 0.000000e+00\n"), std::string::npos);
    EXPECT_NE(second.find("Stack Dump:\nCurrent Address: "), std::string::npos);
    EXPECT_EQ(second.find("Integer registers:"), std::string::npos);
}

// Literal codes pin the numeric values and not just the constants' names. The last is a code
// without a sentence of its own and must get the general text.
TEST(CrashHandler, ExceptionCodeSentences)
{
    EXPECT_STREQ(crashhandler::describeExceptionCode(0xC00000FD), "The thread used up its stack.");
    EXPECT_STREQ(crashhandler::describeExceptionCode(0x80000003), "A breakpoint was encountered.");
    EXPECT_STREQ(crashhandler::describeExceptionCode(0xC0000001), "Unknown exception code.");
}

} // namespace
