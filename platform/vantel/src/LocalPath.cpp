/*
 * Turns the text of a request into a local path or refuses it with a reason. Text without a
 * leading scheme is returned unchanged; a file URI loses its scheme and host and has its escapes
 * decoded in one pass; other schemes are refused. An accepted path is not empty, so callers can
 * take an empty result as refusal.
 */
#include "LocalPath.h"

namespace vantel::plugin {
namespace {

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Length of a leading "scheme:", 0 when there is none.
std::size_t schemeLength(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "clip:1.mov" gives 5, so it counts as having a scheme, while "/a:b" and "my file:x" give
        // 0 because a character no scheme may hold comes before the colon.
        if (text[i] == ':')
            return i >= 1 ? i + 1 : 0;
        if (!isSchemeCharacter(text[i], i == 0))
            return 0;
    }
    return 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

} // namespace

std::string localPathOf(const std::string& text, std::string& reason)
{
    if (text.empty()) {
        reason = "empty path";
        return std::string();
    }
    if (text.find('\0') != std::string::npos) {
        reason = "path with a NUL character";
        return std::string();
    }
    const std::size_t scheme = schemeLength(text);
    if (scheme == 0)
        return text;
    if (!equalsIgnoringCase(text.substr(0, scheme), "file:")) {
        reason = "not a local file: " + text.substr(0, scheme);
        return std::string();
    }
    std::string rest = text.substr(scheme);
    if (rest.rfind("//", 0) == 0) {
        const std::size_t slash = rest.find('/', 2);
        // For "//localhost/p" the slash is at 11 and the host is "localhost"; for "///p" it is at
        // 2 and the host is empty.
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && !equalsIgnoringCase(host, "localhost")) {
            reason = "file on another host: " + host;
            return std::string();
        }
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') {
        reason = "file URI without an absolute path";
        return std::string();
    }
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Tested on the undecoded text, so an escaped %3F or %23 still becomes part of the file
        // name.
        if (rest[i] == '?' || rest[i] == '#') {
            reason = "file URI with a query or fragment";
            return std::string();
        }
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        // "%20" gives 2 and 0, hence character 32. "%00" is refused here because the NUL check
        // above saw only the undecoded text.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            reason = "bad escape in file URI";
            return std::string();
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

} // namespace vantel::plugin
