// Folder reading, filter patterns and the file list of the dialogs.

#include "comdlg32/FileList.h"

#include "base/Text.h"
#include "winapi/comctl32/listview.h"

#include <algorithm>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

namespace winapi::detail {

namespace {

// Turns a folder on disk into rows of a list view. A filter string is cut into label and pattern
// pairs by parseFilters, a pattern string into single patterns by splitPatterns, and readFolder
// tests the file names against those with matchesPattern. Sorting and matching both go through one
// case folding, which touches ASCII letters alone, so "É" and "é" stay different. addFileColumns
// must run before fillFileList, with the same withDetails value, because the cells are written
// into columns that have to exist.
char16_t folded(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Names that differ just in ASCII case count as equal here, so std::sort may leave them in either
// order.
bool lessFolded(const std::u16string& a, const std::u16string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return folded(x) < folded(y); });
}

std::u16string trimmed(std::u16string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return std::u16string(text.substr(first, last - first));
}

// Rounds up to whole kilobytes: 0 bytes gives "0 KB", 1 and 1024 both give "1 KB", 1025 gives "2
// KB".
std::u16string sizeText(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
    return toUtf16(text);
}

// Shows the time in the local time zone; the fixed format takes 16 characters for a four-digit
// year, well within the buffer.
std::u16string timeText(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return toUtf16(text);
}

} // namespace

bool matchesPattern(std::u16string_view name, std::u16string_view pattern)
{
    // Iterative wildcard match with one back-tracking point per '*'.
    std::size_t n = 0;
    std::size_t p = 0;
    // Position of the latest '*' taken; npos means there is nothing to fall back to, so a mismatch
    // is final.
    std::size_t star = std::u16string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || folded(pattern[p]) == folded(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The '*' first stands for no characters at all; the name position is kept so that it
            // can be widened later.
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            // Widens the last '*' by one character and retries what follows it. With "*.txt" and
            // "abc.txt", 'a', 'b' and 'c' each fail against '.', so resume climbs from 0 to 3,
            // where ".txt" fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may be nothing but '*', which can match
    // nothing.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::u16string> splitPatterns(std::u16string_view patterns)
{
    std::vector<std::u16string> result;
    std::size_t start = 0;
    // The "<=" gives the text after the last ';' its own pass, even when empty. "*.txt;" yields
    // "*.txt" and then a blank that is dropped; the next start is 7, past the size of 6, and ends
    // the loop. Empty input gives an empty list, which readFolder takes as no restriction.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(u';', start);
        if (end == std::u16string_view::npos)
            end = patterns.size();
        std::u16string one = trimmed(patterns.substr(start, end - start));
        if (!one.empty())
            result.push_back(std::move(one));
        start = end + 1;
    }
    return result;
}

bool hasWildcards(std::u16string_view text)
{
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

// Walks the strings by their lengths, so the block must end in two null characters. In
// "Text\0*.txt\0\0" the label is at 0, the patterns at 5, and the null at 11 ends the loop. A null
// pointer gives no pairs.
std::vector<FilterPair> parseFilters(LPCWSTR filter)
{
    std::vector<FilterPair> pairs;
    if (!filter)
        return pairs;
    const char16_t* p = filter;
    while (*p) {
        FilterPair pair;
        pair.label = p;
        p += pair.label.size() + 1;
        // An empty pattern string looks just like the end of the list, so the label read before it
        // is dropped.
        if (!*p)
            break;
        pair.patterns = p;
        p += pair.patterns.size() + 1;
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    // The root already ends in "/", so joining it the usual way would give "//name".
    if (folder.empty() || folder == "/")
        return "/" + name;
    return folder + "/" + name;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolderPath(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<FolderEntry> readFolder(const std::string& folder, const std::vector<std::u16string>& patterns,
                                    bool foldersOnly)
{
    std::vector<FolderEntry> folders;
    std::vector<FolderEntry> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Besides hidden names this drops "." and "..", which would otherwise show up as sub
        // folders.
        if (name.empty() || name.front() == '.')
            continue;
        struct stat st {};
        if (::stat(joinPath(folder, name).c_str(), &st) != 0)
            continue; // a dangling link
        FolderEntry e;
        e.name = toUtf16(name);
        e.folder = S_ISDIR(st.st_mode);
        e.size = static_cast<std::uint64_t>(st.st_size);
        e.modified = st.st_mtime;
        // Folders skip the pattern test, so a filter such as "*.txt" still leaves the way into sub
        // folders open.
        if (e.folder) {
            folders.push_back(std::move(e));
        } else if (!foldersOnly && (patterns.empty() ||
                                    std::any_of(patterns.begin(), patterns.end(),
                                                [&](const auto& p) { return matchesPattern(e.name, p); }))) {
            files.push_back(std::move(e));
        }
    }
    ::closedir(dir);
    auto byName = [](const FolderEntry& a, const FolderEntry& b) { return lessFolded(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Appending after two separate sorts keeps every folder ahead of the files; the entries are
    // moved, since the files vector is not needed again.
    folders.insert(folders.end(), std::make_move_iterator(files.begin()),
                   std::make_move_iterator(files.end()));
    return folders;
}

void addFileColumns(HWND list, bool withDetails)
{
    struct Column {
        const char16_t* title;
        int width;
        int format;
    };
    // A single name column is made wider, as it has no size and time columns beside it.
    const Column all[] = {{u"Name", withDetails ? 250 : 300, LVCFMT_LEFT},
                          {u"Size", 80, LVCFMT_RIGHT},
                          {u"Modified", 130, LVCFMT_LEFT}};
    const int count = withDetails ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        // The column structure takes a pointer to writable text, so the literal is copied into a
        // string that lives until the message returns.
        std::u16string title = all[i].title;
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM,
                         all[i].format,
                         all[i].width,
                         title.data(),
                         0,
                         i};
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // The first value is the mask and the second the new bits, so other extended styles of the
    // list stay as they are.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Replaces the rows but keeps the columns. Each lParam is a position in entries, so a caller that
// maps rows back must keep that same vector, unchanged, for as long as the rows are shown.
void fillFileList(HWND list, const std::vector<FolderEntry>& entries, bool withDetails)
{
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FolderEntry& e = entries[i];
        std::u16string name = e.name;
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = name.data();
        item.lParam = static_cast<LPARAM>(i);
        // The list reports where the row ended up; the cell texts go to that index rather than to
        // i.
        const auto index =
            static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (!withDetails || index < 0)
            continue;
        // Holds the texts for sub items 1 and 2, hence the "sub - 1" below; column 0 is the item's
        // own text. A folder shows a word in place of its size.
        std::u16string cells[2] = {e.folder ? std::u16string(u"Folder") : sizeText(e.size),
                                   timeText(e.modified)};
        for (int sub = 1; sub <= 2; ++sub) {
            LVITEMW text{};
            text.iSubItem = sub;
            text.pszText = cells[sub - 1].data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text));
        }
    }
}

} // namespace winapi::detail
