// Construction, window tree, status bar and the stored window layout.

#include "halv/SlideshowHalvernFrame.h"

#include "FrameStatusBar.h"
#include "halv/DialogResources.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/MusicManager.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/VantelHandler.h"

#include "graphics/GraphicContainer.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/HeaderWindow.h"
#include "graphics/components/View.h"

#include <wx/dc.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

namespace halv {

using projectdialogs::localized;

// Builds what does not depend on the kind of show: window tree, status bar, timers, music manager,
// preview and theme panel. The track list and the editor panel are left to the derived
// constructor, so methods called before that must cope with null pointers.
CSlideshowHalvernFrame::CSlideshowHalvernFrame(wxWindow* parent)
    : m_eventForwarder(std::make_unique<graphics::components::CEventForwarder>())
{
    m_app = getApp();
    registerHalvernWindowClasses();
    wxXmlResource* resources = wxXmlResource::Get();
    if (!resources->LoadFrame(this, parent, "halv.HalvernFrameStandalone")) {
        projectdialogs::missingResource("halv.HalvernFrameStandalone");
    }
    if (const std::unique_ptr<wxIcon> icon = getSkinManager()->getApplicationIcon()) {
        SetIcon(*icon);
    }

    auto* header =
        new graphics::components::CHeaderWindow(this, wxID_ANY, projectdialogs::skinBitmap("title.png"),
                                                projectdialogs::skinBitmap("title_fixed.png"));
    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_NODIVIDER | wxTB_FLAT);
    m_toolBar->SetBackgroundColour(getSkinManager()->getColour(kSkinToolBar));
    m_toolBar->SetToolBitmapSize(wxSize(16, 16));
    wxPanel* mainPanel = resources->LoadPanel(this, "halv.HalvernPanel");
    wxPanel* footer = resources->LoadPanel(this, "halv.HalvernFooterPanel");
    // Both panels are needed; when both fail to load, the message names the main panel.
    if (!mainPanel || !footer) {
        projectdialogs::missingResource(!mainPanel ? "halv.HalvernPanel" : "halv.HalvernFooterPanel");
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(header, 0, wxEXPAND | wxALL, 0);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    // The main panel alone has a proportion above zero, so it takes all the extra height while
    // header, tool bar and footer keep theirs.
    sizer->Add(mainPanel, 1, wxEXPAND | wxALL, 0);
    sizer->Add(footer, 0, wxEXPAND | wxALL, 0);
    SetSizer(sizer);

    m_statusBar = GetStatusBar();
    if (!m_statusBar) {
        projectdialogs::missingResource("StatusBar");
    }
    // XRC makes the bar by its class name; this use also links the class in.
    if (!wxDynamicCast(m_statusBar, CFrameStatusBar)) {
        wxLogDebug("the skin's status bar repaints the window on every change");
    }
    // Field 1 shows the item count, field 2 the position and field 3 the duration; updateItemCount
    // and updatePositionStatus rely on these indexes.
    const int widths[4] = {270, 170, 170, 170};
    m_statusBar->SetFieldsCount(4, widths);
    m_interactiveClose = true;
    projectdialogs::control<wxWindow>(this, "TracklistPanel")->SetMinSize(wxSize(-1, 200));

    // The autosave timer is created but not started: restartAutosaveTimer starts it with the
    // interval from the settings. The preview status timer ticks every half second from here on.
    m_autosaveTimer = std::make_unique<wxTimer>(this, kAutosaveTimerId);
    m_previewStatusTimer = std::make_unique<wxTimer>(this, kPreviewStatusTimerId);
    m_previewStatusTimer->Start(500, wxTIMER_CONTINUOUS);

    // Must exist before the derived constructor runs, which hands its raw pointer to the track
    // list.
    m_musicManager = createMusicManager();
    // A throw here ends the construction, so the destructor, and with it the storing of the window
    // layout, does not run.
    if (!m_app->getPluginManager()->loadPlugins()) {
        throw CError(CError::kMissingPlugin, "CPluginManager could not load some of the needed plugins");
    }

    DragAcceptFiles(true);
    SetFocus();
    m_overlayText.clear();
    createPreviewPanel();
    createThemePanel();

    SetTitle("Corvanta Velmora");
    // A fresh window has nothing to ask about or back up: writeAutosave does nothing while
    // m_autosavePending is false.
    m_modified = false;
    m_autosavePending = false;
    Centre(wxBOTH);

    SetBackgroundColour(getSkinManager()->getColour(kSkinMainFrame));
    projectdialogs::control<wxWindow>(this, "EditorButtonPanel")
        ->SetBackgroundColour(getSkinManager()->getColour(kSkinFramePanels));
    auto* splitter = projectdialogs::control<wxSplitterWindow>(this, "MainSplitter");
    splitter->SetMinimumPaneSize(150);
    // When the window grows by 100 pixels along the split, the first pane gets 60 of them and the
    // second 40.
    splitter->SetSashGravity(0.6);
    splitter->SetBackgroundColour(getSkinManager()->getColour(kSkinFramePanels));
}

// The order matters: the layout is stored while the windows still exist, then the listeners are
// detached, the timers deleted and the children destroyed, and last the pointers to them are
// cleared.
CSlideshowHalvernFrame::~CSlideshowHalvernFrame()
{
    if (m_autosaveTimer) {
        m_autosaveTimer->Stop();
    }
    m_app->setLastWindowPosition(GetPosition());
    m_app->setLastWindowSize(GetSize());
    m_app->setWindowMaximized(IsMaximized());
    // Without a splitter the cast gives null and the sash position stored earlier stays as it is.
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(findNamed("MainSplitter"))) {
        m_app->setLastSashPosition(splitter->GetSashPosition());
    }
    if (m_trackList) {
        if (const orvo::P<CTrackListBoxVideoItemResolver> resolver = m_trackList->getResolver()) {
            resolver->setIdleTarget(nullptr);
        }
        m_trackList->setSelectTimeListener(nullptr);
        m_trackList->setDragListener(nullptr);
        m_trackList->setItemChangeListener(nullptr);
        m_trackList->setResizeListener(nullptr);
        m_trackList->setEmptyClickListener(nullptr);
    }
    m_autosaveTimer.reset();
    // Deleting a wxTimer also stops it, so neither timer can tick into a frame whose children are
    // going.
    m_previewStatusTimer.reset();
    // The children call their listeners (this frame) while they go: before
    // the frame's own parts are gone.
    DestroyChildren();
    // The windows are deleted by now. Null pointers make the checks in the other methods hold for
    // anything that still arrives.
    m_trackList = nullptr;
    m_editorPanel = nullptr;
    m_previewPanel = nullptr;
}

// Puts back what the destructor stored. Size and position are set before maximizing, so leaving
// the maximized state returns to them. The sash follows last, because the room the splitter has
// depends on the frame's size. Values not above zero are ignored.
void CSlideshowHalvernFrame::restoreWindowLayout()
{
    const wxSize size = m_app->getLastWindowSize();
    if (size.GetWidth() > 0 && size.GetHeight() > 0) {
        SetSize(size);
    }
    const wxPoint position = m_app->getLastWindowPosition();
    if (position.x > 0 && position.y > 0) {
        Move(position);
    }
    if (m_app->isWindowMaximized()) {
        Maximize();
    }
    const std::int32_t sash = m_app->getLastSashPosition();
    if (sash > 0) {
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(findNamed("MainSplitter"))) {
            splitter->SetSashPosition(sash, true);
        }
    }
}

// Counts pictures and video clips together: three pictures and one clip give 4. With no items the
// field is emptied instead of showing 0. The position and duration fields are refreshed along with
// it.
void CSlideshowHalvernFrame::updateItemCount()
{
    const int count = m_trackList ? m_trackList->getPictureCount() + m_trackList->getVideoClipCount() : 0;
    wxString text;
    if (count > 0) {
        text = localized("halv.CSlideshowHalvernFrame.statuscount", "Itemcount: %COUNT%");
        text.Replace("%COUNT%", wxString::Format("%d", count));
    }
    m_statusBar->SetStatusText(text, 1);
    updatePositionStatus();
}

// Reads the position from the editor panel and the length from the track list; a part not yet
// created counts as 0, so this can run during construction.
void CSlideshowHalvernFrame::updatePositionStatus()
{
    const double position = m_editorPanel ? m_editorPanel->getPosition() : 0.0;
    const double duration = m_trackList ? m_trackList->getTotalLength() : 0.0;
    wxString positionText =
        localized("halv.CSlideshowHalvernFrame.statusposition", "Position: %VIDEOPOSITION%");
    positionText.Replace("%VIDEOPOSITION%", CTrackListBox::formatTimeLabel(position));
    wxString durationText =
        localized("halv.CSlideshowHalvernFrame.statusduration", "Duration: %VIDEODURATION%");
    durationText.Replace("%VIDEODURATION%", CTrackListBox::formatTimeLabel(duration));
    m_statusBar->SetStatusText(positionText, 2);
    m_statusBar->SetStatusText(durationText, 3);
}

// Chooses the graphics adapter first and builds the preview panel afterwards. Adapter 0 is the
// hardware one and adapter 1 the software one, as the log lines tell.
void CSlideshowHalvernFrame::createPreviewPanel()
{
    const orvo::P<CVantelHandler> vantel = m_app->getVantelHandler();
    const orvo::P<CVantelHandlerDisplaySystemInfo> display = vantel->queryDisplayInfo();
    // A focus window set earlier is kept; this frame's handle is used only when there is none.
    if (m_app->getFocusWindow() == 0) {
        m_app->setFocusWindow(reinterpret_cast<std::uintptr_t>(GetHandle()));
    }
    vantel->setFocusWindow(m_app->getFocusWindow());
    if (m_app->getHardwareSupport()) {
        m_app->logInfo("try to select hardware graphics adapter");
        vantel->setGraphicsAdapter(0);
        // A result of 0 means that the adapter just selected cannot be used, so the choice falls
        // back to software.
        if (vantel->checkGraphicsAdapter() == 0) {
            m_app->logInfo("hardware graphics acceleration not availiable, selecting software");
            vantel->setGraphicsAdapter(1);
        }
    } else {
        m_app->logInfo("forced the use of software graphics acceleration");
        vantel->setGraphicsAdapter(1);
    }
    m_app->logInfo(vantel->getGraphicsInfo());

    auto* previewParent = projectdialogs::control<wxWindow>(this, "PreviewPanel");
    m_previewPanel = new vantel::wx::preview::CVideoPlayerPreviewPanel(previewParent, -1, -10);
    m_previewPanel->close(true);
    m_previewPanel->setFrameDropEnabled(false);
    m_previewPanel->setPlayerListener(this);
    // The display query may give nothing; the panel then keeps the aspect ratio it has.
    if (display) {
        m_previewPanel->setAspectRatio(display->getDisplayAspect());
    }
    m_previewPanel->setOverlayAlwaysShown(false);
    previewParent->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    m_previewPanel->setBorderWidth(0);
    previewParent->GetSizer()->Add(m_previewPanel, 1, wxEXPAND | wxALL, 0);
    previewParent->Layout();
    m_previewPanel->Layout();
}

void CSlideshowHalvernFrame::createThemePanel()
{
    auto* themePanel = projectdialogs::control<wxWindow>(this, "ThemePanel");
    m_themeNotebook = new wxNotebook(themePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
    // The resource must give ThemePanel a sizer, since it is used here without a check;
    // PreviewPanel, in contrast, gets its sizer in code.
    themePanel->GetSizer()->Add(m_themeNotebook, 1, wxEXPAND | wxBOTTOM, 0);
    m_themeNotebook->SetBackgroundColour(getSkinManager()->getColour(kSkinMainFrame));
    // Pairs of translation key and default text, in the order of the pages. Every page has its
    // sizer before createThemeLists runs.
    const char* const names[3][2] = {{"halv.CThemeCategory.theme", "Theme"},
                                     {"halv.CThemeCategory.logo", "Logos"},
                                     {"halv.CThemeCategory.tc_subtitle", "Subtitle"}};
    for (const auto& name : names) {
        auto* page = new wxPanel(m_themeNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxNO_BORDER);
        page->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        m_themeNotebook->AddPage(page, localized(name[0], name[1]), false);
    }
    createThemeLists();
    themePanel->Layout();
}

// Searches this frame and its descendants by window name. The result is null when there is no such
// window, and the callers here pass it through dynamic_cast, which copes with that.
wxWindow* CSlideshowHalvernFrame::findNamed(const wxString& name) const
{
    return FindWindow(name);
}

// --- Editing bridge: what this window needs of it; the show follows the
// position through showTime.

} // namespace halv
