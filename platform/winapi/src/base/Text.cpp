/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, and creates and checks the
 * per-user folders. Both toUtf8 overloads end in utf8, which joins surrogate pairs and hands code
 * points to appendUtf8; toUtf16 goes the other way and checks the bytes itself. The folder
 * functions compose a path, pass it to ensurePrivateFolder and answer with an empty string when
 * that refuses it. Nothing is cached, so the folder is checked again on each call.
 */
#include "base/Text.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(const char16_t* p, std::size_t n)
{
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips
            // the low half, which would otherwise count as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Creates `path` (mode 0700) when missing and checks that it is a folder of
// ours that nobody else can enter.
bool ensurePrivateFolder(const std::string& path)
{
    // An existing entry is no failure here; the lstat below decides whether it will do. mkdir
    // makes one level, so the parent folder must exist.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link under this name is refused even when it
    // points at a folder of ours. That needs a `path` without a trailing slash, which would make
    // the link be followed.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

} // namespace

std::string toUtf8(LPCWSTR text)
{
    if (!text)
        return {};
    std::size_t n = 0;
    while (text[n])
        ++n;
    return utf8(text, n);
}

std::string toUtf8(const std::u16string& text)
{
    return utf8(text.data(), text.size());
}

std::u16string toUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = s[i];
        char32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // The least value each length may encode: C0 80 decodes to 0, below 0x80, and is refused
        // as overlong. A failure moves on by a single byte, so a valid character right behind the
        // bad byte is still read.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return out;
}

DWORD copyOut(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    // Nothing is written when the text does not fit. An empty text that fits also returns 0, so 0
    // alone does not mean failure.
    if (!buffer || size < text.size() + 1)
        return 0;
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

std::string privateTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    // "/var/tmp//" becomes "/var/tmp"; a lone "/" is kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string path = base + "/velmora-" + std::to_string(::getuid());
    if (!ensurePrivateFolder(path))
        return {};
    return path + "/";
}

std::string runtimeFolder()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    std::string path;
    if (xdg && *xdg) {
        path = std::string(xdg) + "/velmora";
    } else {
        // The temp folder has to exist before its "run" subfolder can be made.
        std::string temp = privateTempFolder();
        if (temp.empty())
            return {};
        path = temp + "run";
    }
    if (!ensurePrivateFolder(path))
        return {};
    return path + "/";
}

} // namespace winapi::detail
