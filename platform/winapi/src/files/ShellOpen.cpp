// "open" through the desktop's opener, and the program it would use.
#include "base/Text.h"
#include "files/ChildProcess.h"
#include "files/FileSystem.h"
#include "files/XdgFolders.h"
#include "winapi/shell32.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace winapi {

using namespace detail;

namespace {

bool isUrl(const std::string& text)
{
    // A scheme of two or more characters, then ':'.
    std::size_t i = 0;
    while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) ||
                               (i > 0 && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                          text[i] == '+' || text[i] == '-' || text[i] == '.'))))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':';
}

// A null or empty verb means the default action, which is "open" here; case is ignored.
bool isOpenVerb(LPCWSTR verb)
{
    if (!verb || !*verb)
        return true;
    std::string v = toUtf8(verb);
    for (char& c : v)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "open";
}

// A path that no tool can take for an option.
std::string asArgument(const std::string& path)
{
    // "-a.txt" becomes "./-a.txt", the same file. xdg-open and xdg-mime are called without a "--"
    // marker and depend on this.
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::string trimmed(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

std::string firstLine(const std::string& text)
{
    return trimmed(text.substr(0, text.find('\n')));
}

// Asks xdg-mime first and gio when that fails or prints nothing. An empty result means neither
// could tell the type.
std::string mimeTypeOf(const std::string& path)
{
    std::string out;
    if (runTool({"xdg-mime", "query", "filetype", path}, out) == 0 && !firstLine(out).empty())
        return firstLine(out);
    if (runTool({"gio", "info", "-a", "standard::content-type", "--", path}, out) == 0) {
        const std::string key = "standard::content-type:";
        // gio prints the attribute among other lines, so the value is cut out after the key:
        // "standard::content-type: text/plain" gives "text/plain".
        std::size_t at = out.find(key);
        if (at != std::string::npos)
            return firstLine(out.substr(at + key.size()));
    }
    return {};
}

// The id becomes part of a file path in programOfDesktopEntry, so '/' and a leading dot are
// refused. The suffix has 8 characters, so something must stand before it.
bool isDesktopId(const std::string& id)
{
    if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 || id[0] == '.')
        return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

// Takes the first answer that looks like a desktop id, from xdg-mime or else from gio. Other
// output, such as a message, is dropped by isDesktopId.
std::string defaultApplicationOf(const std::string& mimeType)
{
    std::string out;
    if (runTool({"xdg-mime", "query", "default", mimeType}, out) == 0 && isDesktopId(firstLine(out)))
        return firstLine(out);
    // "Default application for "type": id.desktop"
    if (runTool({"gio", "mime", mimeType}, out) == 0) {
        std::string line = firstLine(out);
        // The last ": " is used because the quoted type stands before it and the id after it.
        std::size_t colon = line.rfind(": ");
        if (line.rfind("Default application", 0) == 0 && colon != std::string::npos &&
            isDesktopId(trimmed(line.substr(colon + 2))))
            return trimmed(line.substr(colon + 2));
    }
    return {};
}

// The program of the Exec line of desktop entry `id`, as written there.
std::string programOfDesktopEntry(const std::string& id)
{
    // The user's own folder comes first, so an entry there overrides a system one with the same
    // id.
    std::vector<std::string> folders{dataHome()};
    for (const std::string& folder : dataDirs())
        folders.push_back(folder);
    std::vector<std::string> names{id};
    // Only the first dash is turned into a folder: "kde-my-app.desktop" is also looked up as
    // "kde/my-app.desktop".
    std::size_t dash = id.find('-');
    if (dash != std::string::npos)
        names.push_back(id.substr(0, dash) + "/" + id.substr(dash + 1)); // vendor-name.desktop in vendor/

    for (const std::string& folder : folders) {
        for (const std::string& name : names) {
            std::ifstream in(folder + "/applications/" + name);
            if (!in)
                continue;
            std::string line;
            // Other groups, such as those for extra actions, can have Exec lines of their own;
            // only the main group counts.
            bool inEntry = false;
            while (std::getline(in, line)) {
                line = trimmed(line);
                if (!line.empty() && line[0] == '[') {
                    inEntry = line == "[Desktop Entry]";
                    continue;
                }
                if (!inEntry || line.rfind("Exec", 0) != 0)
                    continue;
                std::size_t equals = line.find('=');
                // Just blanks may stand between "Exec" and '=', so "Exec = run" is accepted and a
                // longer key that starts with the same letters is skipped.
                if (equals == std::string::npos || trimmed(line.substr(4, equals - 4)) != "")
                    continue;
                std::string value = trimmed(line.substr(equals + 1));
                std::string program;
                // A quoted program may contain blanks, and a backslash takes the next character
                // literally: "/opt/my app/run" followed by %f gives /opt/my app/run. Unquoted, the
                // program ends at the first blank; arguments are dropped in both cases.
                if (!value.empty() && value[0] == '"') {
                    for (std::size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
                        if (value[i] == '\\' && i + 1 < value.size())
                            ++i;
                        program += value[i];
                    }
                } else {
                    program = value.substr(0, value.find_first_of(" \t"));
                }
                return program;
            }
            return {}; // the first entry found counts, even without Exec
        }
    }
    return {};
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Gives the full path of an executable, or an empty string. A program written with a slash is
// accepted only if absolute, as there is no folder to resolve "bin/run" against.
std::string findOnPath(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return program[0] == '/' && isExecutableFile(program) ? program : std::string();
    const char* value = std::getenv("PATH");
    // The usual system folders stand in when PATH is not set; a PATH that is set but empty is used
    // as it is.
    std::string list = value ? value : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& folder : absoluteEntries(list))
        if (isExecutableFile(folder + "/" + program))
            return folder + "/" + program;
    return {};
}

} // namespace

namespace detail {

// Builds the command lines to try, in order of preference, and starts nothing. An empty list goes
// with a nonzero `error`. ShellExecuteW and openWatched both rely on it, so the two accept the
// same requests.
std::vector<std::vector<std::string>> desktopOpeners(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                                     int& error)
{
    error = 0;
    if (!file || !*file) {
        error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    // The openers take one target and can pass nothing on to the program, so parameters are
    // refused rather than lost.
    if (!isOpenVerb(verb) || (parameters && *parameters)) {
        error = SE_ERR_NOASSOC;
        return {};
    }
    std::string target = toUtf8(file);
    if (!isUrl(target)) {
        struct stat st;
        // Checked here so that a missing file yields its own error, which an opener could report
        // only after it had started. URLs skip the check.
        if (::stat(target.c_str(), &st) != 0) {
            error = static_cast<int>(errorFromErrno(errno, target));
            return {};
        }
        target = asArgument(target);
    }
    return {{"xdg-open", target}, {"gio", "open", "--", target}};
}

} // namespace detail

// Returns 42 once an opener has started, which does not yet say that it found a program for the
// file. Failures come back as the code itself.
HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
    auto result = [](INT code) { return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code)); };
    int error = 0;
    const std::vector<std::vector<std::string>> openers = desktopOpeners(verb, file, parameters, error);
    if (openers.empty())
        return result(error);
    std::string folder = directory && *directory ? toUtf8(directory) : std::string();
    for (const std::vector<std::string>& opener : openers)
        if (startDetached(opener, folder))
            return result(42);
    // Reads the errno of the last failed startDetached, so nothing that may change errno can go
    // between the loop and this line.
    return result(errno == ENOENT ? SE_ERR_NOASSOC : SE_ERR_ACCESSDENIED);
}

// Follows a chain from the file to its MIME type, the default desktop entry, the entry's program
// and its full path. Each step is skipped if the one before came back empty, and a break anywhere
// ends in E_FAIL.
HRESULT AssocQueryStringW(ASSOCF, ASSOCSTR what, LPCWSTR association, LPCWSTR extra, LPWSTR out,
                          DWORD* outSize)
{
    if (!association || !*association)
        return E_INVALIDARG;
    if (!outSize)
        return E_POINTER;
    if (what != ASSOCSTR_EXECUTABLE)
        return E_NOTIMPL;
    if (!isOpenVerb(extra))
        return E_FAIL;
    std::string path = toUtf8(association);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return E_FAIL; // the type is told from the file itself

    std::string mimeType = mimeTypeOf(asArgument(path));
    std::string id = mimeType.empty() ? std::string() : defaultApplicationOf(mimeType);
    std::string program = id.empty() ? std::string() : findOnPath(programOfDesktopEntry(id));
    if (program.empty())
        return E_FAIL;

    std::u16string text = toUtf16(program);
    // Counted in UTF-16 units with the closing zero, so "/usr/bin/x" needs 11.
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    // A null buffer asks for the size: S_FALSE, with the count in `outSize`. A buffer that is too
    // small gets the same count with E_POINTER, so the caller can allocate and call again.
    if (!out) {
        *outSize = needed;
        return S_FALSE;
    }
    if (*outSize < needed) {
        *outSize = needed;
        return E_POINTER;
    }
    copyOut(text, out, *outSize);
    *outSize = needed;
    return S_OK;
}

} // namespace winapi
