/*
 * Builds a crash report as text in a buffer reserved beforehand and writes it to a file.
 * writeReport checks its input, has buildReport fill the buffer through Text, and then opens the
 * file. On the way /proc/self/maps is read into a second buffer, which ModuleWalk turns into
 * modules, and the stack is walked with the unwinder and the frame pointers. The buffers belong to
 * the handler and are reused by each report, so two reports must not be built at once on the same
 * handler.
 */
#include "crashhandler/CrashHandler.h"

#include "MemoryProbe.h"

#include "posix/Retry.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace crashhandler {

namespace {

// Both sizes include the terminating null.
constexpr std::size_t kReportCapacity = 256 * 1024;
constexpr std::size_t kMapsCapacity = 512 * 1024;

// Cuts the text to fit and terminates it: with a capacity of 4, "abcde" becomes "abc". Null gives
// an empty text.
void copyText(char* target, std::size_t capacity, const char* text)
{
    std::size_t n = 0;
    if (text) {
        for (; text[n] && n + 1 < capacity; ++n)
            target[n] = text[n];
    }
    target[n] = '\0';
}

} // namespace

// Appends to a fixed buffer; what does not fit is dropped. No allocation, no
// locale, no stdio.
class CCrashHandler::Text {
public:
    Text(char* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) { m_buffer[0] = '\0'; }

    std::size_t length() const { return m_length; }

    Text& put(char c)
    {
        // Keeps one byte free for the terminator, so the buffer is a valid C string after each
        // character. The other writers end up here, which makes this the one bounds check.
        if (m_length + 1 < m_capacity) {
            m_buffer[m_length++] = c;
            m_buffer[m_length] = '\0';
        }
        return *this;
    }
    Text& put(const char* text)
    {
        while (text && *text)
            put(*text++);
        return *this;
    }
    // Lower-case hexadecimal, zero-padded to at least the digits.
    Text& hex(std::uint64_t value, int digits)
    {
        // Sixteen digits hold 64 bits. The digits come out lowest first and are put in reverse:
        // 0x2f with four digits gives "002f". The loop body runs at least once, so zero gives "0".
        char reversed[16];
        int n = 0;
        do {
            reversed[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value && n < 16);
        for (int i = n; i < digits; ++i)
            put('0');
        while (n)
            put(reversed[--n]);
        return *this;
    }
    // "0x" and 16 digits.
    Text& address(std::uint64_t value) { return put("0x").hex(value, 16); }
    Text& decimal(std::int64_t value)
    {
        // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
        // counterpart does not fit in a signed one.
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
        if (value < 0)
            put('-');
        char reversed[20];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        while (n)
            put(reversed[--n]);
        return *this;
    }
    // The text right-aligned in the width, as "% 12s".
    Text& padded(const char* text, std::size_t width)
    {
        // A text longer than the width is put in full, not cut.
        const std::size_t n = std::strlen(text);
        for (std::size_t i = n; i < width; ++i)
            put(' ');
        return put(text);
    }
    // As printf "%e": one digit, six decimals, an exponent of two digits at
    // least.
    Text& scientific(double value)
    {
        // NaN is the one value that differs from itself. It has to leave here, since the
        // comparisons below would all be false for it.
        if (value != value)
            return put("nan");
        if (value < 0) {
            put('-');
            value = -value;
        }
        // Beyond the largest double there is only infinity, which the division loop below could
        // not bring under 10. The sign is already written, so negative infinity gives "-inf".
        if (value > 1.7976931348623157e308)
            return put("inf");
        int exponent = 0;
        // Zero is left out because multiplying it would never reach 1.
        if (value != 0) {
            while (value >= 10) {
                value /= 10;
                ++exponent;
            }
            while (value < 1) {
                value *= 10;
                --exponent;
            }
        }
        // Seven digits, rounded: 12345.678 is scaled to 1.2345678 with exponent 4, gives 1234568
        // and prints as "1.234568e+04".
        auto digits = static_cast<std::uint64_t>(value * 1e6 + 0.5);
        // Rounding can carry into an eighth digit: 9.9999999 gives 10000000, which is cut back to
        // 1000000 with the exponent raised by one.
        if (digits >= 10000000) {
            digits /= 10;
            ++exponent;
        }
        put(static_cast<char>('0' + digits / 1000000)).put('.');
        char decimals[6];
        for (int i = 5; i >= 0; --i) {
            decimals[i] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        for (char c : decimals)
            put(c);
        put('e').put(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // Exponents below 10 get a leading zero; those from 100 on take three digits.
        if (magnitude < 10)
            put('0');
        return decimal(magnitude);
    }

private:
    char* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};

// The results are string literals, so nothing is allocated or has to be freed and the call fits
// into signal context. kFatalAppExit has no case and gets the default text.
const char* describeExceptionCode(std::uint32_t code)
{
    switch (code) {
    case kDatatypeMisalignment:
        return "The thread tried to read or write data that is misaligned on hardware that does not provide "
               "alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on "
               "4-byte boundaries, and so on.";
    case kBreakpoint:
        return "A breakpoint was encountered.";
    case kSingleStep:
        return "A trace trap or other single-instruction mechanism signaled that one instruction has been "
               "executed.";
    case kAccessViolation:
        return "The thread tried to read from or write to a virtual address for which it does not have the "
               "appropriate access.";
    case kInPageError:
        return "The thread tried to access a page that was not present, and the system was unable to load "
               "the "
               "page. For example, this exception might occur if a network connection is lost while running "
               "a "
               "program over the network.";
    case kIllegalInstruction:
        return "The thread tried to execute an invalid instruction.";
    case 0xC0000025:
        return "The thread tried to continue execution after a noncontinuable exception occurred.";
    case 0xC0000026:
        return "An exception handler returned an invalid disposition to the exception dispatcher. "
               "Programmers "
               "using a high-level language such as C should never encounter this exception.";
    case 0xC000008C:
        return "The thread tried to access an array element that is out of bounds and the underlying "
               "hardware "
               "supports bounds checking.";
    case kFltDenormalOperand:
        return "One of the operands in a floating-point operation is denormal. A denormal value is one that "
               "is "
               "too small to represent as a standard floating-point value.";
    case kFltDivideByZero:
        return "The thread tried to divide a floating-point value by a floating-point divisor of zero.";
    case kFltInexactResult:
        return "The result of a floating-point operation cannot be represented exactly as a decimal "
               "fraction.";
    case kFltInvalidOperation:
        return "This exception represents any floating-point exception not included in this list.";
    case kFltOverflow:
        return "The exponent of a floating-point operation is greater than the magnitude allowed by the "
               "corresponding type.";
    case kFltStackCheck:
        return "The stack overflowed or underflowed as the result of a floating-point operation.";
    case kFltUnderflow:
        return "The exponent of a floating-point operation is less than the magnitude allowed by the "
               "corresponding type.";
    case kIntDivideByZero:
        return "The thread tried to divide an integer value by an integer divisor of zero.";
    case kIntOverflow:
        return "The result of an integer operation caused a carry out of the most significant bit of the "
               "result.";
    case kPrivilegedInstruction:
        return "The thread tried to execute an instruction whose operation is not allowed in the current "
               "machine mode.";
    case kStackOverflow:
        return "The thread used up its stack.";
    default:
        return "Unknown exception code.";
    }
}

// A failed buffer allocation throws std::bad_alloc, which createCrashHandler turns into null.
CCrashHandler::CCrashHandler(const char* productName, const char* version)
    : m_report(new char[kReportCapacity]), m_maps(new char[kMapsCapacity])
{
    copyText(m_productName, sizeof m_productName, productName);
    copyText(m_version, sizeof m_version, version);
    m_report[0] = '\0';
    m_maps[0] = '\0';
    // The first call loads the unwinder (libgcc_s), which must not happen
    // inside a signal handler.
    backtrace(m_frames, 1);
    initMemoryProbe();
}

CCrashHandler::~CCrashHandler() = default;

// Works only for a handler made with new, as createCrashHandler does. The pointer must not be used
// afterwards.
void CCrashHandler::destroy()
{
    delete this;
}

// Replaces the text in m_maps with the current mappings, which invalidates a ModuleWalk still
// running over the old text. A text longer than the buffer is cut, and what was read before an
// error is kept; false means that nothing was read.
bool CCrashHandler::readModules()
{
    m_mapsLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel hands this file out in pieces, so one read is not enough. One byte stays free for
    // the terminator.
    while (m_mapsLength + 1 < kMapsCapacity) {
        const ssize_t n = posix::retryOnSignal(-1, ::read, fd, m_maps.get() + m_mapsLength,
                                               kMapsCapacity - 1 - m_mapsLength);
        if (n <= 0)
            break;
        m_mapsLength += static_cast<std::size_t>(n);
    }
    ::close(fd);
    m_maps[m_mapsLength] = '\0';
    return m_mapsLength > 0;
}

namespace {

// Walks the mapped files of a /proc/self/maps text, one entry per run of
// lines of the same file (a library's segments lie together).
class ModuleWalk {
public:
    ModuleWalk(const char* text, std::size_t length) : m_pos(text), m_end(text + length) {}

    bool next(ModuleEntry& module)
    {
        bool have = false;
        const char* path = nullptr;
        std::size_t pathLength = 0;
        while (m_pos < m_end) {
            const char* line = m_pos;
            const char* lineEnd = line;
            while (lineEnd < m_end && *lineEnd != '\n')
                ++lineEnd;
            std::uintptr_t start = 0, end = 0;
            const char* p = parseHex(line, lineEnd, start);
            if (p < lineEnd && *p == '-')
                p = parseHex(p + 1, lineEnd, end);
            // Five fields before the path: range, permissions, offset,
            // device, inode.
            for (int field = 0; field < 4 && p < lineEnd; ++field) {
                while (p < lineEnd && *p == ' ')
                    ++p;
                while (p < lineEnd && *p != ' ')
                    ++p;
            }
            // The path is the rest of the line, spaces included.
            while (p < lineEnd && *p == ' ')
                ++p;
            // Anonymous mappings have no path and special ones such as "[stack]" start with a
            // bracket, so neither counts as a file.
            const bool isFile = p < lineEnd && *p == '/';
            const std::size_t length = static_cast<std::size_t>(lineEnd - p);
            if (have && !(isFile && length == pathLength && std::memcmp(p, path, length) == 0))
                return true; // the line belongs to the next entry
            // The position moves on only after the test above, so the line that ended one entry is
            // parsed again as the start of the next.
            m_pos = lineEnd < m_end ? lineEnd + 1 : lineEnd;
            if (!isFile)
                continue;
            if (!have) {
                have = true;
                path = p;
                pathLength = length;
                module.base = start;
                setName(module, p, length);
            }
            // The size runs from the first line's start to this line's end, so a gap between two
            // lines of the same file counts as part of it.
            module.size = end - module.base;
        }
        return have;
    }

private:
    // Reads lower-case digits, the form used in the maps file, and returns the place where it
    // stopped, so the caller can test for the "-".
    static const char* parseHex(const char* p, const char* end, std::uintptr_t& value)
    {
        value = 0;
        for (; p < end; ++p) {
            const char c = *p;
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            if (digit < 0)
                break;
            value = value * 16 + static_cast<std::uintptr_t>(digit);
        }
        return p;
    }
    static void setName(ModuleEntry& module, const char* path, std::size_t length)
    {
        // Keeps what follows the last slash: "/usr/lib/libx.so" gives "libx.so", cut to the size
        // of the name field.
        std::size_t start = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (path[i] == '/')
                start = i + 1;
        }
        std::size_t n = 0;
        for (std::size_t i = start; i < length && n + 1 < sizeof module.name; ++i)
            module.name[n++] = path[i];
        module.name[n] = '\0';
    }

    // Start of the next unread line, inside the handler's m_maps.
    const char* m_pos;
    const char* m_end;
};

} // namespace

bool CCrashHandler::findModuleOfAddress(std::uintptr_t address, ModuleEntry& module)
{
    if (!readModules())
        return false;
    ModuleWalk walk(m_maps.get(), m_mapsLength);
    while (walk.next(module)) {
        // Comparing the distance from the base avoids computing base plus size, which could
        // overflow.
        if (address >= module.base && address - module.base < module.size)
            return true;
        // Clears the candidate, so that a search without a match leaves an empty entry and not the
        // last module seen.
        module = ModuleEntry();
    }
    return false;
}

// Reads the mappings afresh. When they cannot be read, the heading is left out as well.
void CCrashHandler::writeModuleList(Text& text)
{
    if (!readModules())
        return;
    text.put("Module Addresses:\n");
    ModuleWalk walk(m_maps.get(), m_mapsLength);
    ModuleEntry module;
    while (walk.next(module)) {
        text.padded(module.name, 12)
            .put(" : ")
            .hex(module.base, 16)
            .put('-')
            .hex(module.base + module.size, 16);
        text.put('\n');
        module = ModuleEntry();
    }
}

// Combines two walks. The frame pointers supply the memory to dump, and the unwinder's list, if it
// contains the faulting instruction, supplies the addresses. If the frame-pointer chain breaks, an
// unwound stack goes on with addresses alone; without the unwinder the dump ends there. It also
// ends after kMaxFrames frames.
void CCrashHandler::writeStackDump(Text& text, const ThreadContext& context)
{
    if (!(context.flags & kContextControl))
        return;
    text.put("Stack Dump:\n");
    // The unwinder's list, from the faulting instruction on. Outside a
    // signal handler (or when the unwinder loses the fault) it has no such
    // entry, and the frame pointers alone are walked.
    const int count = backtrace(m_frames, static_cast<int>(sizeof m_frames / sizeof m_frames[0]));
    int first = -1;
    for (int i = 0; i < count; ++i) {
        // Entries before the faulting instruction belong to the crash handling itself and are
        // skipped.
        if (reinterpret_cast<std::uintptr_t>(m_frames[i]) == context.rip) {
            first = i;
            break;
        }
    }
    const bool unwound = first >= 0;

    std::uintptr_t framePointer = context.rbp;
    std::uintptr_t current = context.rip;
    bool chain = true; // the frame-pointer chain still holds
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        std::uintptr_t saved[2] = {0, 0}; // saved frame pointer, return address
        // On x86-64 with frame pointers, the caller's frame pointer lies at the frame pointer and
        // the return address 8 bytes above it. A register holding some other value makes the read
        // fail or the chain end, not the process fault again.
        if (chain && !readMemory(framePointer, saved, sizeof saved))
            chain = false;
        if (!unwound && !chain)
            break;
        text.put("Current Address: ").hex(current, 16).put('\n');
        if (chain) {
            std::uintptr_t end = saved[0];
            // A frame is taken to reach up to its caller's frame pointer. If that is not higher,
            // or is more than 1 MiB away, it is not believed and just the two saved words are
            // dumped.
            if (end <= framePointer || end - framePointer > 1024 * 1024)
                end = framePointer + 2 * sizeof(std::uintptr_t);
            // A caller's frame 64 bytes higher gives four lines of 16 bytes; one 4096 bytes higher
            // is cut to 256 bytes, which is sixteen lines.
            if (end - framePointer > kMaxFrameBytes)
                end = framePointer + kMaxFrameBytes;
            for (std::uintptr_t line = framePointer; line < end; line += 16) {
                unsigned char bytes[16];
                // The last line of a frame may hold fewer than 16 bytes.
                const std::size_t n = end - line < 16 ? static_cast<std::size_t>(end - line) : 16;
                if (!readMemory(line, bytes, n)) {
                    chain = false;
                    break;
                }
                text.hex(line, 16).put(": ");
                for (std::size_t i = 0; i < n; ++i)
                    text.hex(bytes[i], 2).put(' ');
                text.put('\n');
            }
            // The stack grows downwards, so callers lie at higher addresses. Stopping at a pointer
            // that does not rise keeps a damaged chain from running in circles.
            if (saved[0] <= framePointer)
                chain = false;
            framePointer = saved[0];
        }
        text.put('\n');
        if (unwound) {
            // The unwinder has no caller left to name.
            if (first + frame + 1 >= count)
                break;
            current = reinterpret_cast<std::uintptr_t>(m_frames[first + frame + 1]);
        } else {
            // Reached only while the chain held at the top of this pass, so the return address was
            // really read.
            current = saved[1];
        }
    }
}

// Both pointers inside the argument must be set; writeReport checks this before calling. The order
// of the parts matters: text that overflows the buffer is lost at the end, so the exception and
// the registers come before the long module list and the stack dump.
const char* CCrashHandler::buildReport(const ExceptionPointers* pointers, std::size_t& length)
{
    Text text(m_report.get(), kReportCapacity);
    const ExceptionRecord& record = *pointers->record;
    const ThreadContext& context = *pointers->context;

    text.put(m_productName).put(' ').put(m_version).put('\n');

    ModuleEntry module;
    const bool found = findModuleOfAddress(record.address, module);
    text.put("\n\nFatal Exception at ").address(record.address).put(" (").put(found ? module.name : "");
    text.put(", base address: ").address(found ? module.base : 0).put("):\n\n");

    text.put(describeExceptionCode(record.code)).put("\n\n");

    // The count comes from the record and is limited to the array's size, so that a larger number
    // does not read past it.
    const std::uint32_t parameterCount =
        record.parameterCount < kMaximumParameters ? record.parameterCount : kMaximumParameters;
    if (parameterCount) {
        text.put("Additional Information:\n");
        std::uint32_t next = 0;
        if (record.code == kAccessViolation && parameterCount >= 2) {
            const std::uintptr_t address = record.parameters[1];
            // For an address of zero or all ones neither reading nor writing is claimed, and zero
            // is printed.
            if (address != 0 && address != ~std::uintptr_t(0)) {
                text.put(record.parameters[0] ? "Attempted to write at " : "Attempted to read at ");
                text.address(address).put('\n');
            } else {
                text.put("Attempted to read/write at ").address(0).put('\n');
            }
            // The first two parameters were used in the sentence above, so the plain list starts
            // with the third.
            next = 2;
        }
        for (std::uint32_t i = next; i < parameterCount; ++i)
            text.address(record.parameters[i]).put('\n');
        text.put('\n');
    }

    if (record.flags == 0)
        text.put("The exception is continuable.");
    else if (record.flags == kExceptionNoncontinuable)
        text.put("The exception is noncontinuable.");
    else
        text.put("Unknown exception flags: ").address(record.flags);
    text.put("\n\n");

    text.put("Context:\n\n");
    // One labelled register per line, widened to 64 bits and printed with 16 digits whatever its
    // own size.
    auto line = [&text](const char* label, std::uint64_t value) { text.put(label).address(value).put('\n'); };
    // The groups below appear only if their flag is set, so registers that were not captured are
    // not printed as zeros.
    if ((context.flags & kContextDebugRegisters) == kContextDebugRegisters) {
        text.put("Debug Registers:\n");
        line("Dr0: ", context.dr0);
        line("Dr1: ", context.dr1);
        line("Dr2: ", context.dr2);
        line("Dr3: ", context.dr3);
        line("Dr6: ", context.dr6);
        line("Dr7: ", context.dr7);
        text.put('\n');
    }
    if ((context.flags & kContextFloatingPoint) == kContextFloatingPoint) {
        text.put("Floating Point State:\n");
        line("Control:      ", context.controlWord);
        line("Status:       ", context.statusWord);
        line("Tag:          ", context.tagWord);
        line("ErrorOffset:  ", context.errorOffset);
        line("DataOffset:   ", context.dataOffset);
        line("DataSelector: ", context.dataSelector);
        text.put("Registers:\n");
        for (int i = 0; i < 8; ++i) {
            long double value = 0;
            static_assert(sizeof(long double) >= 10);
            // An x87 register has the layout of the first ten bytes of a long double on x86-64;
            // the remaining bytes keep their zeros. The conversion to double can lose digits, and
            // values beyond its range print as "inf".
            std::memcpy(&value, context.floatRegisters[i], 10);
            text.put("  ").decimal(i).put(": ").scientific(static_cast<double>(value)).put('\n');
        }
        line("Cr0NpxState: ", context.cr0NpxState);
        text.put('\n');
    }
    if ((context.flags & kContextSegments) == kContextSegments) {
        text.put("Segment registers:\n");
        line("GS: ", context.segGs);
        line("FS: ", context.segFs);
        line("ES: ", context.segEs);
        line("DS: ", context.segDs);
        text.put('\n');
    }
    if ((context.flags & kContextInteger) == kContextInteger) {
        text.put("Integer registers:\n");
        line("RAX: ", context.rax);
        line("RBX: ", context.rbx);
        line("RCX: ", context.rcx);
        line("RDX: ", context.rdx);
        line("RDI: ", context.rdi);
        line("RSI: ", context.rsi);
        line("R8:  ", context.r8);
        line("R9:  ", context.r9);
        line("R10: ", context.r10);
        line("R11: ", context.r11);
        line("R12: ", context.r12);
        line("R13: ", context.r13);
        line("R14: ", context.r14);
        line("R15: ", context.r15);
        text.put('\n');
    }
    if ((context.flags & kContextControl) == kContextControl) {
        text.put("Control registers:\n");
        line("RBP:    ", context.rbp);
        line("RIP:    ", context.rip);
        line("RSP:    ", context.rsp);
        line("SegCS:  ", context.segCs);
        line("SegSS:  ", context.segSs);
        line("EFlags: ", context.eflags);
        text.put('\n');
    }
    if ((context.flags & kContextExtendedRegisters) == kContextExtendedRegisters) {
        text.put("Extended registers:");
        // 512 bytes make 32 lines of 16 bytes, each split into four groups of 8 hex digits.
        for (int i = 0; i < 512; ++i) {
            if (i % 16 == 0)
                text.put('\n');
            else if (i % 4 == 0)
                text.put(' ');
            text.hex(context.extendedRegisters[i], 2);
        }
        text.put("\n\n");
    }

    writeModuleList(text);
    text.put('\n');
    writeStackDump(text, context);

    // The length leaves out the terminating null, so the file will not contain it.
    length = text.length();
    return m_report.get();
}

void CCrashHandler::writeReport(const char* path, const ExceptionPointers* pointers)
{
    // An incomplete call is dropped silently, since a signal handler has nobody to report to.
    if (!path || !*path || !pointers || !pointers->record || !pointers->context)
        return;
    std::size_t length = 0;
    // The report is complete before the file is opened, so a fault while building it does not
    // truncate an existing file.
    const char* report = buildReport(pointers, length);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A report that cannot be written is lost: nothing more can be done here.
    (void)posix::writeAll(fd, report, length);
    ::close(fd);
}

// The caller owns the handler and releases it with destroy. If the constructor throws, new has
// already given back the object's memory.
ICrashHandler* createCrashHandler(const char* productName, const char* version)
{
    try {
        return new CCrashHandler(productName, version);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace crashhandler
