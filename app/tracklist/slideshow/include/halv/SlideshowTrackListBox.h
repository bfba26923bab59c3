#pragma once

// The track list of the main frame: a track list box whose item row is a
// sequence of pictures and clips with one transition between every two
// neighbours. Every edit made through it lays the row out again from 0 s
// (default or user lengths, default or random transitions, automatic lengths
// that spread the music over the show) and tells the parent (event 6480).
// It builds the context menu and hands the show to a writer. GUI thread only.

#include "halv/TrackListBox.h"

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxFileName;

namespace vantel {
class IDecoderProgress;
}

namespace halv {

class CAnimationItem;
class CCreditsWizardResult;
class CMusicManager;
class CSlideDuration;
class CTrackListBoxCreditsItem;
class CTrackListBoxPictureItem;
class CTrackListBoxVideoClipItem;

// Posted to the list's parent after every relayout, with id 6480 and the
// list as event object.
wxDECLARE_EVENT(HALV_EVT_TRACKLIST_RELAYOUT, wxCommandEvent);

class CSlideshowTrackListBox : public CTrackListBox {
public:
    static constexpr int kRelayoutEventId = 6480;
    static constexpr int kAddMenuId = 6260;
    static constexpr int kEditSubtitleMenuId = 6257;
    static constexpr int kEditTransitionMenuId = 6261;
    // The zoom at construction, pixels per second.
    static constexpr double kInitialZoom = 25.0;

    using PictureList = std::vector<orvo::P<CTrackListBoxPictureItem>>;
    using TransitionList = std::vector<orvo::P<CTrackListBoxVideoTransitionItem>>;
    using CreditsList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

    // The remembered lengths start at the application's settings; the
    // settings and the music are shared with the frame; the menu listener is
    // not owned.
    CSlideshowTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                           CSlideDuration* settings, CMusicManager* music);
    ~CSlideshowTrackListBox() override;

    void deleteSelection() override;
    void removeItemAt(int row, int index) override;
    void endDrag(bool cancelled) override;
    void endResize(bool cancelled) override;
    void showContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show) override;
    // A credits entry of the description; the row is laid out again.
    orvo::P<CDynamicRowListBoxRowItem> insertItemAt(orvo::IBase* object, double length) override;
    // Pictures and clips over the time; a transition there adds its video
    // neighbours in the row (credits entries skipped). Duplicates stay;
    // credits entries never come.
    VideoItemList getItemsAtTime(double time) override;
    // Every item in time order: pictures widened by their transitions, clips
    // with their cuts at their own place, transitions, subtitles.
    void writeTo(ITracklistWriter* writer) override;
    void pasteOnto(CDynamicRowListBoxRowItem* item) override;

    // Places the item row from 0 s: credits entries at the beginning first
    // (each taking its time unless it overlays the pictures), then the
    // sequence with the entries inside it, then the entries at the end
    // (overlaying ones end with the show); `pictureDuration` for pictures and clips
    // that keep no length of their own, `transitionDuration` likewise for
    // transitions, the transition count fitted to the sequence, `transition`
    // (may be null: random ones) for transitions the user did not choose.
    void layoutItems(CAnimationItem* transition, double pictureDuration, double transitionDuration);
    // Remembers the three values, lays out, places the credits, keeps the subtitles at their
    // pictures (unless skipped), posts HALV_EVT_TRACKLIST_RELAYOUT (id 6480) to the parent.
    void relayout(CAnimationItem* transition, double pictureDuration, double transitionDuration,
                  bool keepLength, bool skipSubtitles);
    // relayout with the remembered default transition.
    void relayoutFromLast(double pictureDuration, double transitionDuration, bool keepLength,
                          bool skipSubtitles);
    // With automatic lengths on, replaces the remembered durations by those
    // that make the show as long as the music (items with their own length
    // and credits entries that take their own time left out). Off: nothing changes.
    void computeAutomaticLengths();

    // The show's length without its credits entries.
    double getCreditsFreeLength();
    // Pictures (transitions) of the item row whose length is the user's, in
    // row order.
    PictureList getManualPictures();
    TransitionList getManualTransitions();
    // Credits entries with start <= time <= end, in row order.
    CreditsList getCreditsAt(double time);
    // Entries of the position (0 beginning, 1 end, 2 inside), the first
    // entry first.
    CreditsList getCreditsWithPosition(std::int32_t position);
    // Overlaying (transparent) entries longer than the show without entries
    // are shortened to that length: at the beginning their end moves, at the
    // end their start, inside their end when it lies later.
    void relayoutCredits();

    // Filling and resetting the item row; the caller relays out.
    // A start below 0 appends the picture after the last item.
    orvo::P<CTrackListBoxPictureItem> addPicture(const wxFileName& file, double length, double start);
    // None when the file is not a usable video; `length` above 0 caps the
    // media duration; `progress` may be null.
    orvo::P<CTrackListBoxVideoClipItem> addVideoClip(const wxFileName& file, double startOffset,
                                                     double length, vantel::IDecoderProgress* progress);
    orvo::P<CTrackListBoxVideoTransitionItem> addTransitionItem(CAnimationItem* transition, double length);
    // Pictures drop their motion unless it is the user's own (type 4).
    void resetKenBurnsParams();
    void removeAllTransitions();

    orvo::P<CAnimationItem> getDefaultTransition() const;
    double getPictureDuration() const { return m_pictureDuration; }
    double getTransitionDuration() const { return m_transitionDuration; }
    CSlideDuration* getSlideDuration() const { return m_settings.get(); }
    CMusicManager* getMusicManager() const { return m_music.get(); }

private:
    void onAddMenu(wxCommandEvent& event);
    void onEditMenu(wxCommandEvent& event);
    void postRelayoutEvent();
    void dropLineCache();
    // The entries at the end after the show ending at showEnd.
    static void placeEndCredits(const std::vector<orvo::P<CTrackListBoxCreditsItem>>& entries,
                                double showEnd);
    // Automatic lengths, then relayout with the remembered values.
    void relayoutWithRemembered(bool keepLength, bool skipSubtitles);

    orvo::P<CAnimationItem> m_defaultTransition;
    double m_transitionDuration;
    double m_pictureDuration;
    orvo::P<CSlideDuration> m_settings;
    orvo::P<CMusicManager> m_music;
    ITracklistBoxMenuListener* m_menuListener;
    wxPoint m_menuPosition;
};

} // namespace halv
