/*
 * Numbers clipboard format names from 0xC000 to 0xFFFF and turns such numbers back into names. A
 * number is the name's position in one process-wide list under a mutex, so entries must not be
 * removed or reordered. Names that differ only in case share a number and keep the spelling
 * registered first.
 */
#include "winapi/user32/clipboard.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace winapi {
namespace {

constexpr UINT FirstRegistered = 0xC000;
constexpr UINT LastRegistered = 0xFFFF;

// Covers ASCII and Latin-1: 0xE9 becomes 0xC9. The division sign 0xF7 has no capital, and that of
// 0xFF lies outside Latin-1.
char16_t upper(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}

bool sameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

struct Formats {
    std::mutex mutex;
    std::vector<std::u16string> names; // index + FirstRegistered is the number
};

Formats& formats()
{
    static Formats* f = new Formats; // outlives static destructors
    return *f;
}

} // namespace

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string wanted(name);
    Formats& f = formats();
    std::lock_guard lock(f.mutex);
    for (std::size_t i = 0; i < f.names.size(); ++i)
        if (sameName(f.names[i], wanted))
            return FirstRegistered + static_cast<UINT>(i);
    // Full after 0x4000 names: the next number would be 0x10000.
    if (FirstRegistered + f.names.size() > LastRegistered) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    f.names.push_back(wanted);
    return FirstRegistered + static_cast<UINT>(f.names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string name;
    {
        Formats& f = formats();
        std::lock_guard lock(f.mutex);
        if (format < FirstRegistered || format - FirstRegistered >= f.names.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        name = f.names[format - FirstRegistered];
    }
    // The size includes the terminator: "Rich Text" with size 5 is cut to "Rich".
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(size - 1));
    name.copy(buffer, length);
    buffer[length] = 0;
    return static_cast<int>(length);
}

} // namespace winapi
