/*
 * Shows the video frame at a position, lets the user edit graphic elements over it, and searches a
 * clip for the next or previous cut. Control stays on the GUI thread except for the search, which
 * runs on a detached thread and hands back progress pictures under a lock and its result as a
 * queued event. Two signals, running and abort, tie thread and panel together, and the panel's
 * destructor waits on the first. The base panel does nothing visible until a subclass sets a view;
 * the editor subclass does so in its constructor, and the slideshow subclass adds on-screen
 * buttons when the first valid picture is shown.
 */
#include "halv/VideoEditorPanel.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/SkinManager.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/GraphicScreenButton.h"
#include "graphics/components/Operation.h"
#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/NewElementButtons.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "wxutil/StringLocalizer.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <exception>

namespace halv {

wxDEFINE_EVENT(EVT_FOUND_CUT, CVideoEditorPanel::CFoundCutEvent);

namespace {

graphics::CDoubleRect previewRectangle()
{
    return getApp()->getPreviewRectangle();
}

void logError(const wxString& text)
{
    getApp()->logError(text);
}

// A CError may carry no string; the empty fallback keeps a null pointer out of FromUTF8.
wxString errorText(const CError& error)
{
    return wxString::FromUTF8(error.getString() ? error.getString() : "");
}

} // namespace

// Default for listeners with no edit operation of their own: it returns null and leaves the flag
// as the caller set it.
orvo::P<graphics::components::COperation>
IVideoEditorPanelEditorListenerBridge::createEditorEditOperation(graphics::CGraphicElement*, bool&)
{
    return nullptr;
}

// --- The cut finder

CVideoEditorPanel::CFoundCutEvent::CFoundCutEvent(double time)
    : wxCommandEvent(EVT_FOUND_CUT, kIdFoundCut), m_time(time)
{
}

// One search on its own detached thread. What it needs of the clip is read
// on the GUI thread when the search starts; it shares the two signals with
// the panel and keeps references to them and to the clip.
class CVideoEditorPanel::CCutFinderThread : public wxThread {
public:
    // A snapshot of the clip's values, so the thread need not ask the clip for them while the user
    // goes on working. Position, itemStart and itemEnd are on the timeline; startOffset and the
    // cuts are in the source file's time.
    struct Search {
        orvo::P<CTrackListBoxVideoClipItem> clip;
        wxFileName file;
        CVideoCutDetector::CutList cuts;
        double startOffset = 0;
        double itemStart = 0;
        double itemEnd = 0;
        double position = 0;
        int direction = 1;
    };

    // Sets the running signal here, on the creating thread, and not in Entry, so isSearching() is
    // true before the thread has been scheduled. Whoever creates the object must therefore reset
    // the signal if Run() fails.
    CCutFinderThread(orvo::ISignal* running, orvo::ISignal* abort, CVideoEditorPanel* panel, Search search)
        : wxThread(wxTHREAD_DETACHED), m_search(std::move(search)), m_panel(panel), m_running(running),
          m_abort(abort)
    {
        m_running->set();
    }

protected:
    // Nothing leaves the thread: an error ends the search as "not found",
    // and the running signal is reset in every case.
    ExitCode Entry() override
    {
        // Declared before the try block, so its destructor runs after the handlers too. The reset
        // has to be the last step of Entry that matters to the panel: once the signal is clear,
        // the panel's destructor may finish and m_panel may be gone.
        struct ResetRunning {
            orvo::ISignal* signal;
            ~ResetRunning() { signal->reset(); }
        } reset{m_running.get()};
        try {
            run();
        } catch (const CError& e) {
            logError(wxString::Format("CVideoEditorPanel: the cut search in %s failed: %s",
                                      m_search.file.GetFullPath(), errorText(e)));
        } catch (const std::exception& e) {
            logError(wxString::Format("CVideoEditorPanel: the cut search in %s failed: %s",
                                      m_search.file.GetFullPath(), wxString::FromUTF8(e.what())));
        } catch (...) {
            logError(wxString::Format("CVideoEditorPanel: the cut search in %s failed",
                                      m_search.file.GetFullPath()));
        }
        return nullptr;
    }

private:
    void run()
    {
        const orvo::P<CVideoCutDetector> detector = orvo::createObject<CVideoCutDetector>();
        detector->setAbortSignal(m_abort.get());
        detector->setProgressListener(m_panel);
        const Search& s = m_search;
        detector->setReader(reader(s.file).get());
        // The search position is first made relative to the item's start, then turned into source
        // time with the cuts taken into account. With itemStart 100 and position 112, the relative
        // time passed on is 12.
        const double p = sourceTimeAfterCuts(s.position - s.itemStart, s.startOffset, s.cuts);
        // The end of the search range in source time: the item's visible length plus everything
        // cut out of it. With startOffset 10, an item from 100 to 130 and one cut from 15 to 18,
        // it is 10 + 30 + 3 = 43.
        double to = s.startOffset + (s.itemEnd - s.itemStart);
        for (const auto& [begin, end] : s.cuts)
            to += end - begin;
        // findPreviousCut passes 0 as direction, which becomes -1 here; findNextCut passes 1.
        const double r = detector->run(s.file, s.cuts, p, s.startOffset, to, s.direction > 0 ? 1 : -1);
        // A negative result posts no event, so onCutDetectionFinished is not reached for such a
        // search.
        if (r >= 0) {
            // The way back: the source time is mapped to a time without the cuts, and itemStart
            // makes it a timeline position again, which setPosition can take.
            const double t = sourceTimeBeforeCuts(r, s.startOffset, s.cuts) + s.itemStart;
            // Queued and not processed directly, because the handler touches windows and has to
            // run on the GUI thread. wxQueueEvent takes ownership of the event.
            wxQueueEvent(m_panel, new CFoundCutEvent(t));
        }
    }

    // The panel's kept reader when it reads the file, else a new one kept.
    orvo::P<CJUXVideo> reader(const wxFileName& file)
    {
        // MakeAbsolute changes its object, so it works on a copy; file itself is still used as
        // given to create a reader.
        wxFileName absolute(file);
        absolute.MakeAbsolute();
        {
            // The lock covers the comparison and the copying of the returned reference, but not
            // the creation of a new reader below, so opening a file does not hold the lock.
            wxCriticalSectionLocker lock(m_panel->m_cutReaderLock);
            const orvo::P<CJUXVideo>& kept = m_panel->m_cutReader;
            if (kept && kept->getFileName().GetFullPath() == absolute.GetFullPath())
                return kept;
        }
        orvo::P<CJUXVideo> made = orvo::createObject<CJUXVideo>(file, CVideoCutDetector::kReaderSizeKind);
        wxCriticalSectionLocker lock(m_panel->m_cutReaderLock);
        m_panel->m_cutReader = made;
        return made;
    }

    Search m_search;
    CVideoEditorPanel* m_panel;
    orvo::P<orvo::ISignal> m_running;
    orvo::P<orvo::ISignal> m_abort;
};

// --- CVideoEditorPanel

CVideoEditorPanel::CVideoEditorPanel(wxWindow* parent)
{
    // Without the XML resource the panel is built by hand, with a child of the same name, so the
    // lookup below works for both layouts.
    if (!wxXmlResource::Get()->LoadPanel(this, parent, "halv.VideoEditPanel")) {
        logError("CVideoEditorPanel: the resource halv.VideoEditPanel is missing");
        Create(parent, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(
            new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "BitmapPanel"), 1,
            wxEXPAND);
        SetSizer(sizer);
    }
    m_bitmapPanel = FindWindow("BitmapPanel");
    // A layout without that child makes the panel its own picture area, so m_bitmapPanel is not
    // null after construction.
    if (!m_bitmapPanel) {
        m_bitmapPanel = this;
    }
    m_running = orvo::createSignal();
    m_abort = orvo::createSignal();
    // The timer sends its events to this panel under kIdTimer, the same id the handler is bound
    // to. It stays idle until findCut starts it.
    m_timer = std::make_unique<wxTimer>(this, kIdTimer);
    Bind(wxEVT_TIMER, &CVideoEditorPanel::onTimer, this, kIdTimer);
    Bind(EVT_FOUND_CUT, &CVideoEditorPanel::onFoundCut, this);
}

CVideoEditorPanel::~CVideoEditorPanel()
{
    // The thread calls back into the panel until it resets the running
    // signal; only one thread ever runs, so that signal tells.
    m_abort->set();
    // Blocks the calling thread until the search has ended. The abort signal must be set before
    // this loop, or it would last as long as the search takes.
    while (m_running->isSet()) {
        wxMilliSleep(kWaitInterval);
    }
    m_timer->Stop();
}

// Stops the timer and drops the waiting picture before rendering, so a late tick cannot paint a
// search picture over the new frame. Negative times become 0, for example -0.5. The search thread
// itself is not stopped here; abortCutSearch does that.
void CVideoEditorPanel::setPosition(double time)
{
    m_timer->Stop();
    dropPendingPicture();
    m_position = time < 0 ? 0 : time;
    renderCurrentFrame();
}

void CVideoEditorPanel::findNextCut()
{
    findCut(1);
}

void CVideoEditorPanel::findPreviousCut()
{
    findCut(0);
}

// Searches in the last of the current items, and does nothing if there is none or if it is not a
// video clip. The checks come before any change to the status line, the signals or the timer, so a
// refused request leaves a running search as it was.
void CVideoEditorPanel::findCut(int direction)
{
    if (m_currentItems.empty()) {
        return;
    }
    const orvo::P<CTrackListBoxVideoClipItem> clip(
        orvo::dynamicCast<CTrackListBoxVideoClipItem>(m_currentItems.back().get()));
    if (!clip) {
        return;
    }
    // A second thread would share the two signals: the first to end would
    // clear "running" while the other still calls back.
    if (isSearching()) {
        logError("CVideoEditorPanel: a cut search runs already; the request is refused");
        return;
    }
    if (m_view) {
        wxString text = wxutil::localizeToWxString("halv.CVideoEditorPanel.cutabort", "%ESC% to abort");
        text.Replace("%ESC%", graphics::CSkinManager::formatImageMarkup("KEY_ESC"));
        // Kept as a member because onTimer has to write the text again after each picture.
        m_searchStatus = text;
        m_view->setStatusText(text);
        m_view->setShowStatusLine(true);
    }
    // An earlier abort leaves this signal set. It must be cleared before the new thread is
    // created, otherwise the new search's pictures would be dropped by onCutDetectionProgress.
    m_abort->reset();
    m_timer->Start(kTimerInterval, wxTIMER_CONTINUOUS);

    CCutFinderThread::Search search;
    search.clip = clip;
    search.file = clip->getFileName();
    search.cuts = clip->getCuts();
    search.startOffset = clip->getStartTime();
    search.itemStart = clip->getStart();
    search.itemEnd = clip->getEnd();
    search.position = m_position;
    search.direction = direction;
    auto* thread = new CCutFinderThread(m_running.get(), m_abort.get(), this, std::move(search));
    // A detached thread deletes itself when it ends, so the pointer must not be used after a
    // successful start. Only a thread that failed to start is deleted by hand.
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        // Never started: nothing will reset the signal.
        m_running->reset();
        delete thread;
        logError("CVideoEditorPanel: the cut search could not start");
    }
}

// Asks the search to stop and returns without waiting for it. The running signal stays set until
// the thread has ended, and findCut refuses new requests until then.
void CVideoEditorPanel::abortCutSearch()
{
    m_timer->Stop();
    // The signal first: a picture the thread hands over after the drop
    // sees it and is not kept.
    if (m_running->isSet()) {
        m_abort->set();
    }
    dropPendingPicture();
}

bool CVideoEditorPanel::isSearching() const
{
    return m_running->isSet();
}

// The picture is written by the search thread, so even this look at the pointer needs the lock.
bool CVideoEditorPanel::hasPendingPicture() const
{
    wxCriticalSectionLocker lock(m_pictureLock);
    return m_pendingPicture != nullptr;
}

void CVideoEditorPanel::dropPendingPicture()
{
    wxCriticalSectionLocker lock(m_pictureLock);
    m_pendingPicture.reset();
}

namespace {
// One hook shared by every panel; the local static is created on first use.
std::function<void()>& progressHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

// The hook is called on the thread that reports progress and is read without a lock, so set it
// before a search starts. An empty function turns it off.
void CVideoEditorPanel::setProgressHook(std::function<void()> hook)
{
    progressHook() = std::move(hook);
}

// Called by the detector from within the search, so it must not touch windows. It leaves a picture
// for onTimer to pick up; a newer one replaces one not yet shown, so pictures may be skipped but
// do not pile up.
void CVideoEditorPanel::onCutDetectionProgress(CVideoCutDetector*, double, const wxImage& picture)
{
    // A deep copy made here: nothing of the detector's picture crosses.
    auto copy = std::make_unique<wxImage>(picture.Copy());
    {
        wxCriticalSectionLocker lock(m_pictureLock);
        // Tested under the same lock that dropPendingPicture takes. Either the picture was stored
        // before the drop and is removed by it, or this test comes later and sees the abort
        // signal, which abortCutSearch sets first.
        if (m_abort->isSet()) {
            return; // an aborted search shows nothing more
        }
        m_pendingPicture = std::move(copy);
    }
    // Called after the lock is released, so a hook may use hasPendingPicture from whatever thread
    // it likes without blocking on this one.
    if (progressHook()) {
        progressHook()();
    }
}

void CVideoEditorPanel::onTimer(wxTimerEvent&)
{
    wxCriticalSectionLocker lock(m_pictureLock);
    if (!m_pendingPicture || !m_pendingPicture->IsOk()) {
        return;
    }
    // The thread delivers a wxImage, which is plain pixel data; the conversion to a wxBitmap, a
    // GUI object, is left to this handler on the GUI thread.
    const wxBitmap picture(*m_pendingPicture, 32);
    showPicture(&picture);
    // An empty document replaces the overlay, so elements belonging to the old position do not lie
    // on top of the search picture.
    showDocument(nullptr);
    // A new document ends the editor's drags, which empties the status text.
    if (m_view && m_view->getShowStatusLine()) {
        m_view->setStatusText(m_searchStatus);
    }
    dispatchPendingEvents();
}

void CVideoEditorPanel::onFoundCut(CFoundCutEvent& event)
{
    onCutDetectionFinished(event.getTime());
}

// The listener is told last, when the status line is hidden, the timer is stopped and the frame at
// the new position has been requested, so it finds the panel already moved.
void CVideoEditorPanel::onCutDetectionFinished(double time)
{
    if (m_view) {
        m_view->setShowStatusLine(false);
    }
    setPosition(time);
    if (m_finishListener) {
        m_finishListener->onCutDetectionFinished(time);
    }
}

void CVideoEditorPanel::setBackgroundColour(bool automatic, const wxColour& colour)
{
    m_automaticColour = automatic;
    m_backgroundColour = colour;
}

// Stores the value only; the slideshow editor overrides this to show or hide its transition button
// as well.
void CVideoEditorPanel::setTransitionValue(std::int32_t value)
{
    m_transitionValue = value;
}

// Keeps its own wxBitmap, so the caller's pointer need not stay valid. Null or an invalid bitmap
// removes the icon, and rendering then gets a null pointer.
void CVideoEditorPanel::setTransitionIcon(const wxBitmap* icon)
{
    if (icon && icon->IsOk()) {
        m_transitionIcon = std::make_unique<wxBitmap>(*icon);
    } else {
        m_transitionIcon.reset();
    }
}

// This class has no editor to add elements to, so this and the next two return null;
// CVideoEditorPanelEditor overrides them.
orvo::P<graphics::CGraphicElement> CVideoEditorPanel::newText()
{
    return nullptr;
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanel::newImage()
{
    return nullptr;
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanel::newShape()
{
    return nullptr;
}

// Null means an empty overlay, for which a new document is created. A document passed in is
// changed: its content box is set to the preview rectangle, so that it covers the same area as the
// picture.
void CVideoEditorPanel::showDocument(graphics::CGraphicDocument* document)
{
    if (!m_view) {
        return;
    }
    orvo::P<graphics::CGraphicDocument> shown(document);
    if (!shown) {
        shown = graphics::CGraphicDocument::create();
    }
    const graphics::CDoubleRect area = previewRectangle();
    shown->setContentBox(area);
    m_view->setDocument(shown.get());
    m_view->setRulerRange(area);
}

// Null as long as no view has been set. The frame itself is not in this document, since
// showPicture puts it in a separate one.
graphics::CGraphicDocument* CVideoEditorPanel::getOverlayDocument() const
{
    return m_view ? m_view->getDocument().get() : nullptr;
}

// Builds the layers anew for each picture. Null or an invalid bitmap leaves the view without any
// of them, which also takes away the on-screen controls until the next valid picture.
void CVideoEditorPanel::showPicture(const wxBitmap* bitmap)
{
    if (!m_view) {
        return;
    }
    m_view->removeAllLayers();
    m_pictureDocument = nullptr;
    if (!bitmap || !bitmap->IsOk()) {
        return;
    }
    // Created once, at the first valid picture, and then reused. The virtual call must not move to
    // the base constructor, where the subclass's override would not be reached.
    if (!m_screenControls) {
        m_screenControls = graphics::components::CGraphicScreenControls::create();
        createScreenControls(m_screenControls.get());
    }
    m_view->addControlsLayer(99, m_screenControls.get(), false);
    const graphics::CDoubleRect area = previewRectangle();
    // The picture gets a document and layer of its own, apart from the one showDocument sets, so
    // replacing or editing the overlay does not touch the frame.
    m_pictureDocument = graphics::CGraphicDocument::create();
    m_pictureDocument->setContentBox(area);
    orvo::P<graphics::CGraphicElement> image = graphics::CGraphicImage::create();
    static_cast<graphics::CGraphicImage*>(image.get())->setBitmap(*bitmap);
    image->setSize(area.width, area.height);
    // The element is placed by its centre. For a rectangle at 0, 0 of 1280 by 720 that is 640,
    // 360, which makes the picture fill the rectangle exactly.
    image->setCenter(area.x + area.width / 2, area.y + area.height / 2);
    // The frame is a backdrop; the user must not be able to pick it like an overlay element.
    image->setSelectable(false);
    m_pictureDocument->addElement(image);
    m_view->addContentLayer(-1, m_pictureDocument.get(), nullptr, false);
}

void CVideoEditorPanel::update()
{
    renderCurrentFrame();
}

void CVideoEditorPanel::createScreenControls(graphics::components::CGraphicScreenControls*) {}

void CVideoEditorPanel::renderCurrentFrame()
{
    if (m_currentItems.empty()) {
        // Nothing at the position: no picture of what was there before.
        showPicture(nullptr);
        showDocument(nullptr);
        return;
    }
    const EditorPanelItemList items = m_currentItems;
    // Stays null if rendering throws a CError, in which case the picture and overlay shown before
    // are left in place.
    std::unique_ptr<wxBitmap> frame;
    // A clip whose file went away must not take the window down.
    try {
        frame = renderFrameAtTime(items, m_position, m_transitionIcon.get(), m_backgroundEnabled,
                                  m_automaticColour, m_castShadows, m_backgroundColour);
    } catch (const CError& e) {
        logError("CVideoEditorPanel: the frame could not be rendered: " + errorText(e));
    }
    if (frame) {
        showPicture(frame.get());
        showDocument(nullptr);
    }
}

// --- The listener bridge

void CVideoEditorPanelEditorListenerBridge::paint(graphics::components::IView* view,
                                                  graphics::CPaintContext& context)
{
    // The methods of this bridge only pass the editor's calls on to m_target under the target's
    // own method names. Return values and the handled flag go back to the editor unchanged.
    m_target->paintEditorOverlay(view, context);
}

void CVideoEditorPanelEditorListenerBridge::appendInsertMenuItems(wxMenu* menu)
{
    m_target->appendEditorInsertMenuItems(menu);
}

void CVideoEditorPanelEditorListenerBridge::appendContextMenuItems(wxMenu* menu)
{
    m_target->addElementMenuItems(menu);
}

void CVideoEditorPanelEditorListenerBridge::onElementAdded(graphics::CGraphicElement* element)
{
    m_target->onEditorElementAdded(element);
}

bool CVideoEditorPanelEditorListenerBridge::onBeforeOperation(graphics::components::COperation* operation,
                                                              bool undoing, bool redoing)
{
    return m_target->onEditorOperation(operation, undoing, redoing);
}

void CVideoEditorPanelEditorListenerBridge::onAfterOperation(graphics::components::COperation* operation,
                                                             bool undoing, bool redoing)
{
    m_target->onEditorAfterOperation(operation, undoing, redoing);
}

orvo::P<graphics::components::COperation>
CVideoEditorPanelEditorListenerBridge::createEditOperation(graphics::CGraphicElement* element, bool& handled)
{
    return m_target->createEditorEditOperation(element, handled);
}

void CVideoEditorPanelEditorListenerBridge::onSelectionChanged()
{
    m_target->onEditorSelectionChanged();
}

void CVideoEditorPanelEditorListenerBridge::onFolderChosen(int kind, const wxFileName& folder)
{
    m_target->onEditorFolderChosen(kind, folder);
}

// --- CVideoEditorPanelEditor

CVideoEditorPanelEditor::CVideoEditorPanelEditor(wxWindow* parent,
                                                 IVideoEditorPanelEditorListenerBridge* bridge)
    : CVideoEditorPanel(parent)
{
    wxWindow* bitmapPanel = getBitmapPanel();
    m_editor = new graphics::components::CEditor(bitmapPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // From here on the base class has a view; before this its showPicture and showDocument return
    // at once.
    setView(m_editor);
    // The editor's commands, undo among them, are on.
    m_editor->setLocked(false);
    const orvo::P<CSkinManager>& skin = getSkinManager();
    m_editor->setBackground(graphics::CGradient(skin->getColour(kSkinEditorGradientFrom),
                                                skin->getColour(kSkinEditorGradientTo), 0));
    m_editor->setShowRulers(true);
    orvo::P<graphics::components::CRulerParam> rulers = graphics::components::CRulerParam::create();
    rulers->setSize(10);
    rulers->setShowLabels(false);
    rulers->setFillColour(skin->getColour(kSkinEditorRulerLine));
    rulers->setTextColour(skin->getColour(kSkinEditorRulerText));
    m_editor->setRulerParam(rulers.get());
    m_editor->clearViewFlags(0x18002);
    m_editor->setViewFlags(0x20000000);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_editor, 1, wxEXPAND | wxALL, 0);
    bitmapPanel->SetSizer(sizer);
    bitmapPanel->Layout();
    // Without a bridge the editor works with no listener and no overlay painter. Otherwise
    // m_bridge holds the adapter that the editor calls for both roles.
    if (bridge) {
        m_bridge = orvo::createObject<CVideoEditorPanelEditorListenerBridge>(bridge);
        m_editor->setEditorListener(m_bridge.get());
        m_editor->setOverlayPainter(m_bridge.get());
    }
}

// Both pointers must be cleared here, because m_bridge is released with this class's members,
// before the wxWidgets base destructor deletes the child windows.
CVideoEditorPanelEditor::~CVideoEditorPanelEditor()
{
    // The editor is a child window and outlives this destructor's body.
    m_editor->setEditorListener(nullptr);
    m_editor->setOverlayPainter(nullptr);
}

void CVideoEditorPanelEditor::clearSelection()
{
    m_editor->clearSelection(true);
}

std::int32_t CVideoEditorPanelEditor::getSelectionCount() const
{
    return m_editor->getSelectionCount();
}

// Finds elements by identity: the user object must be this very item, not an equal one. The loop
// does not stop at the first match, so every element belonging to the subtitle is selected.
void CVideoEditorPanelEditor::selectSubtitle(CTrackListBoxSubtitleItem* subtitle)
{
    graphics::CGraphicContainer* document = m_editor->getDocument().get();
    if (!document || !subtitle) {
        return;
    }
    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element->getUserObject() == static_cast<orvo::IBase*>(subtitle)) {
            m_editor->select(element.get(), false);
        }
    }
    m_editor->Refresh(false);
}

// Returns the size of the whole selection, not the number of items marked. With three elements
// selected, one of them without a user object, two are marked and the result is 3. User objects
// that are present must be subtitle items.
std::int32_t CVideoEditorPanelEditor::markSelectedSubtitles()
{
    const std::int32_t count = m_editor->getSelectionCount();
    for (std::int32_t i = 0; i < count; ++i) {
        orvo::IBase* owner = m_editor->getSelectedElement(i)->getUserObject();
        if (owner) {
            orvo::checkedCast<CTrackListBoxSubtitleItem>(owner)->setEditorSelected(true);
        }
    }
    return count;
}

// The index must be below getSelectionCount(), since the selected element is used without a null
// check, and its user object is expected to be a subtitle item.
orvo::P<CTrackListBoxSubtitleItem> CVideoEditorPanelEditor::getSelectedSubtitle(std::int32_t index) const
{
    orvo::IBase* owner = m_editor->getSelectedElement(index)->getUserObject();
    return orvo::P<CTrackListBoxSubtitleItem>(orvo::checkedCast<CTrackListBoxSubtitleItem>(owner));
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanelEditor::newText()
{
    return m_editor->addText(-1, -1, true, wxString());
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanelEditor::newImage()
{
    return m_editor->addImage(-1, -1, true, wxNullBitmap);
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanelEditor::newShape()
{
    return m_editor->addShape(-1, -1, true, 0, nullptr);
}

void CVideoEditorPanelEditor::showDocument(graphics::CGraphicDocument* document)
{
    // Must come before the base call, because onEditorCleared reads the outgoing document from the
    // editor. Null counts as a change whenever the editor holds a document.
    if (m_editor->getDocument().get() != document) {
        onEditorCleared();
    }
    CVideoEditorPanel::showDocument(document);
    // Undo steps recorded so far belong to the previous contents, so they are dropped even when
    // the same document is set again.
    m_editor->clearHistory();
}

void CVideoEditorPanelEditor::showPicture(const wxBitmap* bitmap)
{
    CVideoEditorPanel::showPicture(bitmap);
    if (bitmap && bitmap->IsOk()) {
        m_editor->clearHistory();
        // A fresh set of controls with one hotspot over the preview rectangle replaces the
        // editor's previous set for each valid picture.
        const orvo::P<graphics::components::CGraphicControls> controls =
            graphics::components::CGraphicControls::create();
        controls->addControl(
            orvo::createObject<graphics::components::CGraphicHotspot>(previewRectangle()).get());
        m_editor->setControls(controls.get());
    }
}

void CVideoEditorPanelEditor::createScreenControls(graphics::components::CGraphicScreenControls*) {}

// Brings the subtitle items up to date with what was edited before their document goes away.
// Elements of other types, and text with no subtitle item behind it, are passed over; without a
// document the count is 0 and nothing happens.
void CVideoEditorPanelEditor::onEditorCleared()
{
    graphics::CGraphicContainer* document = m_editor->getDocument().get();
    for (std::int32_t i = 0, n = document ? document->getElementCount() : 0; i < n; ++i) {
        const orvo::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element->getType() != graphics::kTypeText) {
            continue;
        }
        if (auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(element->getUserObject())) {
            subtitle->invalidateCache();
            subtitle->updateTitle();
        }
    }
}

// --- CSlideshowVideoEditorPanelEditor

CSlideshowVideoEditorPanelEditor::CSlideshowVideoEditorPanelEditor(
    wxWindow* parent, IVideoEditorPanelEditorListenerBridge* bridge)
    : CVideoEditorPanelEditor(parent, bridge)
{
}

CSlideshowVideoEditorPanelEditor::~CSlideshowVideoEditorPanelEditor() = default;

void CSlideshowVideoEditorPanelEditor::createScreenControls(
    graphics::components::CGraphicScreenControls* controls)
{
    using graphics::components::CGraphicScreenButton;
    using graphics::components::CGraphicScreenControl;
    // The buttons are created with the panel's parent as their target, not the panel itself.
    wxWindow* target = GetParent();
    const orvo::P<CSkinManager>& skin = getSkinManager();
    // A skin without the picture gives a button without it, not a panel
    // that cannot show.
    auto bitmap = [&](const char* name) {
        try {
            const orvo::P<CSkinManagerBitmap> picture = skin->getBitmap(name);
            return picture && picture->getBitmap() ? *picture->getBitmap() : wxBitmap();
        } catch (const CError& e) {
            logError("CSlideshowVideoEditorPanelEditor: " + errorText(e));
            return wxBitmap();
        }
    };
    auto make = [&](int id, std::int32_t style) {
        orvo::P<CGraphicScreenButton> button = createScreenButton(target, id, style);
        button->setOpacity(255);
        return button;
    };
    constexpr std::int32_t kTopCentre =
        CGraphicScreenControl::kAnchorTop | CGraphicScreenControl::kAnchorCentreX;
    constexpr std::int32_t kTopLeft = CGraphicScreenControl::kAnchorLeft | CGraphicScreenControl::kAnchorTop;
    constexpr std::int32_t kTopRight =
        CGraphicScreenControl::kAnchorRight | CGraphicScreenControl::kAnchorTop;

    m_rotateLeft = make(kIdRotateLeft, 0);
    m_rotateLeft->setBitmap(bitmap(toolids::kRotateLeftPicture));
    m_rotateLeft->setText(wxString());
    // The size must be fitted after the picture and text are set and before getSize below, because
    // both rotate buttons are positioned from it.
    m_rotateLeft->fitSize(this, -1, -1);
    m_rotateLeft->setAnchor(kTopCentre);
    const graphics::CDoubleSize left = m_rotateLeft->getSize();
    // The anchor is the top centre, so x is negative to the left of the middle. For pictures
    // giving 32 by 32 buttons the centres are at -21, 16 and 21, 16, which leaves a gap of 10
    // between the two.
    m_rotateLeft->setCenter(graphics::CDoublePoint(-(left.width / 2) - 5, left.height / 2));

    m_rotateRight = make(kIdRotateRight, 0);
    m_rotateRight->setBitmap(bitmap(toolids::kRotateRightPicture));
    m_rotateRight->setText(wxString());
    m_rotateRight->fitSize(this, -1, -1);
    m_rotateRight->setAnchor(kTopCentre);
    m_rotateRight->setCenter(graphics::CDoublePoint(left.width / 2 + 5, left.height / 2));

    // The order of the entries is the order of the buttons from top to bottom.
    struct Element {
        int id;
        const char* picture;
        const char* key;
        const char* text;
    } const elements[] = {
        {kIdNewText, toolids::kTextButtonPicture, "halv.CSlideshowVideoEditorPanelEditor.newtext",
         "New text"},
        {kIdNewImage, toolids::kImageButtonPicture, "halv.CSlideshowVideoEditorPanelEditor.newimage",
         "New image"},
        {kIdNewShape, toolids::kShapeButtonPicture, "halv.CSlideshowVideoEditorPanelEditor.newshape",
         "New shape"},
    };
    const wxColour colour = skin->getColour(kSkinEditorGradientFrom);
    // These need no members, as nothing changes them after they are added. The rotate and
    // transition buttons are members because their visibility changes later.
    std::vector<orvo::P<CGraphicScreenButton>> elementButtons;
    double top = 4;
    for (const Element& entry : elements) {
        orvo::P<CGraphicScreenButton> button = make(entry.id, 3);
        button->setBitmap(bitmap(entry.picture));
        button->setText(wxutil::localizeToWxString(entry.key, entry.text));
        button->setVerticalLayout(CGraphicScreenButton::kLayoutStacked);
        button->setBackground(graphics::CGradient(colour, colour, 0));
        button->fitSize(this, 80, -1);
        button->setAnchor(kTopLeft);
        button->setTopLeft(graphics::CDoublePoint(4, top));
        // Each button starts 5 below the one before. With heights of 60 the tops are 4, 69 and
        // 134.
        top += button->getSize().height + 5;
        elementButtons.push_back(button);
    }

    m_changeTransition = make(kIdChangeTransition, 0);
    m_changeTransition->setText(wxutil::localizeToWxString(
        "halv.CSlideshowVideoEditorPanelEditor.edittransition", "Change Transition"));
    m_changeTransition->setSecondBitmap(bitmap(toolids::kDropdownPicture));
    m_changeTransition->fitSize(this, -1, -1);
    m_changeTransition->setAnchor(kTopRight);
    // Measured from the right edge, so moving left by the button's own width puts its right side
    // on that edge: a width of 120 gives x = -120.
    m_changeTransition->setTopLeft(graphics::CDoublePoint(-m_changeTransition->getSize().width, 0));

    controls->addControl(m_rotateLeft.get());
    controls->addControl(m_rotateRight.get());
    for (const auto& button : elementButtons) {
        controls->addControl(button.get());
    }
    controls->addControl(m_changeTransition.get());
    // What the frame asked before the buttons existed.
    m_rotateLeft->setVisible(m_screenButtonsShown);
    m_rotateRight->setVisible(m_screenButtonsShown);
    m_changeTransition->setVisible(getTransitionValue() != 0);
}

// The base call stores the value first. If the button does not exist yet, createScreenControls
// reads the stored value later and sets the visibility from it; 0 hides the button.
void CSlideshowVideoEditorPanelEditor::setTransitionValue(std::int32_t value)
{
    CVideoEditorPanelEditor::setTransitionValue(value);
    if (m_changeTransition) {
        m_changeTransition->setVisible(value != 0);
        getEditor()->Refresh(false);
    }
}

bool CSlideshowVideoEditorPanelEditor::isTransitionButtonShown() const
{
    return m_changeTransition && m_changeTransition->isVisible();
}

// Remembers the wish even before the buttons exist, and createScreenControls applies it then.
// Testing the left button is enough, since both are created in the same call.
void CSlideshowVideoEditorPanelEditor::showScreenButtons(bool show)
{
    m_screenButtonsShown = show;
    if (m_rotateLeft) {
        m_rotateLeft->setVisible(show);
        m_rotateRight->setVisible(show);
        getEditor()->Refresh(false);
    }
}

int CSlideshowVideoEditorPanelEditor::showThirdScreenControl(bool)
{
    return 0;
}

// Gives the lower left corner of the transition button in this panel's client coordinates, or 0, 0
// before the button exists. The editor is a different window, so the point goes through screen
// coordinates. Fractions are cut off: 3.6 + 24 gives 27.
wxPoint CSlideshowVideoEditorPanelEditor::getPopupPosition() const
{
    if (!m_changeTransition) {
        return wxPoint(0, 0);
    }
    graphics::components::CEditor* view = getEditor();
    const graphics::CDoublePoint origin = view->getScreenControlOrigin(m_changeTransition.get());
    const graphics::CDoubleSize size = view->measureScreenControl(m_changeTransition.get());
    return ScreenToClient(view->ClientToScreen(wxPoint(int(origin.x), int(origin.y + size.height))));
}

} // namespace halv
