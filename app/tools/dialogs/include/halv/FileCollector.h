#pragma once

// Collects the files to add from dropped or chosen paths: folders are
// searched (with their subfolders) for files of the given extensions while
// the modal "Searching for files" dialog shows the folder and offers Cancel;
// other paths are kept as they are. GUI thread: the search runs inside the
// dialog's timer handler and keeps the windows alive by dispatching pending
// input and UI events itself.

#include "halv/EditingToolIds.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/string.h>

#include <memory>

class wxStaticText;
class wxTimer;
class wxTimerEvent;

namespace halv {

class IDirTraverseListener {
public:
    virtual ~IDirTraverseListener() = default;
    virtual void onEnterDirectory(const wxString& folder) = 0;
};

// Files whose names end in one of the extensions (letter case ignored; an
// extension without its dot is taken with it). Folders deeper than 64 levels
// below the searched one are not entered.
class CExtensionsFileTraverser : public wxDirTraverser {
public:
    explicit CExtensionsFileTraverser(IDirTraverseListener* listener) : m_listener(listener) {}

    void setExtensions(const wxArrayString& extensions);
    // The folder whose traversal starts next (the depth counts from it).
    void setRoot(const wxString& folder) { m_root = folder; }
    void cancel() { m_stop = true; }
    bool isCancelled() const { return m_stop; }
    // Appends the found files in traversal order.
    void getFiles(wxArrayString& files) const;
    bool matches(const wxString& path) const;

    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;

private:
    void processPendingEvents();

    wxArrayString m_files;
    wxArrayString m_extensions;
    wxString m_root;
    bool m_stop = false;
    IDirTraverseListener* m_listener;
};

class CFileCollector {
public:
    class CFileCollectorDialog : public wxDialog, public IDirTraverseListener {
    public:
        enum { kIdTimer = toolids::kFileCollectorTimer };

        explicit CFileCollectorDialog(wxWindow* parent);
        ~CFileCollectorDialog() override;

        void startSearch(const wxArrayString& folders, const wxArrayString& extensions);
        void onEnterDirectory(const wxString& folder) override;
        CExtensionsFileTraverser& getTraverser() { return *m_traverser; }

    private:
        void onCancel(wxCommandEvent& event);
        void onTimer(wxTimerEvent& event);

        wxArrayString m_folders;
        std::unique_ptr<CExtensionsFileTraverser> m_traverser;
        std::unique_ptr<wxTimer> m_timer;
        wxStaticText* m_label = nullptr;
        bool m_cancelled = false;
    };

    CFileCollector(wxWindow* parent, bool sort);
    ~CFileCollector();
    CFileCollector(const CFileCollector&) = delete;
    CFileCollector& operator=(const CFileCollector&) = delete;

    // `out` is emptied, then receives the files found in the folders among
    // `paths`, then the other paths, in their orders; sorted in natural
    // order when asked. A cancelled search leaves `out` empty and answers
    // false. `out` may be `paths`.
    bool collect(const wxArrayString& paths, const wxArrayString& extensions, wxArrayString& out);
    // The same with the paths as zero-terminated texts ended by an empty one.
    bool collectFromPath(const char16_t* paths, const wxArrayString& extensions, wxArrayString& out);

private:
    CFileCollectorDialog* m_dialog;
    wxArrayString m_plainPaths;
    wxArrayString m_folders;
    wxArrayString m_extensions;
    bool m_sort;
};

} // namespace halv
