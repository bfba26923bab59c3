#pragma once

// The background music dialog ("halv.SelectMusicDialog"): the rows of the
// music list in playing order, added through the open dialog or by dropping
// files and folders, removed, moved, shuffled and listened to in a small
// player. It works on a copy of the manager; only OK writes the rows back.
// Each row keeps its item's exact length; the duration column shows it in
// whole seconds.

#include "halv/MusicManager.h"
#include "orvo/SmartPointers.h"
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"

#include <wx/dialog.h>
#include <wx/thread.h>

#include <cstdint>
#include <map>
#include <vector>

class wxListCtrl;
class wxListEvent;
class wxDropFilesEvent;
class wxUpdateUIEvent;

namespace orvo {
class ISignal;
}

namespace halv {

class CSlideDuration;
class CVantelStatusFrame;

class CSelectMusicDialog : public wxDialog,
                           public vantel::wx::preview::IWXMoviePlayerListener,
                           public vantel::wx::preview::IOverlayPainterListener {
public:
    explicit CSelectMusicDialog(wxWindow* parent);
    ~CSelectMusicDialog() override;

    // Whether the music list is in use: it gates the list's controls and
    // whether OK writes the rows back.
    virtual bool isMusicEnabled() const = 0;

    // True when closed with OK; the manager then holds the rows. Otherwise
    // the manager is left as it was.
    bool run(CMusicManager& manager);
    void fillRows(const CMusicManager& manager);
    long insertRow(long index, const orvo::P<CMusicItem>& item);
    // Empty outside the rows.
    orvo::P<CMusicItem> getMusicItem(long row) const;
    void deselectAll();
    void copyRowsTo(CMusicManager& manager) const;
    // Loads the row's file into the player.
    void selectTrack(long row);
    void removeSelected();
    // Moves each selected row by up to |count| places (negative: up).
    void moveSelected(int count);
    void onRandomButton();
    // Reads the files on a worker behind a status frame and appends a row
    // for each usable one; the others are named in one message.
    void addMusicFiles(const wxArrayString& paths);

    // The player asks for something to play: the first selected row.
    bool needsMovie(vantel::wx::preview::CwxPreviewPanel* player) override;
    void onPosition(vantel::wx::preview::CwxPreviewPanel* player, double position, double duration) override;
    void paint(wxDC& dc, const wxRect& rect, bool fromPaintHandler) override;

    wxListCtrl* getTrackList() const { return m_trackList; }
    vantel::wx::preview::CVideoPlayerPreviewPanel* getPlayer() const { return m_player; }
    const orvo::P<CMusicItem>& getLoadedItem() const { return m_loadedItem; }

    // Reads the music files of `paths` (one per path, in order): a usable
    // item is appended to `items`, a file without audio to `failures`; a
    // file whose reading throws is skipped. Touches no window; sets `done`
    // at the end.
    class CAddFilesThread : public wxThread {
    public:
        CAddFilesThread(const orvo::P<orvo::ISignal>& done, CSelectMusicDialog* dialog,
                        CVantelStatusFrame* statusFrame, const wxArrayString& paths,
                        std::vector<orvo::P<CMusicItem>>* items, std::vector<wxFileName>* failures);
        ~CAddFilesThread() override;

    protected:
        ExitCode Entry() override;

    private:
        orvo::P<orvo::ISignal> m_done;
        CSelectMusicDialog* m_dialog;
        CVantelStatusFrame* m_statusFrame;
        wxArrayString m_paths;
        std::vector<orvo::P<CMusicItem>>* m_items;
        std::vector<wxFileName>* m_failures;
    };

protected:
    void onAddMusic(wxCommandEvent& event);
    void onDropFiles(wxDropFilesEvent& event);
    // The audio extensions of the disc-authoring binding, ".mp3" first.
    wxArrayString audioExtensions() const;
    // Folders searched for audio files, natural order; empty when cancelled.
    wxArrayString collectFiles(const wxArrayString& paths, const wxArrayString& extensions);

private:
    bool anySelected() const;
    bool isSelected(long row) const;
    void select(long row, bool selected);
    void onMoveUp(wxCommandEvent& event);
    void onMoveDown(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);
    void onRandom(wxCommandEvent& event);
    void onActivated(wxListEvent& event);
    void onSize(wxSizeEvent& event);
    void onUpdateAdd(wxUpdateUIEvent& event);
    void onUpdateRemove(wxUpdateUIEvent& event);
    void onUpdateRandom(wxUpdateUIEvent& event);
    void onUpdateMoveUp(wxUpdateUIEvent& event);
    void onUpdateMoveDown(wxUpdateUIEvent& event);
    void onUpdateList(wxUpdateUIEvent& event);
    // False when nothing was loaded; a refusal is shown.
    bool loadIntoPlayer(long row);

    orvo::P<CMusicItem> m_loadedItem;
    wxListCtrl* m_trackList = nullptr;
    vantel::wx::preview::CVideoPlayerPreviewPanel* m_player = nullptr;
    // Each row's exact length, by the row's item data.
    std::map<long, double> m_durations;
    long m_nextRowKey = 1;
};

// The program's music dialog: the list is always in use, with help and the
// slide duration dialog behind "AdjustToSlideshowButton".
class CSlideshowSelectMusicDialog : public CSelectMusicDialog {
public:
    explicit CSlideshowSelectMusicDialog(wxWindow* parent);

    bool isMusicEnabled() const override { return true; }
    // The total length is accepted and not used.
    bool runForSlideshow(CMusicManager& manager, const orvo::P<CSlideDuration>& slideDuration,
                         double totalLength, std::int32_t pictureCount);

private:
    void onHelp(wxCommandEvent& event);
    void onAdjustToSlideshow(wxCommandEvent& event);
    void onUpdateAdjust(wxUpdateUIEvent& event);

    orvo::P<CSlideDuration> m_slideDuration;
    std::int32_t m_pictureCount = 0;
};

} // namespace halv
