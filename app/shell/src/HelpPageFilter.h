#pragma once

// The help pages' reader for the HTML window. The freedesktop MIME data
// names ".htm" and ".html" files "application/xhtml+xml", which wx's own
// HTML filter does not take, so the pages would show as plain text. This
// filter reads such files as HTML, decoding UTF-8 (Latin-1 when they are no
// valid UTF-8).

#include <wx/html/htmlfilt.h>

namespace halv {

class CHelpPageFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override;
    wxString ReadFile(const wxFSFile& file) const override;
};

} // namespace halv
