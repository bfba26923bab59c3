#pragma once

// The clip editor panel of the main frame: the picture of the show at the
// current time position (halv::renderFrameAtTime of the current items) in a
// view, with an empty or editable document over it, and the scene-cut search
// on a worker thread. GUI thread only, except where said.
//
// A search: findNextCut or findPreviousCut starts one detached cut finder
// for the last current item when it is a clip; its progress pictures pass
// under the picture lock to a 200 ms timer, which shows them; the result
// comes back as a CFoundCutEvent (id 6485), which moves the panel and tells
// the finish listener. A request while a search runs is refused; an error
// on the thread ends the search as "not found". Destruction aborts a search
// and waits for its thread.

#include "graphics/components/Editor.h"
#include "halv/EditingToolIds.h"
#include "halv/VideoCutDetector.h"
#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxMenu;
class wxFileName;

namespace graphics {
class CGraphicDocument;
class CGraphicElement;
class CPaintContext;
} // namespace graphics

namespace graphics::components {
class CEditor;
class CGraphicScreenButton;
class CGraphicScreenControls;
class COperation;
class CView;
class IView;
} // namespace graphics::components

namespace halv {

class CDynamicRowListBoxRowItem;
class CTrackListBoxSubtitleItem;

// The main frame's side of the panel's graphic editor, in the frame's slot
// order (1 paint the overlay ... 9 a folder chosen). onEditorOperation is
// asked before the editor executes (false, false), undoes (true, false) or
// redoes (false, true) an operation; the editor goes on only on true.
class IVideoEditorPanelEditorListenerBridge {
public:
    virtual ~IVideoEditorPanelEditorListenerBridge() = default;
    // Over the panel's picture and document; the context holds the device
    // context, the view's matrix and the visible rectangle.
    virtual void paintEditorOverlay(graphics::components::IView* view, graphics::CPaintContext& context) = 0;
    virtual void onEditorElementAdded(graphics::CGraphicElement* element) {}
    virtual bool onEditorOperation(graphics::components::COperation* operation, bool undoing,
                                   bool redoing) = 0;
    virtual void onEditorAfterOperation(graphics::components::COperation* operation, bool undoing,
                                        bool redoing)
    {
    }
    virtual orvo::P<graphics::components::COperation>
    createEditorEditOperation(graphics::CGraphicElement* element, bool& handled);
    virtual void appendEditorInsertMenuItems(wxMenu* menu) {}
    virtual void addElementMenuItems(wxMenu* menu) = 0;
    virtual void onEditorSelectionChanged() = 0;
    virtual void onEditorFolderChosen(int kind, const wxFileName& folder) {}
};

// The same table seen as the painter's bridge.
class IVideoEditorPanelEditorPainterListenerBridge : public IVideoEditorPanelEditorListenerBridge {};

using EditorPanelItemList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

class CVideoEditorPanel : public wxPanel,
                          public IVideoCutDetectorProgressListener,
                          public IVideoCutDetectorFinishListener {
public:
    enum { kIdTimer = toolids::kEditorPanelTimer, kIdFoundCut = 6485 };
    static constexpr int kTimerInterval = 200;
    // The destructor's poll of a running search.
    static constexpr int kWaitInterval = 10;

    class CCutFinderThread;

    // The end of a search: the found time in seconds of the show.
    class CFoundCutEvent : public wxCommandEvent {
    public:
        explicit CFoundCutEvent(double time);
        double getTime() const { return m_time; }
        wxEvent* Clone() const override { return new CFoundCutEvent(*this); }

    private:
        double m_time;
    };

    // Loads "halv.VideoEditPanel" into the parent (without the resource a
    // plain panel with its "BitmapPanel" child, and a log line).
    explicit CVideoEditorPanel(wxWindow* parent);
    ~CVideoEditorPanel() override;

    double getPosition() const { return m_position; }
    // Stops the progress timer and drops the pending picture; a negative
    // time stores 0. Renders.
    void setPosition(double time);
    EditorPanelItemList getCurrentItems() const { return m_currentItems; }
    void setCurrentItems(const EditorPanelItemList& items) { m_currentItems = items; }

    // Not owned.
    void setCutDetectorFinishListener(IVideoCutDetectorFinishListener* listener)
    {
        m_finishListener = listener;
    }
    void findNextCut();
    void findPreviousCut();
    // Stops the timer, drops the pending picture and asks a running search
    // to stop; its result still arrives.
    void abortCutSearch();
    // While a cut finder thread runs. Any thread.
    bool isSearching() const;
    // The last progress picture not yet taken by the timer. Any thread.
    bool hasPendingPicture() const;

    void setBackgroundEnabled(bool enabled) { m_backgroundEnabled = enabled; }
    void setCastShadows(bool shadows) { m_castShadows = shadows; }
    void setBackgroundColour(bool automatic, const wxColour& colour);
    bool isBackgroundEnabled() const { return m_backgroundEnabled; }

    // The value of the transition at the position, 0 for none.
    virtual void setTransitionValue(std::int32_t value);
    std::int32_t getTransitionValue() const { return m_transitionValue; }
    // The transition's icon, drawn over the split of two frames (a copy;
    // null: none). No render.
    void setTransitionIcon(const wxBitmap* icon);

    // New elements; null in the plain panel.
    virtual orvo::P<graphics::CGraphicElement> newText();
    virtual orvo::P<graphics::CGraphicElement> newImage();
    virtual orvo::P<graphics::CGraphicElement> newShape();
    // The overlay document (a reference is kept), or a new empty one for
    // null, with the application's preview rectangle as its content box and
    // ruler mark.
    virtual void showDocument(graphics::CGraphicDocument* document);
    // Clears the view's layers; with a bitmap the screen controls (made
    // once, at level 99) and the picture below the document (level -1).
    virtual void showPicture(const wxBitmap* bitmap);
    virtual void update();
    // Fills the screen controls once, when they are made; nothing here.
    virtual void createScreenControls(graphics::components::CGraphicScreenControls* controls);
    // The frame of the current items at the position; a render that gives
    // nothing (or fails) leaves the view unchanged; no items clear it.
    virtual void renderCurrentFrame();

    // Called on the cut finder thread after each progress picture is kept
    // (null: none), so that a test can hold a search while it looks.
    static void setProgressHook(std::function<void()> hook);

    // The search's progress, on the cut finder thread: the picture becomes
    // the pending one.
    void onCutDetectionProgress(CVideoCutDetector* detector, double time, const wxImage& picture) override;
    // The search's end, on the GUI thread: hides the status line, moves to
    // the time and tells the finish listener.
    void onCutDetectionFinished(double time) override;

    graphics::components::CView* getView() const { return m_view; }
    graphics::CGraphicDocument* getOverlayDocument() const;
    // Null until the first picture is shown.
    graphics::components::CGraphicScreenControls* getScreenControls() const { return m_screenControls.get(); }

protected:
    // The subclass's view, a child of "BitmapPanel"; owned by wx.
    void setView(graphics::components::CView* view) { m_view = view; }
    wxWindow* getBitmapPanel() const { return m_bitmapPanel; }
    void findCut(int direction);

private:
    void onTimer(wxTimerEvent& event);
    void onFoundCut(CFoundCutEvent& event);
    void dropPendingPicture();

    graphics::components::CView* m_view = nullptr;
    wxWindow* m_bitmapPanel = nullptr;
    EditorPanelItemList m_currentItems;
    double m_position = 0;
    std::int32_t m_transitionValue = 0;
    IVideoCutDetectorFinishListener* m_finishListener = nullptr;
    orvo::P<orvo::ISignal> m_running;
    orvo::P<orvo::ISignal> m_abort;
    // The searches' reader of the last clip file, kept between searches so
    // that the next one goes on decoding where the last stopped; made and
    // set on the search thread, under the lock.
    wxCriticalSection m_cutReaderLock;
    orvo::P<CJUXVideo> m_cutReader;
    // Recursive: the timer holds it while pending events run, and those may
    // call setPosition.
    mutable wxCriticalSection m_pictureLock;
    std::unique_ptr<wxImage> m_pendingPicture;
    // The status line of the running search.
    wxString m_searchStatus;
    bool m_castShadows = false;
    bool m_backgroundEnabled = false;
    bool m_automaticColour = true;
    wxColour m_backgroundColour = *wxBLACK;
    std::unique_ptr<wxTimer> m_timer;
    orvo::P<graphics::components::CGraphicScreenControls> m_screenControls;
    std::unique_ptr<wxBitmap> m_transitionIcon;
    orvo::P<graphics::CGraphicDocument> m_pictureDocument;
};

wxDECLARE_EVENT(EVT_FOUND_CUT, CVideoEditorPanel::CFoundCutEvent);

// Passes the editor's listener and painter calls to the frame's bridge:
// painter 1 to its 1; editor listener 1 to 6, 2 to 7, 3 to 2, 4 to 3, 5 to
// 4, 6 to 5 (with its result), 7 to 8, 9 to 9; 8 stays here.
class CVideoEditorPanelEditorListenerBridge : public orvo::CObject,
                                              public graphics::components::IEditorListener,
                                              public graphics::components::IPainter {
public:
    // Not owned.
    explicit CVideoEditorPanelEditorListenerBridge(IVideoEditorPanelEditorListenerBridge* target)
        : m_target(target)
    {
    }

    void paint(graphics::components::IView* view, graphics::CPaintContext& context) override;
    void appendInsertMenuItems(wxMenu* menu) override;
    void appendContextMenuItems(wxMenu* menu) override;
    void onElementAdded(graphics::CGraphicElement* element) override;
    bool onBeforeOperation(graphics::components::COperation* operation, bool undoing, bool redoing) override;
    void onAfterOperation(graphics::components::COperation* operation, bool undoing, bool redoing) override;
    orvo::P<graphics::components::COperation> createEditOperation(graphics::CGraphicElement* element,
                                                                  bool& handled) override;
    void onSelectionChanged() override;
    // Not passed on.
    void onDragStarted() override {}
    void onFolderChosen(int kind, const wxFileName& folder) override;

private:
    IVideoEditorPanelEditorListenerBridge* m_target;
};

// The panel with the graphic editor as its view and the subtitle selection.
class CVideoEditorPanelEditor : public CVideoEditorPanel {
public:
    // Without a bridge target the editor has no listener and the view no
    // painter.
    CVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* bridge);
    ~CVideoEditorPanelEditor() override;

    graphics::components::CEditor* getEditor() const { return m_editor; }
    void clearSelection();
    std::int32_t getSelectionCount() const;
    // Selects every element of the document that the subtitle owns.
    void selectSubtitle(CTrackListBoxSubtitleItem* subtitle);
    // Marks the owners of the selected elements editor-selected; answers the
    // selection count. An owner that is no subtitle throws orvo::CCastError.
    std::int32_t markSelectedSubtitles();
    // The owner of the selected element at the index, null without one; an
    // owner that is no subtitle throws orvo::CCastError.
    orvo::P<CTrackListBoxSubtitleItem> getSelectedSubtitle(std::int32_t index) const;

    orvo::P<graphics::CGraphicElement> newText() override;
    orvo::P<graphics::CGraphicElement> newImage() override;
    orvo::P<graphics::CGraphicElement> newShape() override;
    // The panel's step; then the undo history is cleared. The document shown
    // before is left as cleared: its subtitles take their titles again.
    void showDocument(graphics::CGraphicDocument* document) override;
    // The panel's step; with a bitmap the history is cleared and a hotspot
    // over the preview rectangle becomes the editor's controls.
    void showPicture(const wxBitmap* bitmap) override;
    void createScreenControls(graphics::components::CGraphicScreenControls* controls) override;

    // For every text element of the document owned by a subtitle: the
    // subtitle drops its cached picture and takes its title again.
    void onEditorCleared();

private:
    graphics::components::CEditor* m_editor = nullptr;
    // An orvo object: the editor keeps it as its overlay painter.
    orvo::P<CVideoEditorPanelEditorListenerBridge> m_bridge;
};

// The slideshow's panel: the screen buttons rotate left (6212) and right
// (6213), New text (6203), New image (6204), New shape (6205) and Change
// Transition (6215), whose clicks go to the panel's parent window.
class CSlideshowVideoEditorPanelEditor : public CVideoEditorPanelEditor {
public:
    enum {
        kIdNewText = toolids::kNewText,
        kIdNewImage = toolids::kNewImage,
        kIdNewShape = toolids::kNewShape,
        kIdRotateLeft = toolids::kRotateLeft,
        kIdRotateRight = toolids::kRotateRight,
        kIdChangeTransition = toolids::kChangeTransition,
    };

    CSlideshowVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* bridge);
    ~CSlideshowVideoEditorPanelEditor() override;

    void createScreenControls(graphics::components::CGraphicScreenControls* controls) override;
    // Then the change-transition button shows for a value other than 0.
    void setTransitionValue(std::int32_t value) override;
    // The rotate buttons (the frame shows them for one single picture).
    void showScreenButtons(bool show);
    bool areScreenButtonsShown() const { return m_screenButtonsShown; }
    // There is no further control: no effect, answers 0.
    int showThirdScreenControl(bool show);
    // Below the change-transition button, in panel coordinates.
    wxPoint getPopupPosition() const;
    bool isTransitionButtonShown() const;

    graphics::components::CGraphicScreenButton* getChangeTransitionButton() const
    {
        return m_changeTransition.get();
    }

private:
    orvo::P<graphics::components::CGraphicScreenButton> m_changeTransition;
    orvo::P<graphics::components::CGraphicScreenButton> m_rotateRight;
    orvo::P<graphics::components::CGraphicScreenButton> m_rotateLeft;
    graphics::components::CGraphicScreenButton* m_thirdControl = nullptr;
    bool m_screenButtonsShown = false;
};

} // namespace halv
