#pragma once
// Internal: what the file and folder dialogs show of a folder, their filter
// pairs and patterns, and the list view they fill.

#include "winapi/base.h"
#include "winapi/user32/window.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

struct FolderEntry {
    std::u16string name;
    bool folder = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

// The folder's entries without hidden ones ("."-names): folders first, then
// the files matching one of `patterns` (none: every file), each group in name
// order without regard to case; `foldersOnly` leaves the files out. Empty
// when the folder cannot be read.
std::vector<FolderEntry> readFolder(const std::string& folder, const std::vector<std::u16string>& patterns,
                                    bool foldersOnly = false);

// "*" and "?" patterns, matched without regard to case.
bool matchesPattern(std::u16string_view name, std::u16string_view pattern);
// The ';'-separated patterns of a filter ("*.txt;*.md"), blanks trimmed.
std::vector<std::u16string> splitPatterns(std::u16string_view patterns);
bool hasWildcards(std::u16string_view text);

struct FilterPair {
    std::u16string label;
    std::u16string patterns;
};
// "label\0patterns\0...\0\0"; a label without its patterns ends the list.
std::vector<FilterPair> parseFilters(LPCWSTR filter);

// `folder` joined with `name` ("/" + name in the root); an absolute `name`
// stands alone. Folder paths carry no trailing "/".
std::string joinPath(const std::string& folder, const std::string& name);
bool isFolderPath(const std::string& path);
bool pathExists(const std::string& path);

// Fills a report list view (name, size, modified columns made by
// addFileColumns) with the entries; each item's lParam is its index.
void addFileColumns(HWND list, bool withDetails);
void fillFileList(HWND list, const std::vector<FolderEntry>& entries, bool withDetails);

} // namespace winapi::detail
