#pragma once

// The crash report: a plain-text description of an unhandled fault (the
// exception, the register groups, the loaded modules and a raw dump of the
// stack) written to a file.
//
// Everything a report needs is reserved when the handler is made, so that
// writeReport is async-signal-safe: it runs inside a signal handler, on the
// faulting thread, and uses no allocation, stdio, framework or wx; memory is
// probed without faulting and files are written with open and write.

#include "crashhandler/ExceptionInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace crashhandler {

class ICrashHandler {
public:
    virtual ~ICrashHandler() = default;
    virtual void destroy() = 0;
    // Creates or truncates the file at the UTF-8 path (0600, links not
    // followed) and writes the report. Failures are swallowed: the report may
    // be missing or partial.
    virtual void writeReport(const char* path, const ExceptionPointers* pointers) = 0;
};

// One mapped file of the process (from /proc/self/maps).
struct ModuleEntry {
    char name[256] = {};
    std::uintptr_t base = 0;
    std::uintptr_t size = 0;
};

class CCrashHandler : public ICrashHandler {
public:
    // Copies both texts (cut to fit) and reserves the report's buffers; not
    // async-signal-safe.
    CCrashHandler(const char* productName, const char* version);
    ~CCrashHandler() override;

    void destroy() override;
    void writeReport(const char* path, const ExceptionPointers* pointers) override;

    // The first mapped file whose range holds the address; false when none
    // does or the module list cannot be read.
    bool findModuleOfAddress(std::uintptr_t address, ModuleEntry& module);

    // The report text in the handler's buffer, valid until the next call; cut
    // at the buffer's end when too long.
    const char* buildReport(const ExceptionPointers* pointers, std::size_t& length);

    // Stack memory dumped per frame at most: the report may leave the machine
    // and the stack can hold secrets.
    static constexpr std::size_t kMaxFrameBytes = 256;
    static constexpr int kMaxFrames = 32;

    class Text;

private:
    void writeModuleList(Text& text);
    void writeStackDump(Text& text, const ThreadContext& context);
    bool readModules();

    char m_productName[128] = {};
    char m_version[64] = {};
    std::unique_ptr<char[]> m_report;
    std::unique_ptr<char[]> m_maps;
    std::size_t m_mapsLength = 0;
    void* m_frames[64] = {};
};

// A new handler, or null when memory runs out.
ICrashHandler* createCrashHandler(const char* productName, const char* version);

// The English sentence of an exception code; "Unknown exception code." for
// codes outside the table.
const char* describeExceptionCode(std::uint32_t code);

} // namespace crashhandler
