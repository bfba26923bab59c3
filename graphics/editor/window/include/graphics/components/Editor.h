#pragma once

// The graphic editor: a view whose document changes only through undoable
// operations run by executeOperation, with a selection, the Edit, Insert,
// Element and View entries for a host's menus and tool bar, and keys.
// GUI thread only.
//
// Stand-in scope: the single edit entry with its listener, undo and redo,
// the selection, adding text, image and shape elements, delete and drawing
// order of the selection, zooming to the selection, menus and keys. No
// handles, drags, clipboard, element dialogs or context menu.

#include "graphics/components/View.h"

#include <wx/filename.h>

class wxFrame;
class wxKeyEvent;
class wxUpdateUIEvent;

namespace graphics {
class CGraphicElement;
}

namespace graphics::components {

class COperation;
class COperationHistory;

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
    virtual void onAfterOperation(COperation* operation, bool undoing, bool redoing) = 0;
    // May supply the edit operation of an element; sets handled when it took
    // the request.
    virtual orvo::P<COperation> createEditOperation(graphics::CGraphicElement* element, bool& handled) = 0;
    virtual void onSelectionChanged() = 0;
    virtual void onDragStarted() = 0;
    virtual void onFolderChosen(int kind, const wxFileName& folder) = 0;
};

class CEditor : public CView {
public:
    enum {
        kIdSelectAll = 5200,
        kIdUndo = 5201,
        kIdRedo = 5202,
        kIdDelete = 5209,
        kIdToFront = 5215,
        kIdToBack = 5216,
        kIdAddText = 5217,
        kIdAddImage = 5229,
        kIdAddShape = 5230,
        kIdZoomSelection = 5233,
    };

    CEditor(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = 0);
    ~CEditor() override;

    // Clears the history and the selection, then shows the document.
    void setDocument(graphics::CGraphicDocument* document) override;

    // Asks the listener, then runs the operation as one entry of the undo
    // history; false when refused or when it failed. Operations bound to an
    // editor are bound to this one first. Exceptions of the operation pass.
    bool executeOperation(const orvo::P<COperation>& operation);
    // Both ask the listener first; nothing while undo is disabled.
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    orvo::P<COperation> getUndoOperation() const;
    orvo::P<COperation> getRedoOperation() const;
    void clearHistory();
    // Disables or enables the Undo and Redo commands and refreshes.
    void setUndoDisabled(bool disabled);
    bool isUndoDisabled() const { return m_undoDisabled; }

    void clearSelection(bool rebuild = true);
    // Appends the element to the selection unless it is selected already.
    void select(graphics::CGraphicElement* element, bool rebuild = true);
    std::int32_t getSelectionCount() const { return std::int32_t(m_selection.size()); }
    // The index must lie below the count.
    orvo::P<graphics::CGraphicElement> getSelectedElement(std::int32_t index) const;
    bool isSelected(const graphics::CGraphicElement* element) const;

    // New elements through one undoable operation each, at (x, y) in document
    // coordinates or, for (-1, -1), centred in the content box; the element
    // is given back and, with select, becomes the selection. False when the
    // operation was refused or there is no document.
    bool addText(orvo::P<graphics::CGraphicElement>& element, double x, double y, bool select,
                 const wxString& text = wxString());
    bool addImage(orvo::P<graphics::CGraphicElement>& element, double x, double y, bool select);
    bool addShape(orvo::P<graphics::CGraphicElement>& element, double x, double y, bool select);
    // The selection removed or brought to the front or back, one operation.
    bool deleteSelection();
    bool changeZOrder(bool toFront);

    // Shows the selection's bounding box, or the whole document without one.
    void zoomToFit();

    void setEditorListener(IEditorListener* listener) { m_listener = listener; }
    IEditorListener* getEditorListener() const { return m_listener; }

    // The host frame's menus: Edit (Undo Ctrl+Z, Redo Ctrl+Y, Delete,
    // Select all), Insert (text, image, shape), Element (front, back) and
    // View (the view's entries and "Zoom selection" F5).
    void appendEditAccelerators(wxMenu* menu);
    void appendAcquireMenu(wxMenu* menu);
    void appendFormatAccelerators(wxMenu* menu);
    void appendViewMenu(wxMenu* menu) override;
    // The editor's tools on the frame's tool bar (the frame realises it).
    void fillToolBar(wxFrame* frame, wxToolBar* toolBar);
    void appendToolBar(wxToolBar* toolBar) override;
    wxString getCommandLabel(int id, const wxString& accelerator) const override;

    // Escape clears the selection, F5 zooms to it, F8 resets the zoom; true
    // when the key was taken.
    bool handleKey(int keyCode, int modifiers);

protected:
    void paintContent(graphics::CPaintContext& context) override;

private:
    void onCommand(wxCommandEvent& event);
    void onUpdateUI(wxUpdateUIEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onLeftDown(wxMouseEvent& event);
    bool addElement(const orvo::P<graphics::CGraphicElement>& element, const wxString& name, double x,
                    double y, bool select);
    void fireSelectionChanged();

    orvo::P<COperationHistory> m_history;
    std::vector<orvo::P<graphics::CGraphicElement>> m_selection;
    IEditorListener* m_listener = nullptr;
    bool m_undoDisabled = false;
};

} // namespace graphics::components
