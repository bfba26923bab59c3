#include "halv/FileCollector.h"

#include "orvo/IString.h"
#include "orvo/StringComparers.h"
#include "wxutil/WxString.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace halv {

namespace {

// Deeper folder trees are not searched (link loops, hostile trees).
constexpr int kMaxDepth = 64;

bool hasExtension(const wxString& file, const wxArrayString& extensions)
{
    const wxString extension = wxFileName(file).GetExt().Lower();
    if (extension.empty())
        return false;
    for (wxString wanted : extensions) {
        if (wanted.StartsWith("."))
            wanted = wanted.Mid(1);
        else if (wanted.StartsWith("*."))
            wanted = wanted.Mid(2);
        if (wanted.Lower() == extension)
            return true;
    }
    return false;
}

bool isLink(const wxString& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::path(path.fn_str().data()), error);
}

} // namespace

CFileCollector::CFileCollector(wxWindow* parent, bool sort) : m_parent(parent), m_sort(sort) {}

bool CFileCollector::keepSearching(const wxString& folder)
{
    (void)folder;
    return true;
}

bool CFileCollector::walk(const wxString& folder, const wxArrayString& extensions, wxArrayString& found,
                          int depth)
{
    if (!keepSearching(folder))
        return false;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return true;
    wxArrayString folders;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        const wxString path = wxFileName(folder, name).GetFullPath();
        if (wxDirExists(path)) {
            // Links to folders are not followed: they may lead back up.
            if (!isLink(path))
                folders.Add(path);
        } else if (hasExtension(name, extensions)) {
            found.Add(path);
        }
    }
    if (depth >= kMaxDepth)
        return true;
    for (const wxString& sub : folders)
        if (!walk(sub, extensions, found, depth + 1))
            return false;
    return true;
}

bool CFileCollector::collect(const wxArrayString& paths, const wxArrayString& extensions, wxArrayString& out)
{
    (void)m_parent;
    const wxArrayString given = paths;
    out.clear();
    wxArrayString found;
    wxArrayString others;
    for (const wxString& path : given) {
        if (wxDirExists(path)) {
            if (!walk(path, extensions, found, 0))
                return false;
        } else {
            others.Add(path);
        }
    }
    for (const wxString& file : others)
        found.Add(file);
    if (m_sort) {
        const orvo::P<orvo::CNumericBasedStringComparer> comparer =
            orvo::createObject<orvo::CNumericBasedStringComparer>(true);
        std::vector<std::pair<orvo::String, wxString>> sorted;
        sorted.reserve(found.size());
        for (const wxString& file : found)
            sorted.emplace_back(wxutil::fromWxString(file), file);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return comparer->compare(orvo::P<orvo::IString>(a.first.get()),
                                     orvo::P<orvo::IString>(b.first.get())) < 0;
        });
        found.clear();
        for (const auto& entry : sorted)
            found.Add(entry.second);
    }
    out = found;
    return true;
}

} // namespace halv
