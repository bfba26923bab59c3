#pragma once

// The preview skin: the bitmaps of the player's controls, read once by file
// name from the skin folder and kept for the life of the manager, and the
// named colours of the audio analyzer.

#include "orvo/Object.h"

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class wxBitmap;

namespace vantel::wx::preview {

class CSkinManager : public orvo::CObject {
public:
    CSkinManager();
    ~CSkinManager() override;

    // Stores the folder every skin bitmap is looked for in; it need not
    // exist. A name that is no valid file name (an empty one) throws
    // CwxPreviewError code 2 "invalid path: <full path>". The cache stays.
    // The folders are set at start, on the GUI thread.
    void setSkinPath(const wxFileName& folder);
    const wxFileName& getSkinPath() const { return m_skinFolder; }
    // The folder whose files take precedence; stored without checks.
    void setOverrideFolder(const wxFileName& folder) { m_overrideFolder = folder; }
    const wxFileName& getOverrideFolder() const { return m_overrideFolder; }

    // The bitmap of the file name, read on its first request and the same
    // object for every later one; the manager keeps it. The file must exist
    // in the skin folder; the override folder's file of the same name is read
    // in its place when there is one. A missing or unreadable file throws
    // CwxPreviewError code 3 "invalid filename: <full path>" and caches
    // nothing. GUI thread only (wx bitmaps); the cache has a lock of its own.
    wxBitmap* getBitmap(const wxString& name);

    // The named colour ("audio_analyzer_top", "audio_analyzer_bottom",
    // "audio_analyzer_peak"), black for any other name. Any thread: every
    // answer is a colour of its own.
    wxColour getColour(const wxString& name) const;

private:
    struct Less {
        bool operator()(const wxString& a, const wxString& b) const { return a.Cmp(b) < 0; }
    };
    struct Rgba {
        std::uint8_t red, green, blue, alpha;
    };

    wxFileName m_skinFolder;
    wxFileName m_overrideFolder;
    std::mutex m_cacheLock;
    std::map<wxString, std::unique_ptr<wxBitmap>, Less> m_bitmaps;
    // Plain values, fixed after construction: read from any thread.
    std::map<wxString, Rgba, Less> m_colours;
};

} // namespace vantel::wx::preview
