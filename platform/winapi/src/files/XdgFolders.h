#pragma once
// Internal: the XDG base and user folders.

#include <string>
#include <vector>

namespace winapi::detail {

// The home folder: $HOME when absolute, else the password database's entry.
std::string homeFolder();
// $XDG_CONFIG_HOME / $XDG_DATA_HOME when absolute, else ~/.config and
// ~/.local/share. No trailing '/'.
std::string configHome();
std::string dataHome();
// The data folders to search after dataHome(): $XDG_DATA_DIRS (absolute
// entries) or /usr/local/share and /usr/share.
std::vector<std::string> dataDirs();

// A user folder named `key` ("DOCUMENTS", "MUSIC", ...) in
// $XDG_CONFIG_HOME/user-dirs.dirs, whose values are "$HOME/..." or absolute
// paths; `fallback` under the home folder when the entry is missing or invalid.
// No trailing '/'.
std::string userFolder(const std::string& key, const std::string& fallback);

} // namespace winapi::detail
