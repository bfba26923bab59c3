/*
 * Claims help pages by their MIME type and turns their bytes into the text that the HTML window
 * parses.
 */
#include "HelpPageFilter.h"

#include <wx/filesys.h>
#include <wx/stream.h>

#include <string>

namespace halv {

bool CHelpPageFilter::CanRead(const wxFSFile& file) const
{
    // Only the lowercased start is compared, so a parameter after the type, such as a charset,
    // does not prevent a match.
    return const_cast<wxFSFile&>(file).GetMimeType().Lower().StartsWith("application/xhtml+xml");
}

wxString CHelpPageFilter::ReadFile(const wxFSFile& file) const
{
    wxInputStream* stream = const_cast<wxFSFile&>(file).GetStream();
    if (!stream) {
        return wxString();
    }
    std::string bytes;
    char buffer[4096];
    while (!stream->Eof()) {
        stream->Read(buffer, sizeof buffer);
        const size_t count = stream->LastRead();
        if (count == 0) {
            break;
        }
        bytes.append(buffer, count);
    }
    // Decoding waits for the whole file, because a UTF-8 sequence may straddle two 4096-byte
    // reads.
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid input, so empty text from a non-empty file means
    // the decoding failed.
    if (text.empty() && !bytes.empty()) {
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    return text;
}

} // namespace halv
