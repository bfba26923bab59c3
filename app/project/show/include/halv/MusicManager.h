#pragma once

// The project's background music: an ordered list of audio files, each with
// its playing length. The order is the playing order. Items are immutable and
// may be handed between threads; the manager has no lock (it is changed on
// the GUI thread, or on a worker while the GUI thread waits for it).

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxArrayString;
class wxWindow;

namespace vantel {
class IDecoderProgress;
}

namespace halv {

class ITracklistWriter;

class CMusicItem : public orvo::CObject {
public:
    // Reads the audio length through the application's disc-authoring
    // binding (licence-free audio only); 0 when the file gives none. Sets the
    // application's poor-decoder flag when its decoder is the poor one.
    // Errors of the binding reach the caller.
    CMusicItem(const wxFileName& file, vantel::IDecoderProgress* progress);
    // No media information is read.
    CMusicItem(const wxString& title, const wxString& path, double duration);

    wxString getTitle() const { return m_title; }
    // The file's stored reference; two items are the same file when these
    // are equal.
    wxString getUriText() const { return m_uriText; }
    wxFileName getFileName() const { return m_file; }
    double getDuration() const { return m_duration; }
    bool isUsable() const { return m_duration > 0; }

private:
    wxString m_title;
    wxString m_uriText;
    wxFileName m_file;
    double m_duration = 0;
};

orvo::P<CMusicItem> createMusicItem(const wxString& path, vantel::IDecoderProgress* progress);
orvo::P<CMusicItem> createMusicItem(const wxString& title, const wxString& path, std::int32_t seconds);

class CMusicManager : public orvo::CObject {
public:
    CMusicManager();
    ~CMusicManager() override;

    std::int32_t getCount() const { return static_cast<std::int32_t>(m_items.size()); }
    // Empty outside 0 .. count - 1.
    orvo::P<CMusicItem> getItem(std::int32_t index) const;
    // Appends without checks.
    void addItem(const orvo::P<CMusicItem>& item);
    void clear() { m_items.clear(); }
    double getTotalDuration() const;
    // One addMusic per item, in list order.
    void writeMusicItems(ITracklistWriter& writer) const;
    // "MusicManager items:" and one line per item into the application log.
    void dumpItems() const;
    // Appends an item for each usable file. The names of the others make the
    // error message: shown in a message box over `parent` when `showMessage`
    // (GUI thread only), else stored in `errorText`; with no failures the
    // text is left as it was.
    void addFiles(wxWindow* parent, const wxArrayString& paths, bool showMessage, wxString& errorText);

private:
    std::vector<orvo::P<CMusicItem>> m_items;
};

orvo::P<CMusicManager> createMusicManager();

// The message naming music files that could not be opened, one name a line.
wxString musicOpenErrorText(const wxArrayString& names);

} // namespace halv
