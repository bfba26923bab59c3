/*
 * Finds per-user and system folders from environment variables, with fixed defaults where a
 * variable is unset or relative. homeFolder() comes first: configHome() and dataHome() append
 * their defaults to it, and userFolder() both expands $HOME with it and reads its file below
 * configHome(). Nothing is kept between calls, so a changed environment shows at the next call.
 */
#include "files/XdgFolders.h"

#include "files/FileSystem.h"

#include <cstdlib>
#include <fstream>

#include <pwd.h>
#include <unistd.h>

namespace winapi::detail {
namespace {

// Empty stands for both unset and relative, so callers need a single test before their fallback.
std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? withoutTrailingSlashes(value) : std::string();
}

// A quoted user-dirs value ("...") with its escapes undone; false when it
// value is not quoted or does not start with "$HOME" or '/'.
bool parseUserDirValue(const std::string& value, const std::string& home, std::string& out)
{
    if (value.size() < 2 || value.front() != '"')
        return false;
    std::string text;
    std::size_t i = 1;
    for (; i < value.size() && value[i] != '"'; ++i) {
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // value.
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    if (i >= value.size())
        return false; // no closing quote
    // $HOME must be a whole component: "$HOMEX/a" is refused, while "$HOME/Music" with home
    // "/home/u" becomes "/home/u" plus "/Music".
    if (text == "$HOME" || text.rfind("$HOME/", 0) == 0)
        out = home + text.substr(5);
    else if (!text.empty() && text[0] == '/')
        out = text;
    else
        return false;
    out = withoutTrailingSlashes(out);
    return true;
}

} // namespace

std::string homeFolder()
{
    std::string home = absoluteVariable("HOME");
    if (!home.empty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. The
    // entry's strings lie in buffer and are copied out before it goes.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return withoutTrailingSlashes(found->pw_dir);
    return "/";
}

std::string configHome()
{
    std::string folder = absoluteVariable("XDG_CONFIG_HOME");
    return folder.empty() ? homeFolder() + "/.config" : folder;
}

std::string dataHome()
{
    std::string folder = absoluteVariable("XDG_DATA_HOME");
    return folder.empty() ? homeFolder() + "/.local/share" : folder;
}

std::vector<std::string> dataDirs()
{
    std::vector<std::string> folders;
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string list = value && *value ? value : "/usr/local/share:/usr/share";
    for (const std::string& folder : absoluteEntries(list))
        folders.push_back(withoutTrailingSlashes(folder));
    return folders;
}

std::string userFolder(const std::string& key, const std::string& fallback)
{
    const std::string home = homeFolder();
    std::ifstream in(configHome() + "/user-dirs.dirs");
    const std::string prefix = "XDG_" + key + "_DIR=";
    std::string line;
    std::string found;
    // A file that cannot be opened yields no lines, which leads to the fallback.
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' ||
            line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(start + prefix.size());
        std::string folder;
        if (parseUserDirValue(value, home, folder))
            found = folder; // the last valid entry counts, as with a shell
    }
    return found.empty() ? home + "/" + fallback : found;
}

} // namespace winapi::detail
