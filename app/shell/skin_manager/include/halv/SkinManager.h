#pragma once

// The application's look outside the graphic documents: 32 interface colours
// by index, the skin folder's bitmaps by file name (mirrored, resized or
// tinted; cached), its frame animations (cached) and the application icon.
// One instance per process (getSkinManager); GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace graphics::animation {
class CAnimation;
}

namespace halv {

// The interface colours by index, named after what asks for them.
enum SkinColour : int {
    kSkinTrackListTop = 0, // the track list's background gradient; credits wizard pages
    kSkinTrackListBottom = 1,
    kSkinUnused2 = 2,
    kSkinUnused3 = 3,
    kSkinUnused4 = 4,
    kSkinPlayerMarker = 5, // the track list's markers
    kSkinEditorMarker = 6,
    kSkinCutDisplayFirst = 7, // the clip editor's cut display
    kSkinCutDisplaySecond = 8,
    kSkinEditorGradientFrom = 9, // editors' backgrounds; captions of new editor objects
    kSkinEditorGradientTo = 10,
    kSkinEncodePreview = 11,   // the encode status dialog's preview
    kSkinMainFrame = 12,       // the system's button face: the main frame, its theme panel
    kSkinToolBar = 13,         // the main frame's tool bar
    kSkinResizeHandle = 14,    // the row list box's resize handles
    kSkinResizeHandleHot = 15, // highlighted
    kSkinSelectionFrame = 16,  // selection frames of track items
    kSkinFramePanels = 17,     // the main frame's splitter, editor buttons and footer
    kSkinThemeListText = 18,
    kSkinThemeListBackground = 19,
    kSkinSubtitle = 20, // subtitle items' backgrounds, normal and of special use
    kSkinSubtitleSpecial = 21,
    kSkinUnused22 = 22,
    kSkinEditorRulerLine = 23, // the subtitle editor's rulers
    kSkinEditorRulerText = 24,
    kSkinTrackListRuler = 25, // the ruler's line and text
    kSkinPanelTop = 26,       // the gradient panel
    kSkinPanelBottom = 27,
    kSkinSplitterSash = 28,
    kSkinUnused29 = 29,
    kSkinUnused30 = 30,
    kSkinUnused31 = 31,
};

// A bitmap handed out by the skin manager. An owned one is the caller's (it
// dies with this object); one that is not owned is the manager's cached
// bitmap and must not outlive the manager.
class CSkinManagerBitmap : public orvo::CObject {
public:
    static orvo::P<CSkinManagerBitmap> create(wxBitmap* bitmap, bool owned);
    ~CSkinManagerBitmap() override;

    wxBitmap* getBitmap() const { return m_bitmap; }
    bool isOwned() const { return m_owned; }

private:
    CSkinManagerBitmap(wxBitmap* bitmap, bool owned) : m_bitmap(bitmap), m_owned(owned) {}

    wxBitmap* m_bitmap;
    bool m_owned;
};

class CSkinManager : public orvo::CObject {
public:
    static constexpr int kColourCount = 32;

    // Registers all of wx's image handlers, then fills the colour table
    // (colour 12 asks wx for the system's button face: needs wx's GUI).
    explicit CSkinManager(const wxFileName& skinFolder = wxFileName());
    ~CSkinManager() override;

    // The folder of the skin files; the application sets it once at start-up,
    // before the first bitmap is asked for.
    void setSkinFolder(const wxFileName& folder);
    const wxFileName& getSkinFolder() const { return m_skinFolder; }

    // Throws halv::CError kind 2 for an index outside 0..31 (SkinColour).
    wxColour getColour(int index) const;
    wxFileName getSkinFileName(const wxString& name) const;

    // The picture of the skin file, mirrored as asked (vertically first) and
    // cached under "name,vertical,horizontal". With a width or height above
    // 0 a scaled copy is returned, owned: a missing extent takes the
    // picture's own (scaled exactly, aspect not kept); two extents fit the
    // picture into them keeping its aspect. Otherwise the cached bitmap
    // itself, not owned. "monitor.png" is cached fitted into 120 x 120.
    // A missing file throws halv::CError kind 4; a file that does not decode
    // gives an invalid bitmap, cached like any other.
    orvo::P<CSkinManagerBitmap> getBitmap(const wxString& name, bool verticalMirror, bool horizontalMirror,
                                          const wxSize& size);
    // Without mirroring.
    orvo::P<CSkinManagerBitmap> getBitmap(const wxString& name, const wxSize& size = wxSize(-1, -1));
    // Every pixel is the colour scaled by the skin pixel's red level / 256;
    // no alpha channel. Owned.
    orvo::P<CSkinManagerBitmap> getTintedBitmap(const wxString& name, const wxColour& colour);
    // The same with the skin bitmap's alpha channel (opaque when it has none).
    orvo::P<CSkinManagerBitmap> getTintedAlphaBitmap(const wxString& name, const wxColour& colour);
    // The tint of a skin picture itself; any thread.
    static wxImage tintImage(const wxImage& skin, const wxColour& colour, bool withAlpha);

    // The shared frame animation of the skin file, loaded once: at its stored
    // size for "fileopenanimation.anm" and "fileuploadanimation.anm", else at
    // 120 x 120; "insert_disc.anm" loops. A missing file gives an animation
    // without frames, cached like any other.
    orvo::P<graphics::animation::CAnimation> getAnimation(const wxString& name, std::int32_t frameDelay);

    // "ostrevan.ico" of the skin folder at 16 x 16, or null when the file is
    // missing or unreadable. The caller owns it.
    std::unique_ptr<wxIcon> getApplicationIcon() const;

    // The cache key of a bitmap.
    static wxString bitmapKey(const wxString& name, bool verticalMirror, bool horizontalMirror);
    bool hasCachedBitmap(const wxString& key) const { return m_bitmaps.count(key) != 0; }

private:
    wxBitmap* cachedBitmap(const wxString& name, bool verticalMirror, bool horizontalMirror);
    orvo::P<CSkinManagerBitmap> tinted(const wxString& name, const wxColour& colour, bool withAlpha);

    wxFileName m_skinFolder;
    std::map<wxString, std::unique_ptr<wxBitmap>> m_bitmaps;
    std::vector<wxColour> m_colours;
    std::map<wxString, orvo::P<graphics::animation::CAnimation>> m_animations;
    // Every animation made, held until the manager ends.
    std::vector<orvo::P<graphics::animation::CAnimation>> m_animationList;
};

// The process-wide manager, created on first use under the framework's
// global lock and released at process exit.
const orvo::P<CSkinManager>& getSkinManager();
// The factory of getSkinManager's holder.
orvo::P<CSkinManager> createSkinManager();

} // namespace halv
