#pragma once

// Collects the files to add from dropped or chosen paths: folders are
// searched (with their subfolders) for files of the given extensions, other
// paths are kept as they are. GUI thread (the walk runs on the caller's
// thread).

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

namespace halv {

class CFileCollector {
public:
    CFileCollector(wxWindow* parent, bool sort);
    virtual ~CFileCollector() = default;

    // `out` is emptied, then receives the files found in the folders among
    // `paths` whose extension (compared without case, with or without the
    // point) is in `extensions`, then the paths that are no folders; sorted
    // in natural order when asked. A cancelled search leaves `out` empty and
    // answers false. `out` may be `paths`.
    bool collect(const wxArrayString& paths, const wxArrayString& extensions, wxArrayString& out);

protected:
    // Asked before each folder is read; false cancels the search.
    virtual bool keepSearching(const wxString& folder);

private:
    bool walk(const wxString& folder, const wxArrayString& extensions, wxArrayString& found, int depth);

    wxWindow* m_parent;
    bool m_sort;
};

} // namespace halv
