#pragma once

// "Table Editor": a modal frame that edits a copy of one table in a table
// control over a picture of the rest of the page, with Edit, Format and
// Table menus, a tool bar with a text-colour combo, row buttons, a list
// that shows and hides columns, OK, Cancel and Help (only with a help
// handler). Every change is a step of the control's own history, which ends
// with the frame; only OK touches the caller's table. Made by its caller,
// ended with Destroy. GUI thread only.

#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicTable.h"
#include "graphics/components/HelpHandler.h"
#include "graphics/components/ModalFrame.h"
#include "orvo/SmartPointers.h"

#include <wx/richtext/richtextbuffer.h>

#include <vector>

class wxButton;
class wxCheckListBox;
class wxToolBar;

namespace graphics::components {

class CColorComboBox;
class CTableCtrl;

class CEditTableDialog : public CModalFrame {
public:
    enum {
        ID_BOLD = 100,
        ID_ITALIC = 101,
        ID_UNDERLINE = 102,
        ID_FONT = 103,
        ID_ALIGN_LEFT = 104,
        ID_ALIGN_CENTER = 105,
        ID_ALIGN_RIGHT = 106,
        ID_TABLE = 107,
        ID_OK = 109,
        ID_HELP = 110,
        ID_COLOUR = 111,
        ID_SELECT_ALL = 112,
        ID_UNDO = 113,
        ID_REDO = 114,
        ID_INSERT_COLUMN = 115,
        ID_INSERT_ROW = 116,
        ID_DELETE_COLUMNS = 117,
        ID_DELETE_ROWS = 118,
        ID_CLEAR_CELLS = 119,
        ID_ADD_ROW = 120,
        ID_COLUMN_LIST = 124,
        ID_MOVE_ROW_UP = 500,
        ID_MOVE_ROW_DOWN = 501,
        ID_CANCEL = 5101,
    };
    // The end code of a confirmed run.
    static constexpr int kConfirmed = 5100;

    // The handler (may be null) is held; with the pixel-units flag one
    // document unit is one pixel, else one millimetre of the screen.
    CEditTableDialog(IHelpHandler* helpHandler, bool pixelUnits, wxWindow* parent);
    ~CEditTableDialog() override;

    // Painted behind the table, the element hidden (each may be null).
    void setBackground(graphics::CGraphicContainer* container, graphics::CGraphicElement* hidden);
    void setMaskContainer(graphics::CGraphicDocumentMask* mask);
    // Kept for the callers; no mode of this editor depends on it.
    void setTableMode(bool tableMode) { m_tableMode = tableMode; }
    bool isTableMode() const { return m_tableMode; }
    // Builds the window, edits a copy of the table modally; on OK the table
    // takes the edited copy over and the answer is true.
    bool showModalFor(graphics::CGraphicTable* table);

    CTableCtrl* getTableCtrl() const { return m_tableCtrl; }
    CColorComboBox* getColourCombo() const { return m_colour; }
    wxCheckListBox* getColumnList() const { return m_columnList; }
    const graphics::CDoublePoint& getPixelsPerUnit() const { return m_pixelsPerUnit; }

    // The marked cells' bounds in cells (column, row, width, height); the
    // current cell when none is marked.
    wxRect getSelectionRect() const;
    // Marked cells row by row; the current cell alone when none is marked.
    std::vector<orvo::P<graphics::CGraphicTable::CCell>> getSelectedCells() const;
    // The style at the start of the first selected cell with text.
    bool getSelectionTextAttr(wxRichTextAttr& attributes) const;
    // One step over the selected cells.
    bool changeStyle(const wxRichTextAttr& attributes, int flags);
    void fillColumnList();

    // The tool with the bitmap, no disabled bitmap, a check tool when asked.
    void addTool(wxToolBar* toolBar, int id, const wxBitmap& bitmap, const wxString& shortHelp, bool check);
    // Exchanges the rows as one step; the current cell follows the row.
    void moveRow(std::int32_t from, std::int32_t to);

private:
    void createControls();
    void createMenus();
    void createToolBar();
    void showInformation(const char* key, const char* defaultText);
    void focusTable();
    // One style step with only the paragraph alignment.
    void align(wxTextAttrAlignment alignment);

    void onColourSelected(wxCommandEvent& event);
    void onUndo(wxCommandEvent& event);
    void onRedo(wxCommandEvent& event);
    void updateUndoRedoTexts(wxUpdateUIEvent& event);
    void onBold(wxCommandEvent& event);
    void onItalic(wxCommandEvent& event);
    void onUnderline(wxCommandEvent& event);
    void onFont(wxCommandEvent& event);
    void onAlignLeft(wxCommandEvent& event);
    void onAlignCenter(wxCommandEvent& event);
    void onAlignRight(wxCommandEvent& event);
    void onSelectAll(wxCommandEvent& event);
    void onDeleteCols(wxCommandEvent& event);
    void onDeleteRows(wxCommandEvent& event);
    void onInsertColumn(wxCommandEvent& event);
    void onInsertRow(wxCommandEvent& event);
    void onAddRow(wxCommandEvent& event);
    void clearCells(wxCommandEvent& event);
    void onMoveRowUp(wxCommandEvent& event);
    void onMoveRowDown(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    // The key table's entries act as clicks on the buttons of their ids.
    void onKeyCommand(wxCommandEvent& event);
    void updateMoveUp(wxUpdateUIEvent& event);
    void updateMoveDown(wxUpdateUIEvent& event);
    void updateFormat(wxUpdateUIEvent& event);
    void updateFont(wxUpdateUIEvent& event);
    void updateColourCombo(wxUpdateUIEvent& event);
    void updateHasRows(wxUpdateUIEvent& event);
    void onCheckboxToggle(wxCommandEvent& event);

    CTableCtrl* m_tableCtrl = nullptr;
    CColorComboBox* m_colour = nullptr;
    orvo::P<IHelpHandler> m_helpHandler;
    bool m_updating = false;
    graphics::CDoublePoint m_pixelsPerUnit;
    wxButton* m_newRow = nullptr;
    wxButton* m_remove = nullptr;
    wxButton* m_moveUp = nullptr;
    wxButton* m_moveDown = nullptr;
    wxCheckListBox* m_columnList = nullptr;
    orvo::P<graphics::CGraphicContainer> m_backgroundContainer;
    orvo::P<graphics::CGraphicElement> m_hiddenElement;
    orvo::P<graphics::CGraphicDocumentMask> m_maskContainer;
    bool m_tableMode = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace graphics::components
