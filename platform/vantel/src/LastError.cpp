/*
 * Keeps one last error per thread and hands it out as a reference-counted C object with a function
 * table. setLastError builds an Error, XML text included, and puts it in the thread's slot, which
 * holds one reference; Vantel_getLastError adds another for its caller. If building the error
 * fails, a static object whose counting functions do nothing takes its place, so callers handle
 * both kinds alike.
 */
#include "LastError.h"

#include "Objects.h"

#include <new>

namespace vantel::plugin {
namespace {

class Error final : public RefCounted<Error, VantelError> {
public:
    Error(std::int32_t code, const std::string& message, const std::string& what, std::int32_t additionalCode)
        : RefCounted(&table), m_code(code), m_additionalCode(additionalCode), m_message(message),
          m_what(what),
          m_xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error code=\"" + std::to_string(code) +
                "\" additional-code=\"" + std::to_string(additionalCode) + "\"><message>" +
                escapeXml(message) + "</message><what>" + escapeXml(what) + "</what></error>\n")
    {
    }

private:
    // The downcast holds because the table that leads here is private to Error and given only to
    // Error objects.
    static const Error& self(const VantelError* e) { return *static_cast<const Error*>(e); }
    static std::int32_t code(const VantelError* e) { return self(e).m_code; }
    static const char* string(const VantelError* e) { return self(e).m_message.c_str(); }
    static const char* what(const VantelError* e) { return self(e).m_what.c_str(); }
    static std::int32_t additionalCode(const VantelError* e) { return self(e).m_additionalCode; }
    static const char* xml(const VantelError* e) { return self(e).m_xml.c_str(); }
    static constexpr VantelErrorFunctions table = {&addRef, &release,        &code, &string,
                                                   &what,   &additionalCode, &xml};

    std::int32_t m_code;
    std::int32_t m_additionalCode;
    std::string m_message;
    std::string m_what;
    // Built in the constructor, so the pointer returned by xml stays valid as long as the error
    // itself.
    std::string m_xml;
};

// The error of last resort when no memory is left: static, never counted.
std::uint32_t keep(VantelError*)
{
    // Stands in for both addRef and release: the static object reports a count of 1 and is not
    // freed.
    return 1;
}
std::int32_t outOfMemoryCode(const VantelError*)
{
    return VANTEL_ERROR_OUT_OF_MEMORY;
}
const char* outOfMemoryText(const VantelError*)
{
    return "out of memory";
}
const char* outOfMemoryWhat(const VantelError*)
{
    return "";
}
std::int32_t noCode(const VantelError*)
{
    return 0;
}
const char* outOfMemoryXml(const VantelError*)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<error code=\"2\" additional-code=\"0\"><message>out of memory</message><what></what></error>\n";
}
constexpr VantelErrorFunctions outOfMemoryTable = {
    &keep, &keep, &outOfMemoryCode, &outOfMemoryText, &outOfMemoryWhat, &noCode, &outOfMemoryXml};
VantelError outOfMemory = {&outOfMemoryTable};

// The thread's reference to its last error.
struct Slot {
    VantelError* error = nullptr;
    ~Slot() { replace(nullptr); }
    void replace(VantelError* next) noexcept
    {
        // The slot points to the new error before the old one is released, so it does not hold a
        // dangling pointer in between.
        VantelError* old = error;
        error = next;
        if (old)
            old->functions->release(old);
    }
};
thread_local Slot t_lastError;

} // namespace

void setLastError(std::int32_t code, const std::string& message, const std::string& what,
                  std::int32_t additionalCode) noexcept
{
    try {
        // The new error is complete before replace runs; if its construction throws, the old one
        // stays until the handler swaps in the static error.
        t_lastError.replace(new Error(code, message, what, additionalCode));
    } catch (...) {
        t_lastError.replace(&outOfMemory);
    }
}

std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace vantel::plugin

extern "C" VANTEL_API VantelError* Vantel_getLastError(void)
{
    VantelError* error = vantel::plugin::t_lastError.error;
    // The caller's own reference keeps the error alive after a later setLastError on this thread.
    // The result is null when the thread has no error yet.
    if (error)
        error->functions->addRef(error);
    return error;
}
