// The slideshow frame: construction and the slideshow slots outside the
// project side.

#include "halv/BrindeckFrame.h"

#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxVideoItemResolver.h"

#include "graphics/components/Editor.h"

#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace halv {

using projectdialogs::localized;

namespace {

// The levels start at 2.0 and rise by (60.0 - 2.0) / 15, about 3.87. The range end is exclusive:
// the last level is 2.0 + 14 * 3.87, about 56.1.
constexpr int kZoomLevelCount = 15;
constexpr double kSmallestZoom = 2.0;
constexpr double kZoomRangeEnd = 60.0;

} // namespace

// The base constructor has already loaded the window tree and made the tool bar, the music manager
// and the preview. What is left is the track list and the editor panel, which base methods test
// for null because they arrive this late.
CBrindeckFrame::CBrindeckFrame(wxWindow* parent) : CSlideshowHalvernFrame(parent)
{
    projectdialogs::control<wxWindow>(this, "SplitvideoButton")->Hide();
    projectdialogs::control<wxWindow>(this, "CutAreasButton")->Hide();
    // Made before the track list, whose constructor takes the raw pointer.
    m_slideDuration = createSlideDuration();
    Layout();

    auto* tracklistPanel = projectdialogs::control<wxWindow>(this, "TracklistPanel");
    m_trackList =
        new CSlideshowTrackListBox(tracklistPanel, this, m_slideDuration.get(), m_musicManager.get());
    auto* tracklistSizer = new wxBoxSizer(wxHORIZONTAL);
    tracklistSizer->Add(m_trackList, 1, wxEXPAND | wxALL, 0);
    tracklistPanel->SetSizer(tracklistSizer);
    tracklistPanel->Layout();
    // The base destructor takes these five listeners and the resolver's idle target away again
    // before it destroys the children; a listener added here needs its counterpart there.
    m_trackList->setSelectTimeListener(this);
    m_trackList->setDragListener(this);
    m_trackList->setItemChangeListener(this);
    m_trackList->setResizeListener(this);
    m_trackList->setEmptyClickListener(this);
    installTrackListDropTarget();
    m_trackList->Bind(wxEVT_CHAR_HOOK, &CBrindeckFrame::onTrackListCharHook, this);
    m_trackList->setEmptyHint(localized("halv.CBrindeckFrame.addpicturehint", "Please add pictures"));

    projectdialogs::control<wxWindow>(this, "HalvernFooterPanel_EncodeButton")
        ->SetLabel(localized("halv.CBrindeckFrame.encodebutton", "&Produce slideshow"));
    auto* footer = projectdialogs::control<wxWindow>(this, "halv.HalvernFooterPanel");
    footer->SetBackgroundColour(getSkinManager()->getColour(kSkinFramePanels));
    footer->Layout();

    m_trackList->getResolver()->setIdleTarget(this);

    auto* videoPanel = projectdialogs::control<wxWindow>(this, "VideoPanel");
    m_editorPanel = new CSlideshowVideoEditorPanelEditor(videoPanel, this);
    // The frame forwards its events to the panel's editor, also those its
    // other children send while they are destroyed after the panel.
    m_editorPanel->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        // Destroy events are command events and climb up from child windows, so the end of a
        // control inside the panel arrives here too. The pointer may go only with the panel
        // itself.
        if (event.GetEventObject() == m_editorPanel) {
            m_editorPanel = nullptr;
        }
        event.Skip();
    });
    videoPanel->GetSizer()->Add(m_editorPanel, 1, wxEXPAND | wxALL, 0);
    m_editorPanel->showDocument(nullptr);
    m_editorPanel->setCutDetectorFinishListener(this);
    m_editorPanel->getEditor()->appendToolBar(m_toolBar);
    // Tools added to a tool bar need Realize to appear, so this follows appendToolBar.
    m_toolBar->Realize();

    const double step = (kZoomRangeEnd - kSmallestZoom) / kZoomLevelCount;
    for (int i = 0; i < kZoomLevelCount; ++i) {
        m_zoomLevels.push_back(kSmallestZoom + step * i);
    }
    // Index 4 is the fifth level: 2.0 + 4 * 3.87, about 17.5.
    m_zoomIndex = 4;
    m_trackList->setZoom(m_zoomLevels[std::size_t(m_zoomIndex)]);
    Layout();
}

CBrindeckFrame::~CBrindeckFrame()
{
    m_slideDuration = orvo::P<CSlideDuration>();
}

std::map<wxString, wxString> CBrindeckFrame::getProduceMenuText() const
{
    return {{"halv.menu.produce", localized("halv.menu.produce.slideshow", "Produce slideshow")}};
}

// A slideshow takes pictures and no videos; both results are written whatever the caller passed
// in.
void CBrindeckFrame::getAllowedFileKinds(bool& videos, bool& pictures) const
{
    videos = false;
    pictures = true;
}

void CBrindeckFrame::getNoThemeTexts(wxString& caption, wxString& text) const
{
    caption = localized("halv.CBrindeckFrame.addtheme.noitems.title", "Adding not possible");
    text = localized("halv.CBrindeckFrame.addtheme.noitems",
                     "Adding themes is only possible if at least one picture is added to the tracklist.");
}

void CBrindeckFrame::onAdd(double time)
{
    addFiles(time);
}

} // namespace halv
