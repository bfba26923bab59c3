/*
 * Edits a graphic table in a modal frame with menus, a tool bar, a column list and a table
 * control. Menu items and tools share ids, so one handler serves both, and most edits go through
 * m_tableCtrl, whose operations feed undo and redo. Handlers that change text first collect the
 * selected cells, or the current cell when none is selected. The update UI handlers read the same
 * selection to enable and check the commands. setBackground and setMaskContainer must precede
 * showModalFor, which builds the controls on its first run and writes the result back only when
 * the frame closes with kConfirmed.
 */
#include "graphics/components/EditTableDialog.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/WXError.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/TableCtrl.h"
#include "graphics/components/TableOperations.h"
#include "wxutil/StringLocalizer.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <iterator>

namespace graphics::components {

namespace {

wxString text(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(key, defaultText);
}

// Falls back to wxNullBitmap, so the result is a real object in either case and the menu code can
// take its address.
const wxBitmap& art(const char* name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
    return bitmap ? *bitmap : wxNullBitmap;
}

// Throws when the control is absent or of another class, so createControls can use the results
// unchecked. The message names the id that the resource lacks.
template <class T> T* findIn(wxWindow* panel, int id)
{
    auto* window = dynamic_cast<T*>(panel->FindWindow(id));
    if (!window) {
        throw wxutil::CWXError(wxString::Format("CEditTableDialog: the resource lacks the control %d", id));
    }
    return window;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CEditTableDialog, CModalFrame)
    EVT_COMBOBOX(CEditTableDialog::ID_COLOUR, CEditTableDialog::onColourSelected)
    EVT_MENU(CEditTableDialog::ID_UNDO, CEditTableDialog::onUndo)
    EVT_MENU(CEditTableDialog::ID_REDO, CEditTableDialog::onRedo)
    EVT_UPDATE_UI(CEditTableDialog::ID_UNDO, CEditTableDialog::updateUndoRedoTexts)
    EVT_UPDATE_UI(CEditTableDialog::ID_REDO, CEditTableDialog::updateUndoRedoTexts)
    EVT_MENU(CEditTableDialog::ID_BOLD, CEditTableDialog::onBold)
    EVT_MENU(CEditTableDialog::ID_ITALIC, CEditTableDialog::onItalic)
    EVT_MENU(CEditTableDialog::ID_UNDERLINE, CEditTableDialog::onUnderline)
    EVT_MENU(CEditTableDialog::ID_FONT, CEditTableDialog::onFont)
    EVT_MENU(CEditTableDialog::ID_ALIGN_LEFT, CEditTableDialog::onAlignLeft)
    EVT_MENU(CEditTableDialog::ID_ALIGN_CENTER, CEditTableDialog::onAlignCenter)
    EVT_MENU(CEditTableDialog::ID_ALIGN_RIGHT, CEditTableDialog::onAlignRight)
    EVT_MENU(CEditTableDialog::ID_SELECT_ALL, CEditTableDialog::onSelectAll)
    EVT_MENU(CEditTableDialog::ID_DELETE_COLUMNS, CEditTableDialog::onDeleteCols)
    EVT_MENU(CEditTableDialog::ID_DELETE_ROWS, CEditTableDialog::onDeleteRows)
    EVT_MENU(CEditTableDialog::ID_INSERT_COLUMN, CEditTableDialog::onInsertColumn)
    EVT_MENU(CEditTableDialog::ID_INSERT_ROW, CEditTableDialog::onInsertRow)
    EVT_MENU(CEditTableDialog::ID_ADD_ROW, CEditTableDialog::onAddRow)
    EVT_MENU(CEditTableDialog::ID_CLEAR_CELLS, CEditTableDialog::clearCells)
    EVT_MENU(CEditTableDialog::ID_MOVE_ROW_UP, CEditTableDialog::onMoveRowUp)
    EVT_MENU(CEditTableDialog::ID_MOVE_ROW_DOWN, CEditTableDialog::onMoveRowDown)
    EVT_BUTTON(CEditTableDialog::ID_DELETE_ROWS, CEditTableDialog::onDeleteRows)
    EVT_BUTTON(CEditTableDialog::ID_ADD_ROW, CEditTableDialog::onAddRow)
    EVT_BUTTON(CEditTableDialog::ID_MOVE_ROW_UP, CEditTableDialog::onMoveRowUp)
    EVT_BUTTON(CEditTableDialog::ID_MOVE_ROW_DOWN, CEditTableDialog::onMoveRowDown)
    EVT_BUTTON(CEditTableDialog::ID_OK, CEditTableDialog::onOk)
    EVT_BUTTON(CEditTableDialog::ID_HELP, CEditTableDialog::onHelp)
    EVT_BUTTON(CEditTableDialog::ID_CANCEL, CEditTableDialog::onCancel)
    EVT_MENU(CEditTableDialog::ID_OK, CEditTableDialog::onKeyCommand)
    EVT_MENU(CEditTableDialog::ID_HELP, CEditTableDialog::onKeyCommand)
    EVT_MENU(CEditTableDialog::ID_CANCEL, CEditTableDialog::onKeyCommand)
    EVT_UPDATE_UI(CEditTableDialog::ID_MOVE_ROW_UP, CEditTableDialog::updateMoveUp)
    EVT_UPDATE_UI(CEditTableDialog::ID_MOVE_ROW_DOWN, CEditTableDialog::updateMoveDown)
    EVT_UPDATE_UI_RANGE(CEditTableDialog::ID_BOLD, CEditTableDialog::ID_UNDERLINE, CEditTableDialog::updateFormat)
    EVT_UPDATE_UI_RANGE(CEditTableDialog::ID_ALIGN_LEFT, CEditTableDialog::ID_ALIGN_RIGHT,
                        CEditTableDialog::updateFormat)
    EVT_UPDATE_UI(CEditTableDialog::ID_FONT, CEditTableDialog::updateFont)
    EVT_UPDATE_UI(CEditTableDialog::ID_COLOUR, CEditTableDialog::updateColourCombo)
    EVT_UPDATE_UI_RANGE(CEditTableDialog::ID_DELETE_COLUMNS, CEditTableDialog::ID_CLEAR_CELLS,
                        CEditTableDialog::updateHasRows)
    EVT_CHECKLISTBOX(CEditTableDialog::ID_COLUMN_LIST, CEditTableDialog::onCheckboxToggle)
wxEND_EVENT_TABLE()
    // clang-format on

    CEditTableDialog::CEditTableDialog(IHelpHandler* helpHandler, bool pixelUnits, wxWindow* parent)
    : CModalFrame(parent, wxID_ANY, text("graphics.CEditTableDialog.Title", "Table Editor"),
                  wxDefaultPosition, wxSize(600, 500), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_helpHandler(helpHandler), m_pixelsPerUnit(1, 1)
{
    // Without pixelUnits the table is measured in millimetres, and an inch has 25.4 of them: at 96
    // pixels per inch one unit is about 3.78 pixels. A device that reports no resolution keeps the
    // factor 1.
    if (!pixelUnits) {
        wxClientDC dc(this);
        const wxSize ppi = dc.GetPPI();
        if (ppi.GetWidth() > 0 && ppi.GetHeight() > 0) {
            m_pixelsPerUnit = graphics::CDoublePoint(ppi.GetWidth() / 25.4, ppi.GetHeight() / 25.4);
        }
    }
}

CEditTableDialog::~CEditTableDialog() = default;

// Just stores the two; showModalFor passes them to the table control, so a call made while the
// window is open has no effect on that run.
void CEditTableDialog::setBackground(graphics::CGraphicContainer* container,
                                     graphics::CGraphicElement* hidden)
{
    m_backgroundContainer = container;
    m_hiddenElement = hidden;
}

void CEditTableDialog::setMaskContainer(graphics::CGraphicDocumentMask* mask)
{
    m_maskContainer = mask;
}

// ---- building ----

void CEditTableDialog::createControls()
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The menu bar and tool bar come before the panel, so the final Layout works with the client
    // area that they leave.
    createMenus();
    createToolBar();
    // GetResourceNode looks the name up without logging, while LoadPanel would report an absent
    // resource itself. The exception below is then the one report.
    wxPanel* panel = wxXmlResource::Get()->GetResourceNode("graphics.EditTableDialog")
                         ? wxXmlResource::Get()->LoadPanel(this, "graphics.EditTableDialog")
                         : nullptr;
    if (!panel) {
        throw wxutil::CWXError("CEditTableDialog: the resource \"graphics.EditTableDialog\" is missing");
    }
    m_tableCtrl = new CTableCtrl(m_helpHandler.get(), panel, ID_TABLE);
    // The resource reserves the table's place as an unknown control named 107. Attaching puts the
    // control made in code into that place and its sizer.
    if (!wxXmlResource::Get()->AttachUnknownControl("107", m_tableCtrl, panel)) {
        throw wxutil::CWXError("CEditTableDialog: the resource has no place for the table");
    }
    m_newRow = findIn<wxButton>(panel, ID_ADD_ROW);
    m_remove = findIn<wxButton>(panel, ID_DELETE_ROWS);
    m_moveUp = findIn<wxButton>(panel, ID_MOVE_ROW_UP);
    m_moveDown = findIn<wxButton>(panel, ID_MOVE_ROW_DOWN);
    m_columnList = findIn<wxCheckListBox>(panel, ID_COLUMN_LIST);
    auto* help = findIn<wxButton>(panel, ID_HELP);
    auto* ok = findIn<wxButton>(panel, ID_OK);
    auto* cancel = findIn<wxButton>(panel, ID_CANCEL);
    m_newRow->SetLabel(text("graphics.CEditTableDialog.NewRow", "New Row"));
    m_remove->SetLabel(text("graphics.CEditTableDialog.Remove", "Remove"));
    m_moveUp->SetLabel(text("graphics.CEditTableDialog.MoveUp", "Move Up"));
    m_moveDown->SetLabel(text("graphics.CEditTableDialog.MoveDown", "Move Down"));
    // Unlike the controls above, this label is optional: a resource without it still loads.
    if (auto* label = dynamic_cast<wxStaticText*>(panel->FindWindow(XRCID("VisibleColumnsLabel")))) {
        label->SetLabel(text("graphics.CEditTableDialog.VisibleColumns", "Visible Columns:"));
    }
    help->SetLabel(text("graphics.CEditTableDialog.Help", "&Help"));
    ok->SetLabel(text("graphics.CEditTableDialog.Ok", "&Ok"));
    cancel->SetLabel(text("graphics.CEditTableDialog.Cancel", "&Cancel"));
    if (!m_helpHandler) {
        // Destroying the child also takes it out of its sizer, so the Layout below closes the gap.
        // The pointer must not be used after this.
        help->Destroy();
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

void CEditTableDialog::createMenus()
{
    auto* edit = new wxMenu;
    // The shortcut text given here is repeated by updateUndoRedoTexts each time it replaces the
    // label.
    graphics::appendMenuItem(edit, ID_UNDO, text("graphics.CEditTableDialog.Undo", "Undo"), "Ctrl+Z",
                             &art("16x16_Undo.png"));
    graphics::appendMenuItem(edit, ID_REDO, text("graphics.CEditTableDialog.Redo", "Redo"), "Ctrl+Y",
                             &art("16x16_Redo.png"));
    edit->AppendSeparator();
    graphics::appendMenuItem(edit, ID_SELECT_ALL, text("graphics.CEditTableDialog.SelectAll", "Select A&ll"),
                             "Ctrl+A", nullptr);

    auto* format = new wxMenu;
    // The format commands are check items because updateFormat ticks them to show the style of the
    // selection.
    graphics::appendCheckMenuItem(format, ID_BOLD, text("graphics.CEditTableDialog.Bold", "&Bold"), "Ctrl+B");
    graphics::appendCheckMenuItem(format, ID_ITALIC, text("graphics.CEditTableDialog.Italic", "&Italic"),
                                  "Ctrl+I");
    graphics::appendCheckMenuItem(format, ID_UNDERLINE,
                                  text("graphics.CEditTableDialog.Underline", "&Underline"), "Ctrl+U");
    format->AppendSeparator();
    graphics::appendCheckMenuItem(format, ID_ALIGN_LEFT,
                                  text("graphics.CEditTableDialog.LeftAlign", "L&eft Align"), wxString());
    graphics::appendCheckMenuItem(format, ID_ALIGN_RIGHT,
                                  text("graphics.CEditTableDialog.RightAlign", "&Right Align"), wxString());
    graphics::appendCheckMenuItem(format, ID_ALIGN_CENTER,
                                  text("graphics.CEditTableDialog.CenterAlign", "&Center"), wxString());
    format->AppendSeparator();
    graphics::appendMenuItem(format, ID_FONT, text("graphics.CEditTableDialog.Font", "&Font..."), wxString(),
                             &art("16x16_font.png"));

    auto* table = new wxMenu;
    graphics::appendMenuItem(table, ID_INSERT_COLUMN,
                             text("graphics.CEditTableDialog.InsertCol", "&Insert Columns"), wxString(),
                             &art("16x16_insert_col.png"));
    graphics::appendMenuItem(table, ID_INSERT_ROW, text("graphics.CEditTableDialog.InsertRow", "&Insert Row"),
                             wxString(), &art("16x16_insert_row.png"));
    // This id is also the New Row button's, so the menu, the tool bar and the button end in
    // onAddRow.
    graphics::appendMenuItem(table, ID_ADD_ROW, text("graphics.CEditTableDialog.AddRow", "&Add Row"),
                             "Insert", &art("16x16_add_row.png"));
    table->AppendSeparator();
    // Not Ctrl+C: the copy key must never delete columns.
    graphics::appendMenuItem(table, ID_DELETE_COLUMNS,
                             text("graphics.CEditTableDialog.DeleteCol", "&Delete Column(s)"),
                             "Ctrl+Shift+Delete", &art("16x16_delete_col.png"));
    // The plain Delete key removes whole rows; clearing cell contents has its own command without
    // a shortcut.
    graphics::appendMenuItem(table, ID_DELETE_ROWS,
                             text("graphics.CEditTableDialog.DeleteRow", "&Delete Row(s)"), "Delete",
                             &art("16x16_delete_row.png"));
    graphics::appendMenuItem(table, ID_CLEAR_CELLS,
                             text("graphics.CEditTableDialog.DeleteCells", "&Clear Cell(s)"), wxString(),
                             &art("16x16_clear_content.png"));
    table->AppendSeparator();
    graphics::appendMenuItem(table, ID_MOVE_ROW_UP,
                             text("graphics.CEditTableDialog.MoveRowUp", "Move Row up"), wxString(),
                             &art("16x16_up.png"));
    graphics::appendMenuItem(table, ID_MOVE_ROW_DOWN,
                             text("graphics.CEditTableDialog.MoveRowDown", "Move Row down"), wxString(),
                             &art("16x16_Down.png"));

    auto* bar = new wxMenuBar;
    bar->Append(edit, text("graphics.CEditTableDialog.Edit", "&Edit"));
    bar->Append(format, text("graphics.CEditTableDialog.Format", "F&ormat"));
    bar->Append(table, text("graphics.CEditTableDialog.Table", "&Table"));
    // The frame takes ownership of the bar, and the bar of its menus, so none of them is deleted
    // here.
    SetMenuBar(bar);
}

void CEditTableDialog::addTool(wxToolBar* toolBar, int id, const wxBitmap& bitmap, const wxString& shortHelp,
                               bool check)
{
    toolBar->AddTool(id, wxString(), bitmap, wxNullBitmap, check ? wxITEM_CHECK : wxITEM_NORMAL, shortHelp,
                     wxString(), nullptr);
}

void CEditTableDialog::createToolBar()
{
    wxToolBar* bar = CreateToolBar();
    // One entry per place in the bar, in display order. An id of 0 is a separator, and ID_COLOUR
    // marks the colour box, which needs no texts or bitmap.
    struct Tool {
        int id;
        const char* key;
        const char* help;
        const char* bitmap;
        bool check;
    };
    static constexpr Tool kTools[] = {
        {ID_UNDO, "graphics.CEditTableDialog.ToolUndo", "Undo", "16x16_Undo.png", false},
        {ID_REDO, "graphics.CEditTableDialog.ToolRedo", "Redo", "16x16_Redo.png", false},
        {0, nullptr, nullptr, nullptr, false},
        {ID_BOLD, "graphics.CEditTableDialog.ToolBold", "Bold", "16x16_bold.png", true},
        {ID_ITALIC, "graphics.CEditTableDialog.ToolItalic", "Italic", "16x16_italic.png", true},
        {ID_UNDERLINE, "graphics.CEditTableDialog.ToolUnderline", "Underline", "16x16_underline.png", true},
        {0, nullptr, nullptr, nullptr, false},
        {ID_ALIGN_LEFT, "graphics.CEditTableDialog.ToolAlignLeft", "Align Left", "16x16_align_left.png",
         true},
        {ID_ALIGN_CENTER, "graphics.CEditTableDialog.ToolAlignCenter", "Center", "16x16_align_center.png",
         true},
        {ID_ALIGN_RIGHT, "graphics.CEditTableDialog.ToolAlignRight", "Align Right", "16x16_align_right.png",
         true},
        {0, nullptr, nullptr, nullptr, false},
        {ID_FONT, "graphics.CEditTableDialog.ToolFont", "Font", "16x16_font.png", false},
        {ID_COLOUR, nullptr, nullptr, nullptr, false},
        {0, nullptr, nullptr, nullptr, false},
        {ID_INSERT_COLUMN, "graphics.CEditTableDialog.ToolInsertCol", "Insert columns",
         "16x16_insert_col.png", false},
        {ID_INSERT_ROW, "graphics.CEditTableDialog.ToolInsertRow", "Insert rows", "16x16_insert_row.png",
         false},
        {ID_ADD_ROW, "graphics.CEditTableDialog.ToolAddRow", "Add rows", "16x16_add_row.png", false},
        {0, nullptr, nullptr, nullptr, false},
        {ID_DELETE_COLUMNS, "graphics.CEditTableDialog.ToolDeleteCol", "Delete columns",
         "16x16_delete_col.png", false},
        {ID_DELETE_ROWS, "graphics.CEditTableDialog.ToolDeleteRow", "Delete rows", "16x16_delete_row.png",
         false},
        {ID_CLEAR_CELLS, "graphics.CEditTableDialog.ToolClearCells", "Clear cells", "16x16_clear_content.png",
         false},
    };
    for (const Tool& tool : kTools) {
        // The two special ids must be sorted out first, because their entries hold null pointers
        // that the last branch would pass on as key and bitmap name.
        if (tool.id == 0) {
            bar->AddSeparator();
        } else if (tool.id == ID_COLOUR) {
            m_colour = new CColorComboBox(bar, ID_COLOUR, wxDefaultPosition, wxSize(50, -1));
            // Starts disabled; updateColourCombo enables it once there is text whose style can be
            // read.
            m_colour->Enable(false);
            bar->AddControl(m_colour);
        } else {
            addTool(bar, tool.id, art(tool.bitmap), text(tool.key, tool.help), tool.check);
        }
    }
    // wx shows added tools only after Realize, so it has to follow the last one.
    bar->Realize();
}

// ---- the modal run ----

bool CEditTableDialog::showModalFor(graphics::CGraphicTable* table)
{
    // A null table returns false before any control is built.
    if (!table) {
        return false;
    }
    // These keys arrive as menu events and go through onKeyCommand to the matching button. Escape
    // therefore cancels, and Ctrl+Return or Alt+S confirms.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_ESCAPE, ID_CANCEL},
        {wxACCEL_CTRL, WXK_RETURN, ID_OK},
        {wxACCEL_ALT, int('S'), ID_OK},
        {wxACCEL_NORMAL, WXK_F1, ID_HELP},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
    // The controls survive from one run to the next, so a second call reuses them and only loads
    // the new table.
    if (!m_tableCtrl) {
        createControls();
    }
    // Background and mask are handed over before the table itself.
    m_tableCtrl->setBackground(m_backgroundContainer.get(), m_hiddenElement.get());
    m_tableCtrl->setMaskContainer(m_maskContainer.get());
    m_tableCtrl->setTable(table);
    const int tableWidth = int(table->getSize().width * m_pixelsPerUnit.x);
    // Widens or narrows the frame by what the table control lacks for the table plus 80 pixels. A
    // 600 pixel frame with a 400 pixel control and a 500 pixel table gives 600 + (580 - 400) =
    // 780; the clamp then keeps the width between 600 and 1024.
    const int width = GetSize().GetWidth() + (tableWidth + 80 - m_tableCtrl->GetSize().GetWidth());
    SetSize(std::clamp(width, 600, 1024), GetSize().GetHeight());
    Layout();
    // Reads captions and visibility from the control, so it needs setTable to have run.
    fillColumnList();
    CentreOnParent(wxBOTH);
    m_tableCtrl->updateLayout();
    // Sets the enabled and checked states now, before the window appears, instead of at the first
    // idle.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_moveUp->UpdateWindowUI();
    m_colour->UpdateWindowUI();
    // Only kConfirmed counts as success, so other ways of closing return false without the copy
    // below.
    if (runModal(this) != kConfirmed) {
        return false;
    }
    // The edit's content and size; the element keeps its own rotation.
    const double rotation = table->getRotation();
    table->copyFrom(m_tableCtrl->getTable());
    table->setRotation(rotation);
    return true;
}

// ---- selection ----

wxRect CEditTableDialog::getSelectionRect() const
{
    // The rectangle counts cells, not pixels: x and width are columns, y and height rows. It is
    // the bounding box of the selection, so cells (0, 0) and (2, 1) give x 0, y 0, width 3 and
    // height 2.
    wxRect rect;
    bool any = false;
    for (std::int32_t row = 0; row < m_tableCtrl->getRowCount(); ++row) {
        for (std::int32_t column = 0; column < m_tableCtrl->getColumnCount(); ++column) {
            if (!m_tableCtrl->isCellSelected(column, row)) {
                continue;
            }
            const wxRect cell(column, row, 1, 1);
            rect = any ? rect.Union(cell) : cell;
            any = true;
        }
    }
    // With nothing selected the current cell stands in as a 1 by 1 rectangle, so row and column
    // commands work without a selection.
    if (!any) {
        const graphics::CDoublePoint current = m_tableCtrl->getCurrentCell();
        rect = wxRect(int(current.x), int(current.y), 1, 1);
    }
    return rect;
}

// Gathers the cells row by row, unlike getSelectionRect without the unselected ones between them.
// The result is empty when the table has no rows or no current cell.
std::vector<orvo::P<graphics::CGraphicTable::CCell>> CEditTableDialog::getSelectedCells() const
{
    std::vector<orvo::P<graphics::CGraphicTable::CCell>> cells;
    for (std::int32_t row = 0; row < m_tableCtrl->getRowCount(); ++row) {
        for (std::int32_t column = 0; column < m_tableCtrl->getColumnCount(); ++column) {
            if (m_tableCtrl->isCellSelected(column, row)) {
                cells.push_back(m_tableCtrl->getCell(column, row));
            }
        }
    }
    // The current cell is a substitute for an empty selection, never an addition to one.
    if (cells.empty() && m_tableCtrl->getRowCount() > 0) {
        if (orvo::P<graphics::CGraphicTable::CCell> current = m_tableCtrl->getCurrentCellObject()) {
            cells.push_back(current);
        }
    }
    return cells;
}

// Reads the style at the first text position of one cell and lets it speak for the whole
// selection. If the first selected cell is bold and the second is not, the selection counts as
// bold. Returns false when no text buffer is found.
bool CEditTableDialog::getSelectionTextAttr(wxRichTextAttr& attributes) const
{
    // Runs for every format control on each idle: stop at the first selected cell with text.
    bool anySelected = false;
    for (std::int32_t row = 0; row < m_tableCtrl->getRowCount(); ++row) {
        for (std::int32_t column = 0; column < m_tableCtrl->getColumnCount(); ++column) {
            if (!m_tableCtrl->isCellSelected(column, row)) {
                continue;
            }
            // Set before the buffer test, so selected cells without text do not make the current
            // cell answer in their place.
            anySelected = true;
            if (wxRichTextBuffer* buffer = m_tableCtrl->getCell(column, row)->getRichTextBuffer()) {
                return buffer->GetStyle(0, attributes);
            }
        }
    }
    if (!anySelected && m_tableCtrl->getRowCount() > 0) {
        if (orvo::P<graphics::CGraphicTable::CCell> current = m_tableCtrl->getCurrentCellObject()) {
            if (wxRichTextBuffer* buffer = current->getRichTextBuffer()) {
                return buffer->GetStyle(0, attributes);
            }
        }
    }
    return false;
}

// Applies the attributes to the selected cells as one operation, so a single undo reverts them
// together. The caller's flags say which attributes count and whether they go to characters or
// paragraphs.
bool CEditTableDialog::changeStyle(const wxRichTextAttr& attributes, int flags)
{
    orvo::P<COperationGraphicTableCellSetStyle> operation(
        new COperationGraphicTableCellSetStyle(text("graphics.CEditTableDialog.ChangeStyle", "Change style"),
                                               attributes, flags),
        orvo::takeOver);
    for (const auto& cell : getSelectedCells()) {
        operation->addObject(cell.get());
    }
    const bool done = m_tableCtrl->runOperation(operation.get());
    // A failed operation leaves the dirty mark as it was.
    if (done) {
        m_tableCtrl->setTableDirty(true);
    }
    return done;
}

void CEditTableDialog::fillColumnList()
{
    // Blocks onCheckboxToggle while the list is rebuilt, so filling it can't change column
    // visibility.
    m_updating = true;
    m_columnList->Clear();
    for (std::int32_t i = 0; i < m_tableCtrl->getColumnCount(); ++i) {
        const orvo::P<graphics::CGraphicTable::CCol> column = m_tableCtrl->getColumn(i);
        m_columnList->Append(column->getCaption());
        // List position and column index are the same number, which onCheckboxToggle relies on.
        // Commands that add or remove columns must therefore refill the list.
        m_columnList->Check(unsigned(i), column->isVisible());
    }
    m_updating = false;
}

void CEditTableDialog::showInformation(const char* key, const char* defaultText)
{
    showMessage(this, text(key, defaultText), text("graphics.CStandAloneWizard.Information", "Information"),
                wxOK | wxCENTRE);
}

void CEditTableDialog::focusTable()
{
    m_tableCtrl->SetFocus();
}

// ---- commands ----

void CEditTableDialog::onUndo(wxCommandEvent&)
{
    m_tableCtrl->undo();
}

void CEditTableDialog::onRedo(wxCommandEvent&)
{
    m_tableCtrl->redo();
}

// Serves both commands and picks the side by the event's id. A command without an operation to run
// is disabled and gets its plain label.
void CEditTableDialog::updateUndoRedoTexts(wxUpdateUIEvent& event)
{
    const bool undo = event.GetId() == ID_UNDO;
    const orvo::P<COperation> operation =
        undo ? m_tableCtrl->getUndoOperation() : m_tableCtrl->getRedoOperation();
    event.Enable(bool(operation));
    wxString label;
    if (operation) {
        label = undo ? text("graphics.CEditTableDialog.UndoName", "Undo: %UNDONAME%")
                     : text("graphics.CEditTableDialog.RedoName", "Redo: %REDONAME%");
        // The placeholder lets a translation put the name where its grammar needs it. An operation
        // named "Clear cells" gives "Undo: Clear cells".
        label.Replace(undo ? "%UNDONAME%" : "%REDONAME%", operation->getName());
    } else {
        label = undo ? text("graphics.CEditTableDialog.UndoMenu", "Undo")
                     : text("graphics.CEditTableDialog.RedoMenu", "Redo");
    }
    // The shortcut is part of a menu label in wx, so leaving it out here would remove Ctrl+Z or
    // Ctrl+Y from the item.
    event.SetText(label + (undo ? "\tCtrl+Z" : "\tCtrl+Y"));
}

void CEditTableDialog::onSelectAll(wxCommandEvent&)
{
    m_tableCtrl->setAllCellsSelected(true);
    focusTable();
}

void CEditTableDialog::onAddRow(wxCommandEvent&)
{
    // Inserting at the row count appends. With 3 rows the new one gets index 3, and the count,
    // read again below, is 4, so row 3 is selected.
    m_tableCtrl->insertRows(m_tableCtrl->getRowCount(), 1);
    m_tableCtrl->selectCell(0, m_tableCtrl->getRowCount() - 1);
    focusTable();
}

void CEditTableDialog::onInsertRow(wxCommandEvent&)
{
    // Adds one row at the top row of the selection, however many rows are selected.
    m_tableCtrl->insertRows(getSelectionRect().y, 1);
    focusTable();
}

void CEditTableDialog::onInsertColumn(wxCommandEvent&)
{
    m_tableCtrl->insertCols(getSelectionRect().x, 1);
    // Keeps the list's positions equal to the column indexes after the insertion.
    fillColumnList();
    focusTable();
}

void CEditTableDialog::onDeleteCols(wxCommandEvent&)
{
    const wxRect r = getSelectionRect();
    // Refuses to remove the last column: with 3 columns a selection 3 wide leaves 0 and is
    // rejected, while one 2 wide leaves 1 and goes ahead.
    if (m_tableCtrl->getColumnCount() - r.width < 1) {
        showInformation("graphics.CEditTableDialog.OnDeleteCols", "You need to have minimum 1 column.");
        return;
    }
    // Works on the bounding box, so a column between two selected ones goes too.
    m_tableCtrl->deleteCols(r.x, r.width);
    fillColumnList();
    focusTable();
}

void CEditTableDialog::onDeleteRows(wxCommandEvent&)
{
    const wxRect r = getSelectionRect();
    // The same rule for rows: at least one has to remain after the bounding box is removed.
    if (m_tableCtrl->getRowCount() - r.height < 1) {
        showInformation("graphics.CEditTableDialog.OnDeleteRows", "You need to have at least one row.");
        return;
    }
    m_tableCtrl->deleteRows(r.y, r.height);
    focusTable();
}

// Clears the contents in one undoable operation and keeps rows and columns. Here only the selected
// cells count, not their bounding box.
void CEditTableDialog::clearCells(wxCommandEvent&)
{
    orvo::P<COperationGraphicTableCellClear> operation(
        new COperationGraphicTableCellClear(text("graphics.CEditTableDialog.Clear", "Clear cells")),
        orvo::takeOver);
    for (const auto& cell : getSelectedCells()) {
        operation->addObject(cell.get());
    }
    if (m_tableCtrl->runOperation(operation.get())) {
        m_tableCtrl->setTableDirty(true);
        focusTable();
    }
}

// Swaps two rows and then selects the target row in the same column, so repeating the command
// carries the same row further. It does no range check; updateMoveUp and updateMoveDown disable
// the commands at the ends of the table.
void CEditTableDialog::moveRow(std::int32_t from, std::int32_t to)
{
    m_tableCtrl->exchangeRows(from, to);
    const graphics::CDoublePoint current = m_tableCtrl->getCurrentCell();
    m_tableCtrl->selectCell(std::int32_t(current.x), to);
    focusTable();
}

void CEditTableDialog::onMoveRowUp(wxCommandEvent&)
{
    const double row = m_tableCtrl->getCurrentCell().y;
    moveRow(std::int32_t(row), std::int32_t(row - 1.0));
}

void CEditTableDialog::onMoveRowDown(wxCommandEvent&)
{
    const double row = m_tableCtrl->getCurrentCell().y;
    moveRow(std::int32_t(row), std::int32_t(row + 1.0));
}

// Toggles by the style of the first cell with text: if that is bold the whole selection becomes
// normal, otherwise the whole selection becomes bold. A mixed selection thus ends up uniform.
void CEditTableDialog::onBold(wxCommandEvent&)
{
    wxRichTextAttr current;
    const bool bold = getSelectionTextAttr(current) && current.HasFontWeight() &&
                      current.GetFontWeight() == wxFONTWEIGHT_BOLD;
    wxRichTextAttr attributes;
    attributes.SetFontWeight(bold ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_BOLD);
    // Set after the weight, since it replaces the flags: only the weight is applied, and font
    // face, size and colour stay.
    attributes.SetFlags(wxTEXT_ATTR_FONT_WEIGHT);
    // CHARACTERS_ONLY leaves the paragraph style alone, and OPTIMIZE touches only text whose style
    // differs.
    changeStyle(attributes, wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

void CEditTableDialog::onItalic(wxCommandEvent&)
{
    wxRichTextAttr current;
    // Unreadable or unset style counts as not italic, so the command then turns italic on.
    const bool italic = getSelectionTextAttr(current) && current.HasFontItalic() &&
                        current.GetFontStyle() == wxFONTSTYLE_ITALIC;
    wxRichTextAttr attributes;
    attributes.SetFontStyle(italic ? wxFONTSTYLE_NORMAL : wxFONTSTYLE_ITALIC);
    attributes.SetFlags(wxTEXT_ATTR_FONT_ITALIC);
    changeStyle(attributes, wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

void CEditTableDialog::onUnderline(wxCommandEvent&)
{
    wxRichTextAttr current;
    const bool underlined =
        getSelectionTextAttr(current) && current.HasFontUnderlined() && current.GetFontUnderlined();
    wxRichTextAttr attributes;
    // Unlike weight and slant, underlining is a plain yes or no, so the inverted state can be
    // passed directly.
    attributes.SetFontUnderlined(!underlined);
    attributes.SetFlags(wxTEXT_ATTR_FONT_UNDERLINE);
    changeStyle(attributes, wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

// Alignment belongs to paragraphs, so the flags leave out CHARACTERS_ONLY, which the character
// commands pass.
void CEditTableDialog::align(wxTextAttrAlignment alignment)
{
    wxRichTextAttr attributes;
    attributes.SetAlignment(alignment);
    attributes.SetFlags(wxTEXT_ATTR_ALIGNMENT);
    changeStyle(attributes, wxRICHTEXT_SETSTYLE_WITH_UNDO);
}

void CEditTableDialog::onAlignLeft(wxCommandEvent&)
{
    align(wxTEXT_ALIGNMENT_LEFT);
}

void CEditTableDialog::onAlignCenter(wxCommandEvent&)
{
    align(wxTEXT_ALIGNMENT_CENTRE);
}

void CEditTableDialog::onAlignRight(wxCommandEvent&)
{
    align(wxTEXT_ALIGNMENT_RIGHT);
    focusTable();
}

void CEditTableDialog::onColourSelected(wxCommandEvent&)
{
    // updateColourCombo sets the box from the selection; the guard keeps that from being taken as
    // the user's choice and recolouring the text.
    if (m_updating) {
        return;
    }
    wxRichTextAttr attributes;
    attributes.SetTextColour(m_colour->getColour());
    attributes.SetFlags(wxTEXT_ATTR_TEXT_COLOUR);
    changeStyle(attributes, wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

void CEditTableDialog::onFont(wxCommandEvent&)
{
    wxRichTextAttr current;
    // The result is ignored on purpose of the flow below: without readable text the dialog opens
    // with empty attributes and can still set a font.
    getSelectionTextAttr(current);
    auto* dialog = new wxRichTextFormattingDialog(wxRICHTEXT_FORMAT_FONT, this, _("Formatting"), wxID_ANY,
                                                  wxDefaultPosition, wxDefaultSize,
                                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // Destroys the dialog at the end of the function on each path. It must be a named object,
    // since a temporary would destroy the dialog before it is shown.
    const CDestroyOnExit end(dialog);
    // The attributes have to be set before UpdateDisplay, which carries them into the pages.
    dialog->SetAttributes(current);
    dialog->UpdateDisplay();
    if (runModal(dialog) == wxID_OK) {
        // Reads the choices while the dialog still exists; anything but wxID_OK leaves the cells
        // untouched.
        changeStyle(dialog->GetAttributes(), wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE |
                                                 wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    }
}

void CEditTableDialog::onOk(wxCommandEvent&)
{
    // showModalFor compares with kConfirmed, so closing with another value would discard the edit.
    closeModal(kConfirmed);
}

void CEditTableDialog::onCancel(wxCommandEvent&)
{
    // Differs from kConfirmed, so the caller's table is not written.
    closeModal(ID_CANCEL);
}

void CEditTableDialog::onHelp(wxCommandEvent&)
{
    if (m_helpHandler) {
        m_helpHandler->showHelpTopic("graphics_edit_table");
    }
}

void CEditTableDialog::onKeyCommand(wxCommandEvent& event)
{
    // The accelerators use the buttons' own ids, so the menu event's id names the button to press.
    pressButton(event.GetId());
}

// ---- update UI ----

void CEditTableDialog::updateMoveUp(wxUpdateUIEvent& event)
{
    // Row 0 has no row above it, so the command is off there.
    event.Enable(std::int32_t(m_tableCtrl->getCurrentCell().y) > 0);
}

void CEditTableDialog::updateMoveDown(wxUpdateUIEvent& event)
{
    // The last row has no successor: with 3 rows the command is on for rows 0 and 1 and off for
    // row 2.
    event.Enable(std::int32_t(m_tableCtrl->getCurrentCell().y) < m_tableCtrl->getRowCount() - 1);
}

// Answers for the two id ranges of style and alignment commands. The Has tests come first because
// a getter's value means nothing when the attribute is not set.
void CEditTableDialog::updateFormat(wxUpdateUIEvent& event)
{
    wxRichTextAttr attributes;
    if (!getSelectionTextAttr(attributes)) {
        // Without readable text the item is unticked but stays enabled.
        event.Check(false);
        return;
    }
    switch (event.GetId()) {
    case ID_BOLD:
        event.Check(attributes.HasFontWeight() && attributes.GetFontWeight() == wxFONTWEIGHT_BOLD);
        break;
    case ID_ITALIC:
        event.Check(attributes.HasFontItalic() && attributes.GetFontStyle() == wxFONTSTYLE_ITALIC);
        break;
    case ID_UNDERLINE:
        event.Check(attributes.HasFontUnderlined() && attributes.GetFontUnderlined());
        break;
    case ID_ALIGN_LEFT:
        event.Check(attributes.HasAlignment() && attributes.GetAlignment() == wxTEXT_ALIGNMENT_LEFT);
        break;
    case ID_ALIGN_CENTER:
        event.Check(attributes.HasAlignment() && attributes.GetAlignment() == wxTEXT_ALIGNMENT_CENTRE);
        break;
    default:
        // The event table sends just style and alignment ids here, so what remains is right
        // alignment. An id added to those ranges would need its own case.
        event.Check(attributes.HasAlignment() && attributes.GetAlignment() == wxTEXT_ALIGNMENT_RIGHT);
        break;
    }
}

void CEditTableDialog::updateFont(wxUpdateUIEvent&) {}

void CEditTableDialog::updateColourCombo(wxUpdateUIEvent& event)
{
    wxRichTextAttr attributes;
    if (getSelectionTextAttr(attributes)) {
        // Surrounds setColour so that onColourSelected ignores a selection event it might raise.
        m_updating = true;
        // Text without a colour of its own leaves the box showing the previous one, while the box
        // is still enabled.
        if (attributes.HasTextColour()) {
            m_colour->setColour(attributes.GetTextColour());
        }
        m_updating = false;
        event.Enable(true);
    } else {
        event.Enable(false);
    }
}

void CEditTableDialog::updateHasRows(wxUpdateUIEvent& event)
{
    // Needs both a current row and at least one row in the table.
    event.Enable(m_tableCtrl->getCurrentCell().y >= 0 && m_tableCtrl->getRowCount() > 0);
}

// wx has already toggled the box when the event arrives, so the list shows the wanted state and
// the table control still the old one. The handler either carries the change over or takes it
// back.
void CEditTableDialog::onCheckboxToggle(wxCommandEvent& event)
{
    if (m_updating) {
        return;
    }
    const auto index = std::int32_t(event.GetInt());
    int checked = 0;
    for (unsigned i = 0; i < m_columnList->GetCount(); ++i) {
        checked += m_columnList->IsChecked(i) ? 1 : 0;
    }
    // At least one column has to stay visible. Unchecking the last one counts 0 and leads to the
    // message and the reset below.
    if (checked > 0) {
        m_tableCtrl->setColumnVisible(index, m_columnList->IsChecked(unsigned(index)));
        const graphics::CDoublePoint current = m_tableCtrl->getCurrentCell();
        const auto column = std::int32_t(current.x);
        // Tests the range before asking for the column, as the current cell can lie outside the
        // columns.
        if (column >= 0 && column < m_tableCtrl->getColumnCount() &&
            !m_tableCtrl->getColumn(column)->isVisible()) {
            // Moves the current cell out of the hidden column to the leftmost visible one in the
            // same row. With columns 0, 1 and 2 and the current one, 1, just hidden, column 0 is
            // selected.
            for (std::int32_t i = 0; i < m_tableCtrl->getColumnCount(); ++i) {
                if (m_tableCtrl->getColumn(i)->isVisible()) {
                    m_tableCtrl->selectCell(i, std::int32_t(current.y));
                    break;
                }
            }
        }
    } else {
        showInformation("graphics.CEditTableDialog.OnCheckboxToggle",
                        "You need to have minimum 1 column visible.");
        m_updating = true;
        // The columns were not changed, so copying their visibility back restores the box that was
        // just unchecked.
        for (std::int32_t i = 0; i < m_tableCtrl->getColumnCount(); ++i) {
            m_columnList->Check(unsigned(i), m_tableCtrl->getColumn(i)->isVisible());
        }
        m_updating = false;
    }
    m_tableCtrl->setTableDirty(true);
}

} // namespace graphics::components
