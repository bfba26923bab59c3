#pragma once

// The graphic editor: a view whose document changes only through undoable
// operations run by executeOperation, with a selection and its handles,
// mouse drags that end in one operation each, guide lines, seven hubs that
// tell the host what happened, copying to the clipboard and an optional
// listener that may veto every operation, undo and redo. GUI thread only.
//
// Tags changed directly (the "transparent-hit" switch; later the template
// ids, assignments and the "acquired" tag) are no operations: such a change
// marks the element modified and fires the modified hub. The assign and
// clear operations restore content, not tags, so undoing an earlier one
// keeps the tags an element has at that time.
//
// A drag never leaves the mouse captured: endDrag runs on release, on a
// lost capture, on a new beginDrag, on leaving when the controller asks, on
// setDocument, clear and destruction. Exceptions of operations pass.
//
// The commands are methods: inserts, the five change commands (a dialog,
// then one returned stack) and the selection commands, each one operation
// run by executeOperation. The template-id commands change the element
// directly and fire the modified hub.
//
// Menus, tools and accelerators: a host fills its own menus and toolbar
// with the append functions; every entry sends a command id (5199 to 5545)
// that the editor's event table routes, and wxEVT_UPDATE_UI enables it.
// The option bits of the view word switch entries on and off.

#include "graphics/components/EventHub.h"
#include "graphics/components/GuideLineDragController.h"
#include "graphics/components/View.h"

#include <wx/filename.h>

#include <array>
#include <memory>

class wxAcceleratorEntry;
class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxUpdateUIEvent;

namespace graphics {
class CFreeForm;
class CGraphicElement;
class CGraphicTable;
class ITextIdResolver;
} // namespace graphics

namespace graphics::components {

class COperation;
class COperationElement;
class COperationHistory;
class CGraphicHandleMoveResize;
class CGraphicHandleRotate;
class CGraphicHandleAnimation;
class COperationStackElement;

// The longer side of a picture that enters a document through a command.
constexpr int kMaxPictureSide = 3000;
// The bitmap, or a copy scaled down (high quality) to fit kMaxPictureSide.
wxBitmap limitPictureSize(const wxBitmap& bitmap);

// The host's view of the editor's work; set with setEditorListener, not
// owned. onBeforeOperation may veto an operation, an undo (undoing) or a redo
// (redoing).
class IEditorListener {
public:
    virtual ~IEditorListener() = default;
    virtual void appendInsertMenuItems(wxMenu* menu) = 0;
    virtual void appendContextMenuItems(wxMenu* menu) = 0;
    virtual void onElementAdded(graphics::CGraphicElement* element) = 0;
    virtual bool onBeforeOperation(COperation* operation, bool undoing, bool redoing) = 0;
    // Also after a failed operation.
    virtual void onAfterOperation(COperation* operation, bool undoing, bool redoing) = 0;
    // May supply the edit operation of an element; sets handled when it took
    // the request.
    virtual orvo::P<COperation> createEditOperation(graphics::CGraphicElement* element, bool& handled) = 0;
    virtual void onSelectionChanged() = 0;
    virtual void onDragStarted() = 0;
    virtual void onFolderChosen(int kind, const wxFileName& folder) = 0;
};

// The pointer in screen coordinates for drag steps: wxGetMousePosition
// unless a test installed another. Null puts it back; returns the old one.
using MousePositionSource = wxPoint (*)();
MousePositionSource setMousePositionSource(MousePositionSource source);
wxPoint getMousePosition();

class CEditor : public CView, public IEditor {
public:
    enum {
        kIdControlEntry = 5199,
        kIdSelectAll = 5200,
        kIdUndo = 5201,
        kIdRedo = 5202,
        kIdEdit = 5203,
        kIdClear = 5204,
        kIdDragTimer = 5205,
        kIdUseAsBackground = 5206,
        kIdLoadBackground = 5207,
        kIdClearBackground = 5208,
        kIdDelete = 5209,
        kIdCut = 5210,
        kIdCopy = 5211,
        kIdPaste = 5212,
        kIdPasteAndResize = 5213,
        kIdDuplicate = 5214,
        kIdToFront = 5215,
        kIdToBack = 5216,
        kIdAddText = 5217,
        kIdAddCircularText = 5218,
        kIdTransparentHit = 5219,
        kIdAddTable = 5220,
        kIdRotateLeft = 5221,
        kIdFlipVertical = 5222,
        kIdFlipHorizontal = 5223,
        kIdFitPlaceholder = 5224,
        kIdContentId = 5225,
        kIdContentIndex = 5226,
        kIdTextId = 5227,
        kIdRotateRight = 5228,
        kIdAddImage = 5229,
        kIdAddShape = 5230,
        kIdAddAnimation = 5231,
        kIdAddMirror = 5232,
        kIdZoomSelection = 5233,
        kIdGroup = 5234,
        kIdUngroup = 5235,
        kIdMoveOrResize = 5236,
        kIdPlay = 5238,
        kIdStop = 5239,
        kIdScaleMargins = 5240,
        kIdAutoTextFirst = 5241,
        kIdAutoTextLast = 5341,
        kIdAssignFirst = 5342,
        kIdAssignLast = 5442,
        kIdArrangeFirst = 5443,
        kIdArrangeLast = 5543,
        kIdAcquireImage = 5544,
        kIdAcquireBackground = 5545,
    };
    // Option bits of the view word the editor reads.
    enum : std::uint32_t {
        kOptionInsert = 0x1,
        kOptionEdit = 0x4,
        kOptionFitPlaceholder = 0x8,
        kOptionClear = 0x10,
        kOptionToFront = 0x20,
        kOptionToBack = 0x40,
        kOptionRotateLeft = 0x80,
        kOptionRotateRight = 0x100,
        kOptionFlipVertical = 0x200,
        kOptionFlipHorizontal = 0x400,
        kOptionCut = 0x800,
        kOptionCopy = 0x1000,
        kOptionPaste = 0x2000,
        kOptionDelete = 0x4000,
        kOptionClipboardMask = 0x43800,
        kOptionBackground = 0x10000,
        kOptionArrange = 0x20000,
        kOptionDuplicate = 0x40000,
        kOptionShape = 0x200000,
        kOptionGroup = 0x1000000,
        kOptionExtended = 0x2000000,
        kOptionProperties = 0x4000000,
        kOptionAcquire = 0x8000000,
        kOptionAnimation = 0x10000000,
        kOptionMirror = 0x20000000,
        kOptionToolTips = 0x8000,
        kOptionRotateHandle = 0x80000,
        kOptionAutoScroll = 0x100000,
        kOptionContextMenu = 0x400000,
        kOptionSelectByClick = 0x800000,
    };
    // Element flag bits.
    enum : std::uint32_t {
        kFlagRestricted = 0x008,
        kFlagSelectable = 0x10,
        kFlagDoubleClickEdit = 0x20,
        kFlagClickable = 0x40,
        kFlagContextEntry = 0x80,
        kFlagNoRotate = 0x200,
        kFlagNoFlip = 0x400,
        kFlagRestrictedHandles = 0x800,
    };
    static constexpr int kDragInterval = 100;
    static constexpr double kScrollStep = 0.5;
    static constexpr double kMaxScrollSpeed = 5.0;
    // A bar scrolls only while it is more than this from its end.
    static constexpr int kScrollEndMargin = 10;
    static constexpr int kAnimationInterval = 10;
    static constexpr unsigned char kGhostAlpha = 200;

    // Arrange target of a dynamic id (5443 + n is entry n).
    struct ArrangeEntry {
        std::int32_t arrangeType = 0;
        graphics::CDoubleRect target;
    };

    // Runs init.
    CEditor(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0);
    // Two-step creation: create, then init (the XRC handler does both).
    CEditor();
    ~CEditor() override;
    // Once, after the window exists: timer, options 0x1ffffff, status line,
    // tool tip, hubs, background, history, arrange ids.
    void init();
    bool isInitialised() const { return m_history != nullptr; }
    std::int32_t getInitCount() const { return m_initCount; }

    // IView and the view's overrides.
    void setDocument(graphics::CGraphicDocument* document) override;
    void setDocumentWithTransition(graphics::CGraphicDocument* document,
                                   graphics::CTransitionController* controller) override;
    void removeAllLayers() override;
    void clear() override;
    void paint(wxDC& dc) override;
    void getViewParams(graphics::CPaintContext& context) const override;

    // IEditor.
    std::int32_t getGuideLineCount() override { return std::int32_t(m_guideLines.size()); }
    void addGuideLine(CGuideLine* line) override;
    void removeGuideLine(CGuideLine* line) override;
    CGuideLine* getGuideLine(std::int32_t index) const { return m_guideLines.at(std::size_t(index)).get(); }

    // The one edit entry: veto, binding, history, modified then history hub
    // for element operations, the listener, a refresh. False when vetoed or
    // failed.
    bool executeOperation(const orvo::P<COperation>& operation);
    // Veto, history, listener, refresh, selection cleared; then the history,
    // structure, selection and modified hubs.
    void undo();
    void redo();
    // False while locked.
    bool canUndo() const;
    bool canRedo() const;
    orvo::P<COperation> getUndoOperation() const;
    orvo::P<COperation> getRedoOperation() const;
    void clearHistory();
    COperationHistory* getHistory() const { return m_history.get(); }

    // Read-only: every editing command off, clicks neither select nor drag
    // (a click on empty space still clears the selection).
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    void setCropRect(const graphics::CDoubleRect& rect);
    // 0 picture, 1 background picture.
    wxFileName getLastFileName(int kind) const;
    void setLastFolder(int kind, const wxFileName& folder);

    // Selection.
    void clearSelection(bool rebuild = true);
    // Nothing (no refresh) when selected already.
    void select(graphics::CGraphicElement* element, bool rebuild = true);
    void selectWithGroups(graphics::CGraphicElement* element, bool rebuild = true);
    void selectAll();
    std::int32_t getSelectionCount() const { return std::int32_t(m_selection.size()); }
    // The index must lie below the count.
    orvo::P<graphics::CGraphicElement> getSelectedElement(std::int32_t index) const;
    bool isSelected(const graphics::CGraphicElement* element) const;
    // Ascending; with commonOnly those every selected element is in.
    std::vector<std::int32_t> getSelectionGroups(bool commonOnly) const;
    void addSelectionTo(COperationElement* operation) const;
    bool selectionLacksFlag200() const;
    bool selectionLacksFlag400() const;
    // Cleared for an empty selection.
    graphics::CDoubleRect getSelectionBounds() const;
    orvo::P<CDragInfos> createSelectionDragInfos();

    // Handles.
    void rebuildHandles();
    void layoutHandles();
    void refreshHandles(bool rebuild);
    CGraphicControls* getHandleControls() const { return m_handleControls.get(); }
    CGraphicHandleMoveResize* getMoveResizeHandle(std::int32_t index) const;
    CGraphicHandleRotate* getRotateHandle() const { return m_rotateHandle.get(); }
    CGraphicHandleAnimation* getAnimationHandle() const;
    void addExtraHandle(CGraphicControl* control);
    const graphics::CDoubleRect& getHandleRect() const { return m_handleRect; }

    // Zoom 1 and the selection as the visible rectangle.
    void zoomToFit();
    // The host's interactive controls over the document (shared, null).
    void setControls(CGraphicControls* controls);
    CGraphicControls* getControls() const { return m_controls.get(); }
    // The visible lower layers' elements, the content box and the document's
    // elements: the same objects.
    orvo::P<graphics::CGraphicDocument> createCompositeDocument();
    // The selection as a graphic document on the clipboard.
    void copySelection();
    void toggleTransparentHit();
    void playAnimation();
    void stopAnimation();

    // Free centre on the diagonal from point in steps of step.
    graphics::CDoublePoint findFreePosition(const graphics::CDoublePoint& point, double step) const;
    void collectBackgroundAndAssigned(COperationElement* operation) const;
    // The listener first, then by element type; null when nothing edits it.
    virtual orvo::P<COperation> createEditOperation(graphics::CGraphicElement* element);
    virtual orvo::P<COperation> changeText(graphics::CGraphicElement* element);
    virtual orvo::P<COperation> changeAnimation(graphics::CGraphicElement* element);
    virtual orvo::P<COperation> changeTable(graphics::CGraphicElement* element);
    virtual orvo::P<COperation> changeImage(graphics::CGraphicElement* element);
    virtual orvo::P<COperation> changeShape(graphics::CGraphicElement* element);
    virtual std::int32_t getDialogOption(graphics::CGraphicElement*) { return 0; }

    // Drags.
    virtual void beginDrag(CDragController* controller, int x, int y);
    void endDrag(bool cancel);
    // One step at the pointer's position when it moved; the status hint.
    void feedDrag();
    CDragController* getDragController() const { return m_dragController.get(); }
    // The timer's work (tests call it without the timer).
    void autoScrollTick();
    double getScrollSpeed(int direction) const { return m_scrollSpeeds.at(std::size_t(direction)); }
    wxTimer* getDragTimer() const { return m_dragTimer.get(); }
    const wxBitmap* getDragGhost() const { return m_dragGhost.get(); }
    bool isDragBackgroundValid() const { return m_dragBackgroundValid; }
    // Whether the bar of the edge (0 left, 1 top, 2 right, 3 bottom) can
    // scroll there.
    bool canScrollTowards(int kind) const;
    // The arrow's rectangle in window pixels; cleared for other kinds.
    graphics::CDoubleRect getScrollHintRect(int kind) const;
    bool isMenuShowing() const { return m_menuShowing; }
    const std::vector<ArrangeEntry>& getArrangeEntries() const { return m_arrangeEntries; }

    // Hubs (owned; shared with the caller).
    orvo::P<CNotifyEventHub> getEditedHub() const { return m_editedHub; }
    orvo::P<CNotifyEventHub> getHistoryHub() const { return m_historyHub; }
    orvo::P<CNotifyEventHub> getSelectionHub() const { return m_selectionHub; }
    orvo::P<CNotifyEventHub> getStructureHub() const { return m_structureHub; }
    orvo::P<CNotifyEventHub> getModifiedHub() const { return m_modifiedHub; }
    orvo::P<CNotifyEventHub> getElementAddedHub() const { return m_elementAddedHub; }
    orvo::P<CNotifyEventHub> getControlHub() const { return m_controlHub; }
    void fireEditedHub();
    void fireHistoryHub();
    void fireSelectionHub();
    void fireStructureHub();
    void fireModifiedHub();
    void fireElementAddedHub(graphics::CGraphicElement* element);
    void fireControlHub(CGraphicControl* control, int commandId);

    void setEditorListener(IEditorListener* listener) { m_listener = listener; }
    IEditorListener* getEditorListener() const { return m_listener; }

    // Inserts: the new element added by one operation, or null (dialog
    // cancelled, veto). With x and y at least 0 the element's top-left lies
    // there, else its centre on the first free point from (60, 35) in steps
    // of 10. Sizes from the document's content box.
    orvo::P<graphics::CGraphicElement> addText(double x, double y, bool select, const wxString& textId);
    orvo::P<graphics::CGraphicElement> addCircularText(double x, double y, bool select,
                                                       const wxString& textId);
    orvo::P<graphics::CGraphicElement> addTable(double x, double y, graphics::CGraphicTable* table,
                                                bool select);
    orvo::P<graphics::CGraphicElement> addShape(double x, double y, bool select, std::int32_t shapeType,
                                                graphics::CFreeForm* freeForm);
    orvo::P<graphics::CGraphicElement> addAnimation(double x, double y, bool select);
    // An invalid bitmap opens the picture dialog.
    orvo::P<graphics::CGraphicElement> addImage(double x, double y, bool select, const wxBitmap& bitmap);
    // Below the selection, a quarter of its height, showing the selected
    // elements themselves.
    orvo::P<graphics::CGraphicElement> addMirror(bool select);

    // Selection commands; true when their operation ran. editSelection
    // needs exactly one selected element; moveOrResize, fitPlaceholderToImage,
    // changeScaleMargins and the template ids at least one (the first; a
    // picture where they need one, else orvo::CCastError).
    bool editSelection();
    bool moveOrResize();
    bool fitPlaceholderToImage();
    bool groupElements();
    bool rotate(double angle);
    // 0 "Flip vertical", 1 "Flip horizontal".
    bool mirror(std::int32_t axis);
    bool changeZOrder(bool toFront);
    // Types 0 to 5 against the target; a flat selection is moved, not scaled,
    // along its flat side.
    bool arrange(std::int32_t type, const graphics::CDoubleRect& target);
    bool changeScaleMargins();
    void insertTextId();
    void insertContentId();
    // An answer that is no whole decimal number is refused with a message.
    void insertContentIndex();
    const graphics::CDoublePoint& getContextPoint() const { return m_contextPoint; }

    // Menus and keys.
    wxString getCommandLabel(int id, const wxString& accelerator) const override;
    virtual void appendEditMenu(wxMenu* menu);
    virtual void appendInsertMenu(wxMenu* menu);
    virtual void appendElementMenu(wxMenu* menu);
    void appendViewMenu(wxMenu* menu) override;
    void appendToolBar(wxToolBar* toolBar) override;
    void appendAccelerators(std::vector<wxAcceleratorEntry>& entries) override;
    // Fills the context menu for the window point; records the context point
    // (also while locked) and the arrange entries. Returns the first selected
    // element.
    virtual orvo::P<graphics::CGraphicElement> showContextMenu(wxMenu* menu, int x, int y, bool withInsert);
    // The arrange target of id kIdArrangeFirst + the returned index.
    std::int32_t registerArrangeEntry(std::int32_t arrangeType, const graphics::CDoubleRect& target);

    // Clipboard, delete and background; each one operation.
    void cutElement();
    void deleteElement();
    void paste();
    // False without a graphic document on the clipboard.
    bool pasteAndResize();
    void duplicate();
    // Empties the content of the selected elements (id 5204).
    void clearContent();
    void ungroupElements();
    void changeBackground(graphics::CGraphicElement* element);
    void clearBackground();
    // Without a picture the user chooses a file; null when cancelled, not
    // loaded or vetoed.
    orvo::P<graphics::CGraphicElement> chooseBackgroundImage(const wxBitmap* picture);
    // A quarter turn landing on a multiple of 90 degrees.
    bool rotateBy90(bool left);
    // The acquire dialog's picture as a new image or as the background;
    // null without a picture or when vetoed.
    orvo::P<graphics::CGraphicElement> acquireImage(bool asNewElement);

protected:
    void paintBackground(graphics::CPaintContext& context, int width, int height) override;
    void paintContent(graphics::CPaintContext& context) override;
    void paintUpperLayers(graphics::CPaintContext& context) override;
    void paintRulers(graphics::CPaintContext& context) override;
    void paintDecorations(graphics::CPaintContext& context) override;
    // During a drag over the snapshot each step repaints only what changed.
    bool clipsPaintToUpdate() const override;
    virtual void paintScrollHints(graphics::CPaintContext& context);
    virtual void paintControlLabels(graphics::CPaintContext& context);
    virtual void paintGuideLines(graphics::CPaintContext& context);

    void onMouseMotion(wxMouseEvent& event) override;
    void onMouseDown(wxMouseEvent& event) override;
    void onMouseUp(wxMouseEvent& event) override;
    void onMouseLeave(wxMouseEvent& event) override;
    void onElementMouseMove(wxMouseEvent& event, graphics::CGraphicElement* item) override;
    void onElementMouseDown(wxMouseEvent& event, graphics::CGraphicElement* item) override;
    void onElementDoubleClick(wxMouseEvent& event, graphics::CGraphicElement* item) override;
    void updateCursor(graphics::CGraphicElement* item) override;
    // Pops the menu up (tests replace it).
    virtual void popupMenu(wxMenu* menu, int x, int y);

private:
    // The command table's handlers.
    void onInsertCommand(wxCommandEvent& event);
    void onCommand(wxCommandEvent& event);
    void onControlCommand(wxCommandEvent& event);
    void onZoomSelection(wxCommandEvent& event);
    void onAutoTextCommand(wxCommandEvent& event);
    void onAssignCommand(wxCommandEvent& event);
    void onArrangeCommand(wxCommandEvent& event);
    void onAcquireCommand(wxCommandEvent& event);
    // The menu entries' update rules.
    void onUpdateNeedsDocument(wxUpdateUIEvent& event);
    void onUpdateNeedsSelection(wxUpdateUIEvent& event);
    void onUpdateNeedsOneSelected(wxUpdateUIEvent& event);
    void onUpdateCanReorder(wxUpdateUIEvent& event);
    void onUpdateHasElements(wxUpdateUIEvent& event);
    void onUpdateCanPaste(wxUpdateUIEvent& event);
    void onUpdateHasBackground(wxUpdateUIEvent& event);
    void onUpdateRotateCommands(wxUpdateUIEvent& event);
    void onUpdateFlipCommands(wxUpdateUIEvent& event);
    void onUpdatePlayAnimation(wxUpdateUIEvent& event);
    void onUpdateStopAnimation(wxUpdateUIEvent& event);
    void onUpdateUndoRedo(wxUpdateUIEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyConsumed(wxKeyEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onDragTimer(wxTimerEvent& event);
    void appendAutoTextEntries(wxMenu* menu, graphics::ITextIdResolver* resolver);
    void appendArrangeMenu(wxMenu* menu);
    void appendExtendedEntries(wxMenu* menu, graphics::CGraphicElement* element);
    // The common ending of pastes and duplicates.
    void selectInserted(COperationElement* operation);
    // A background image covering the target box, in one compound step.
    orvo::P<graphics::CGraphicElement> replaceBackground(const orvo::P<graphics::CGraphicElement>& image,
                                                         graphics::CGraphicElement* removed);
    void stopAnimations();
    void showAllLayersAfterDrag();
    void takeDragSnapshot(graphics::CPaintContext& context);
    void paintDragFrame(graphics::CPaintContext& context);
    // A drag step's repaint: the moving parts of the last frame and of this
    // one; the whole window until it shows a frame over the snapshot.
    void refreshDragFrame();
    // The window pixels the dragged elements and the handles cover now.
    wxRegion dragPartsRegion() const;
    void updateToolTip(const wxString& text);
    graphics::CDoubleRect getInsertBox() const;
    void placeInsert(graphics::CGraphicElement* element, double x, double y) const;
    orvo::P<graphics::CGraphicElement> insertElement(const orvo::P<graphics::CGraphicElement>& element,
                                                     const wxString& name, bool select, bool withDialog,
                                                     bool addedFirst);
    // Per selected element a move and a rotated-size resize taking from to to
    // (only along the directions asked for).
    void applyRectChange(COperationStackElement* stack, const graphics::CDoubleRect& from,
                         const graphics::CDoubleRect& to, bool horizontal, bool vertical);
    void templateIdChanged(graphics::CGraphicElement* element);
    wxString askContentId(const char* key, const char* message, const wxString& value);
    // executeOperation; on success a refresh, the modified hub, the handles.
    bool executeAndLayOut(const orvo::P<COperation>& operation);
    void releaseDragState();

    bool m_locked = false;
    bool m_menuShowing = false;
    orvo::P<CDragController> m_dragController;
    orvo::P<CGraphicControls> m_handleControls;
    orvo::P<COperationHistory> m_history;
    std::array<orvo::P<CGraphicHandleMoveResize>, 9> m_moveResizeHandles;
    orvo::P<CGraphicHandleRotate> m_rotateHandle;
    orvo::P<CNotifyEventHub> m_editedHub;
    orvo::P<CNotifyEventHub> m_historyHub;
    orvo::P<CNotifyEventHub> m_selectionHub;
    orvo::P<CNotifyEventHub> m_structureHub;
    orvo::P<CNotifyEventHub> m_modifiedHub;
    orvo::P<CNotifyEventHub> m_elementAddedHub;
    orvo::P<CNotifyEventHub> m_controlHub;
    orvo::P<CGraphicControl> m_menuControl;
    orvo::P<CGraphicControls> m_controls;
    graphics::CDoublePoint m_contextPoint;
    std::vector<orvo::P<CGuideLine>> m_guideLines;
    std::vector<orvo::P<graphics::CGraphicElement>> m_selection;
    std::vector<orvo::P<CGraphicControl>> m_extraHandles;
    std::vector<orvo::P<CGraphicHandleAnimation>> m_animationHandles;
    std::vector<ArrangeEntry> m_arrangeEntries;
    std::int32_t m_paintMode = 1;
    wxFileName m_lastFolders[2];
    std::unique_ptr<wxBitmap> m_dragBackground;
    graphics::CDoubleRect m_dragBackgroundArea;
    std::unique_ptr<wxBitmap> m_dragGhost;
    std::unique_ptr<wxTimer> m_dragTimer;
    bool m_dragBackgroundValid = false;
    // What the last drag frame drew over the snapshot (window pixels), and
    // whether the window shows a frame over the current snapshot throughout.
    wxRegion m_dragPainted;
    bool m_dragWindowSynced = false;
    orvo::P<graphics::CGraphicDocument> m_draggedElements;
    graphics::CDoubleRect m_cropRect;
    bool m_hasCropRect = false;
    IEditorListener* m_listener = nullptr;
    std::array<double, 4> m_scrollSpeeds{};
    graphics::CDoubleRect m_handleRect;
    // Layers hidden by beginDrag, shown again by endDrag.
    std::vector<std::int32_t> m_hiddenLayers;
    std::int32_t m_initCount = 0;

    wxDECLARE_DYNAMIC_CLASS(CEditor);
    wxDECLARE_EVENT_TABLE();
};

// Resource objects of class "CEditor": a default-constructed editor, the
// view's two-step create with "pos", "size" and the id, init, then the
// resource's window set-up.
class CEditorXmlHandler : public wxXmlResourceHandler {
public:
    CEditorXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CEditorXmlHandler);
};

} // namespace graphics::components
