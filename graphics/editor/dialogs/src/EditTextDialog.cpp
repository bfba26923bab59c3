/*
 * Runs a modal rich text editor on a buffer that the caller passes in. The constructor builds the
 * optional menus and tool bar, then the text control and buttons, and binds the command ids that
 * all of them share, so one handler serves a menu item, a tool and a key alike. Command events are
 * offered first to the focused child and only then to the dialog's own handlers. showModalAt loads
 * the buffer into the control, places the window and runs the modal loop; the result goes back
 * into the buffer only when the loop ends with wxID_OK.
 */
#include "graphics/components/EditTextDialog.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/WXError.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/RichTextCtrl.h"
#include "wxutil/StringLocalizer.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace graphics::components {

namespace {

// The key selects the translation and defaultText is the wording passed along with it. Callers run
// this while the window is being built, so labels are fixed in the language in force at that time.
wxString text(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(key, defaultText);
}

// Returns a reference, not a copy: either the skin manager's own bitmap or the global
// wxNullBitmap. That is why createMenus may take the address of the result without keeping a
// bitmap of its own.
const wxBitmap& art(const char* name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
    return bitmap ? *bitmap : wxNullBitmap;
}

// The rich-text attribute flags by name (wx 3.2 has no wxTextAttrEx).
constexpr long kFontFlags = wxTEXT_ATTR_FONT_FACE | wxTEXT_ATTR_FONT_POINT_SIZE | wxTEXT_ATTR_FONT_WEIGHT |
                            wxTEXT_ATTR_FONT_ITALIC | wxTEXT_ATTR_FONT_UNDERLINE;

} // namespace

// The handlers bound by bindCommands use m_text without a null check, so createControls has to
// have set it before any command or update event is dispatched. A null helpHandler is allowed and
// leaves the dialog without a Help button.
CEditTextDialog::CEditTextDialog(IHelpHandler* helpHandler, wxWindow* parent, long style, bool withMenus,
                                 bool withToolBar)
    : CModalFrame(parent, wxID_ANY, text("graphics.CEditTextDialog.Title", "Text Editor"), wxDefaultPosition,
                  wxSize(600, 400), style),
      m_helpHandler(helpHandler)
{
    createControls(withMenus, withToolBar);
    bindCommands();
}

CEditTextDialog::~CEditTextDialog()
{
    // Forwarding is switched off for each of these types while m_forwarder still exists, that is,
    // before the members and the base frame are destroyed.
    for (const wxEventType type : std::initializer_list<wxEventType>{
             wxEVT_MENU, wxEVT_UPDATE_UI, wxEVT_KEY_UP, wxEVT_KEY_DOWN, wxEVT_CHECKBOX}) {
        m_forwarder.setForwardedType(type, false);
    }
}

// Builds the frame's content in one of two ways, from the XRC panel or in code, and then treats
// both alike: the buttons are found by id and labelled here, so either layout only has to supply
// the right ids. Throws CWXError when the resource has no place for the text or lacks one of the
// three buttons.
void CEditTextDialog::createControls(bool withMenus, bool withToolBar)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    if (withMenus) {
        createMenus();
    }
    if (withToolBar) {
        createToolBar();
    }
    wxPanel* panel = nullptr;
    // The node is looked up first because LoadPanel reports an error for a resource that does not
    // exist, while its absence is an expected case here. If loading fails all the same, panel
    // stays null and the layout in code is used.
    if (wxXmlResource::Get()->GetResourceNode("graphics.EditTextDialog")) {
        panel = wxXmlResource::Get()->LoadPanel(this, "graphics.EditTextDialog");
    }
    // wxWANTS_CHARS lets the control receive keys such as Enter and Tab that the panel would
    // otherwise use for navigation between controls.
    const long textStyle = wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxRE_MULTILINE;
    if (panel) {
        m_text = new CRichTextCtrl(panel, ID_TEXT, wxString(), wxDefaultPosition, wxDefaultSize, textStyle);
        // The control is created beforehand and then put into the placeholder of this name in the
        // resource. Renaming the placeholder in the resource makes this call fail and the
        // constructor throw.
        if (!wxXmlResource::Get()->AttachUnknownControl("1231", m_text, panel)) {
            throw wxutil::CWXError("CEditTextDialog: the resource has no place for the text");
        }
    } else {
        // Without the program's resources (hosts that load none): the same
        // layout in code.
        panel = new wxPanel(this);
        m_text = new CRichTextCtrl(panel, ID_TEXT, wxString(), wxDefaultPosition, wxDefaultSize, textStyle);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(m_text, 1, wxALL | wxEXPAND, 5);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxButton(panel, ID_HELP, wxString()), 0, wxALL, 5);
        row->AddStretchSpacer();
        row->Add(new wxButton(panel, ID_OK, wxString()), 0, wxALL, 5);
        row->Add(new wxButton(panel, wxID_CANCEL, wxString()), 0, wxALL, 5);
        column->Add(row, 0, wxEXPAND, 5);
        panel->SetSizer(column);
    }
    m_text->SetId(ID_TEXT);
    m_text->SetFont(wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // The buffer only refers to the style sheet and does not own it, so the skin manager's sheet
    // has to outlive this control.
    m_text->GetBuffer().SetStyleSheet(graphics::CSkinManager::getInstance()->getDefaultStyleSheet());
    auto* help = dynamic_cast<wxButton*>(panel->FindWindow(ID_HELP));
    auto* ok = dynamic_cast<wxButton*>(panel->FindWindow(ID_OK));
    auto* cancel = dynamic_cast<wxButton*>(panel->FindWindow(wxID_CANCEL));
    // All three buttons must be present even when no help handler was given, because the Help
    // button is removed only after this check.
    if (!help || !ok || !cancel) {
        throw wxutil::CWXError("CEditTextDialog: the resource lacks its buttons");
    }
    help->SetLabel(text("graphics.CEditTextDialog.Help", "&Help"));
    ok->SetLabel(text("graphics.CEditTextDialog.Ok", "&Ok"));
    cancel->SetLabel(text("graphics.CEditTextDialog.Cancel", "&Cancel"));
    if (!m_helpHandler) {
        help->Destroy();
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

// Items with the standard wx ids (undo, redo, cut, copy, paste, select all) get no handler in
// bindCommands. Their events reach the text control through ProcessEvent while it has the focus,
// whereas the ID_ items are handled by the dialog itself.
void CEditTextDialog::createMenus()
{
    auto* edit = new wxMenu;
    graphics::appendMenuItem(edit, wxID_UNDO, text("graphics.CEditTextDialog.Undo", "&Undo"), "Ctrl+Z",
                             &art("16x16_Undo.png"));
    graphics::appendMenuItem(edit, wxID_REDO, text("graphics.CEditTextDialog.Redo", "&Redo"), "Ctrl+Y",
                             &art("16x16_Redo.png"));
    edit->AppendSeparator();
    graphics::appendMenuItem(edit, wxID_CUT, text("graphics.CEditTextDialog.Cut", "Cu&t"), "Ctrl+X",
                             &art("16x16_Cut.png"));
    graphics::appendMenuItem(edit, wxID_COPY, text("graphics.CEditTextDialog.Copy", "&Copy"), "Ctrl+C",
                             &art("16x16_Copy.png"));
    graphics::appendMenuItem(edit, wxID_PASTE, text("graphics.CEditTextDialog.Paste", "&Paste"), "Ctrl+V",
                             &art("16x16_Paste from Clipboard.png"));
    edit->AppendSeparator();
    // Ctrl+A comes from the key table.
    wxMenuItem* all = graphics::appendMenuItem(edit, wxID_SELECTALL,
                                               text("graphics.CEditTextDialog.SetAllSelected", "Select A&ll"),
                                               wxString(), nullptr);
    // The help string only tells the user about the key. The key itself is set up in showModalAt,
    // so it also works in a dialog built without menus.
    all->SetHelp("Ctrl+A");

    auto* format = new wxMenu;
    graphics::appendCheckMenuItem(format, ID_BOLD, text("graphics.CEditTextDialog.Bold", "&Bold"), "Ctrl+B");
    graphics::appendCheckMenuItem(format, ID_ITALIC, text("graphics.CEditTextDialog.Italic", "&Italic"),
                                  "Ctrl+I");
    graphics::appendCheckMenuItem(format, ID_UNDERLINE,
                                  text("graphics.CEditTextDialog.Underline", "&Underline"), "Ctrl+U");
    format->AppendSeparator();
    graphics::appendCheckMenuItem(format, ID_ALIGN_LEFT,
                                  text("graphics.CEditTextDialog.LeftAlign", "L&eft Align"), wxString());
    graphics::appendCheckMenuItem(format, ID_ALIGN_RIGHT,
                                  text("graphics.CEditTextDialog.RightAlign", "&Right Align"), wxString());
    graphics::appendCheckMenuItem(format, ID_ALIGN_CENTRE,
                                  text("graphics.CEditTextDialog.CenterAlign", "&Center"), wxString());
    format->AppendSeparator();
    graphics::appendMenuItem(format, ID_INDENT_MORE,
                             text("graphics.CEditTextDialog.IndentMore", "Indent &More"), wxString(),
                             &art("16x16_indent_more.png"));
    graphics::appendMenuItem(format, ID_INDENT_LESS,
                             text("graphics.CEditTextDialog.IndentLess", "Indent &Less"), wxString(),
                             &art("16x16_indent_less.png"));
    format->AppendSeparator();
    graphics::appendMenuItem(
        format, ID_SPACING_MORE,
        text("graphics.CEditTextDialog.IncreaseParagraph", "Increase Paragraph &Spacing"), wxString(),
        nullptr);
    graphics::appendMenuItem(
        format, ID_SPACING_LESS,
        text("graphics.CEditTextDialog.DecreaseParagraph", "Decrease &Paragraph Spacing"), wxString(),
        nullptr);
    format->AppendSeparator();
    graphics::appendMenuItem(format, ID_LINE_SPACING_NORMAL,
                             text("graphics.CEditTextDialog.NormalLineSpacing", "Normal Line Spacing"),
                             wxString(), nullptr);
    graphics::appendMenuItem(format, ID_LINE_SPACING_HALF,
                             text("graphics.CEditTextDialog.1.5LineSpacing", "1.5x Line Spacing"), wxString(),
                             nullptr);
    graphics::appendMenuItem(format, ID_LINE_SPACING_DOUBLE,
                             text("graphics.CEditTextDialog.DoubleLineSpacing", "Double Line Spacing"),
                             wxString(), nullptr);
    format->AppendSeparator();
    graphics::appendMenuItem(format, ID_FONT, text("graphics.CEditTextDialog.Font", "&Font..."), wxString(),
                             &art("16x16_font.png"));

    // No accelerator on Symbol: Ctrl+I stays Italic.
    auto* insert = new wxMenu;
    graphics::appendMenuItem(insert, ID_SYMBOL, text("graphics.CEditTextDialog.Symbol", "&Symbol..."),
                             wxString(), &art("16x16_Symbol.png"));
    graphics::appendMenuItem(insert, ID_URL, text("graphics.CEditTextDialog.UrlMenu", "&URL..."), wxString(),
                             &art("16x16_url.png"));

    auto* bar = new wxMenuBar;
    bar->Append(edit, text("graphics.CEditTextDialog.Edit", "&Edit"));
    bar->Append(format, text("graphics.CEditTextDialog.Format", "F&ormat"));
    bar->Append(insert, text("graphics.CEditTextDialog.Insert", "&Insert"));
    SetMenuBar(bar);
}

// Walks a table whose row order is the order on the bar. An id of 0 stands for a separator and
// ID_COLOUR for an embedded combo box; only those rows may have null strings, since every other
// row passes its key, help and bitmap on. The tools reuse the menu ids and so need no bindings of
// their own.
void CEditTextDialog::createToolBar()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER, wxID_ANY);
    struct Tool {
        int id;
        const char* key;
        const char* help;
        const char* bitmap;
        bool toggle;
    };
    static constexpr Tool kTools[] = {
        {wxID_CUT, "graphics.CEditTextDialog.ToolCut", "Cut", "16x16_Cut.png", false},
        {wxID_COPY, "graphics.CEditTextDialog.ToolCopy", "Copy", "16x16_Copy.png", false},
        {wxID_PASTE, "graphics.CEditTextDialog.ToolPaste", "Paste", "16x16_Paste from Clipboard.png", false},
        {0, nullptr, nullptr, nullptr, false},
        {wxID_UNDO, "graphics.CEditTextDialog.ToolUndo", "Undo", "16x16_Undo.png", false},
        {wxID_REDO, "graphics.CEditTextDialog.ToolRedo", "Redo", "16x16_Redo.png", false},
        {0, nullptr, nullptr, nullptr, false},
        {ID_BOLD, "graphics.CEditTextDialog.ToolBold", "Bold", "16x16_bold.png", true},
        {ID_ITALIC, "graphics.CEditTextDialog.ToolItalic", "Italic", "16x16_italic.png", true},
        {ID_UNDERLINE, "graphics.CEditTextDialog.ToolUnderline", "Underline", "16x16_underline.png", true},
        {0, nullptr, nullptr, nullptr, false},
        {ID_ALIGN_LEFT, "graphics.CEditTextDialog.ToolAlignLeft", "Align Left", "16x16_align_left.png", true},
        {ID_ALIGN_CENTRE, "graphics.CEditTextDialog.ToolAlignCentre", "Centre", "16x16_align_center.png",
         true},
        {ID_ALIGN_RIGHT, "graphics.CEditTextDialog.ToolAlignRight", "Align Right", "16x16_align_right.png",
         true},
        {0, nullptr, nullptr, nullptr, false},
        {ID_INDENT_LESS, "graphics.CEditTextDialog.ToolIndentLess", "Indent Less", "16x16_indent_less.png",
         false},
        {ID_INDENT_MORE, "graphics.CEditTextDialog.ToolIndentMore", "Indent More", "16x16_indent_more.png",
         false},
        {0, nullptr, nullptr, nullptr, false},
        {ID_FONT, "graphics.CEditTextDialog.ToolFont", "Font", "16x16_font.png", false},
        {ID_COLOUR, nullptr, nullptr, nullptr, false},
        {0, nullptr, nullptr, nullptr, false},
        {ID_SYMBOL, "graphics.CEditTextDialog.ToolInsertSymbol", "Insert symbol", "16x16_Symbol.png", false},
        {ID_URL, "graphics.CEditTextDialog.ToolInsertUrl", "Insert URL", "16x16_url.png", false},
    };
    for (const Tool& tool : kTools) {
        if (tool.id == 0) {
            bar->AddSeparator();
        } else if (tool.id == ID_COLOUR) {
            // This is the only place that sets m_colour, so code that uses it has to cope with a
            // dialog that has no tool bar.
            m_colour = new CColorComboBox(bar, ID_COLOUR, wxDefaultPosition, wxSize(50, -1));
            bar->AddControl(m_colour);
        } else {
            bar->AddTool(tool.id, wxString(), art(tool.bitmap), wxNullBitmap,
                         tool.toggle ? wxITEM_CHECK : wxITEM_NORMAL, text(tool.key, tool.help));
        }
    }
    // Realize has to follow the last tool, because wx lays out and shows added tools only at this
    // call.
    bar->Realize();
}

void CEditTextDialog::bindCommands()
{
    // The same six ids get a command handler and an update handler, so the check marks follow the
    // text rather than the last click. The switches in both handlers treat an id without a case as
    // right alignment, so an id added here needs a case in each of them.
    for (const int id : {ID_BOLD, ID_ITALIC, ID_UNDERLINE, ID_ALIGN_LEFT, ID_ALIGN_CENTRE, ID_ALIGN_RIGHT}) {
        Bind(wxEVT_MENU, &CEditTextDialog::onStyleToggle, this, id);
        Bind(wxEVT_UPDATE_UI, &CEditTextDialog::onStyleUpdate, this, id);
    }
    // Binds a whole range of ids at once. It relies on the order of the ids in the enum: each
    // indent, paragraph spacing and line spacing id must lie between these two, or its menu item
    // would have no handler.
    Bind(wxEVT_MENU, &CEditTextDialog::onParagraph, this, ID_INDENT_MORE, ID_LINE_SPACING_NORMAL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { showFontDialog(); }, ID_FONT);
    Bind(wxEVT_UPDATE_UI, &CEditTextDialog::onFontUpdate, this, ID_FONT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { insertSymbol(); }, ID_SYMBOL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { insertUrl(); }, ID_URL);
    Bind(wxEVT_COMBOBOX, &CEditTextDialog::onColourSelected, this, ID_COLOUR);
    // An address in the text does nothing when clicked.
    Bind(wxEVT_TEXT_URL, [](wxTextUrlEvent&) {});
    // The button's id is ID_OK, but the modal result is wxID_OK, which is the value showModalAt
    // compares with.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { closeModal(wxID_OK); }, ID_OK);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (m_helpHandler) {
                m_helpHandler->showHelpTopic("graphics_edit_text");
            }
        },
        ID_HELP);
    // The key table's entries act as clicks on the buttons of their ids.
    for (const int id : {int(wxID_CANCEL), int(ID_OK), int(ID_HELP)}) {
        Bind(wxEVT_MENU, &CEditTextDialog::onKeyCommand, this, id);
    }
}

void CEditTextDialog::setTitleText(const wxString& title)
{
    SetTitle(title);
}

// Gives the focused child the first chance at a command event, which is how a menu or key command
// such as Copy gets to the text control. If the child does not handle it, the event takes the
// normal route through the dialog's bindings.
bool CEditTextDialog::ProcessEvent(wxEvent& event)
{
    if (event.IsCommandEvent() && event.GetEventType() != wxEVT_CHILD_FOCUS) {
        wxWindow* focus = FindFocus();
        // The focus must lie inside this dialog and must not be the dialog itself. An event that
        // the focused control sent out is not handed back to it, because it has just come from
        // there on its way up the parents. wxEVT_CHILD_FOCUS is left out above since it reports a
        // focus change and is not a command.
        if (focus && focus != this && focus != event.GetEventObject() && IsDescendant(focus) &&
            m_forwarder.forward(event, focus->GetEventHandler(), true)) {
            return true;
        }
    }
    return CModalFrame::ProcessEvent(event);
}

void CEditTextDialog::onKeyCommand(wxCommandEvent& event)
{
    pressButton(event.GetId());
}

void CEditTextDialog::onStyleToggle(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_BOLD:
        m_text->ApplyBoldToSelection();
        break;
    case ID_ITALIC:
        m_text->ApplyItalicToSelection();
        break;
    case ID_UNDERLINE:
        m_text->ApplyUnderlineToSelection();
        break;
    case ID_ALIGN_LEFT:
        m_text->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT);
        break;
    case ID_ALIGN_CENTRE:
        m_text->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE);
        break;
    default:
        m_text->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT);
        break;
    }
}

void CEditTextDialog::onStyleUpdate(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case ID_BOLD:
        event.Check(m_text->IsSelectionBold());
        break;
    case ID_ITALIC:
        event.Check(m_text->IsSelectionItalics());
        break;
    case ID_UNDERLINE:
        event.Check(m_text->IsSelectionUnderlined());
        break;
    case ID_ALIGN_LEFT:
        event.Check(m_text->IsSelectionAligned(wxTEXT_ALIGNMENT_LEFT));
        break;
    case ID_ALIGN_CENTRE:
        event.Check(m_text->IsSelectionAligned(wxTEXT_ALIGNMENT_CENTRE));
        break;
    default:
        event.Check(m_text->IsSelectionAligned(wxTEXT_ALIGNMENT_RIGHT));
        break;
    }
}

// Reads one paragraph attribute at the start of the range, changes it and writes it to the entire
// range. In a selection of paragraphs with different indents, all of them therefore end up with
// the first one's indent plus or minus the step. Without a selection the insertion point serves as
// the range.
void CEditTextDialog::onParagraph(wxCommandEvent& event)
{
    const int id = event.GetId();
    long flag = wxTEXT_ATTR_LINE_SPACING;
    if (id == ID_INDENT_MORE || id == ID_INDENT_LESS) {
        flag = wxTEXT_ATTR_LEFT_INDENT;
    } else if (id == ID_SPACING_MORE || id == ID_SPACING_LESS) {
        flag = wxTEXT_ATTR_PARA_SPACING_AFTER;
    }
    // Read where the change starts: the insertion point after a selection
    // made forwards lies past the paragraph's end, where there is no style.
    wxRichTextRange range(m_text->GetInsertionPoint(), m_text->GetInsertionPoint());
    if (m_text->HasSelection()) {
        range = m_text->GetSelectionRange();
    }
    wxRichTextAttr attr;
    // The flags choose the single attribute that this command is about.
    attr.SetFlags(flag);
    if (!m_text->GetStyle(range.GetStart(), attr)) {
        return;
    }
    switch (id) {
    case ID_INDENT_MORE:
        // Indents are in tenths of a millimetre, so a step of 100 is 1 cm. The second argument
        // sets the sub-indent of the following lines to 0.
        attr.SetLeftIndent(int(attr.GetLeftIndent() + 100), 0);
        break;
    case ID_INDENT_LESS:
        if (attr.GetLeftIndent() <= 0) {
            return;
        }
        // Clamped so that the indent never goes below zero: 250 becomes 150, 50 becomes 0, and at
        // 0 the case above has already returned without touching the text.
        attr.SetLeftIndent(int(std::max<long>(0, attr.GetLeftIndent() - 100)), 0);
        break;
    case ID_SPACING_MORE:
        attr.SetParagraphSpacingAfter(attr.GetParagraphSpacingAfter() + 20);
        break;
    case ID_SPACING_LESS:
        // Unlike the indent, a remainder smaller than one step is kept: 30 becomes 10, and 10
        // stays 10.
        if (attr.GetParagraphSpacingAfter() < 20) {
            return;
        }
        attr.SetParagraphSpacingAfter(attr.GetParagraphSpacingAfter() - 20);
        break;
    case ID_LINE_SPACING_HALF:
        // wx counts line spacing in tenths of a line, so 15 is one and a half lines and 20 below
        // is double.
        attr.SetLineSpacing(15);
        break;
    case ID_LINE_SPACING_DOUBLE:
        attr.SetLineSpacing(20);
        break;
    default:
        attr.SetLineSpacing(0);
        break;
    }
    // GetStyle may have set further flags in attr. Narrowing them again keeps SetStyle from
    // spreading the first paragraph's other attributes over the range.
    attr.SetFlags(flag);
    m_text->SetStyle(range, attr);
}

void CEditTextDialog::onColourSelected(wxCommandEvent&)
{
    // onFontUpdate sets the combo box from the text while m_updatingColour is true. Without this
    // test, a selection event raised by that change would write the colour of the first character
    // over the whole selection.
    if (m_updatingColour || !m_colour) {
        return;
    }
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_TEXT_COLOUR);
    attr.SetTextColour(m_colour->getColour());
    m_text->SetStyleEx(m_text->GetSelectionRange(), attr,
                       wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

// Uses the regular update event of the Font command to keep the colour box in step with the
// selection; the event itself is left unchanged. A selection with several colours shows that of
// its first character, and without a selection the box keeps its last colour.
void CEditTextDialog::onFontUpdate(wxUpdateUIEvent&)
{
    if (!m_colour || !m_text->HasSelection()) {
        return;
    }
    m_updatingColour = true;
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_TEXT_COLOUR);
    if (m_text->GetStyle(m_text->GetSelectionRange().GetStart(), attr) && attr.GetTextColour().IsOk()) {
        m_colour->setColour(attr.GetTextColour());
    }
    m_updatingColour = false;
}

// Works on the selection, or on the whole text when nothing is selected. GetStyle fills the dialog
// from that range before it opens, and ApplyStyle writes the choices back as one undoable change
// limited to character attributes, so paragraph settings stay as they are.
void CEditTextDialog::showFontDialog()
{
    const wxRichTextRange range =
        m_text->HasSelection() ? m_text->GetSelectionRange() : m_text->GetBuffer().GetOwnRange();
    auto* dialog = new wxRichTextFormattingDialog(
        wxRICHTEXT_FORMAT_FONT, this, text("graphics.CEditTextDialog.FontDialog", "Font Settings"));
    const CDestroyOnExit end(dialog);
    dialog->GetStyle(m_text, range);
    if (runModal(dialog) == wxID_OK) {
        dialog->ApplyStyle(m_text, range,
                           wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE |
                               wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    }
}

// Takes the font at the insertion point, offers it in the symbol picker and inserts the chosen
// character there. Cancelling, or confirming without a choice, leaves the text alone.
void CEditTextDialog::insertSymbol()
{
    wxRichTextAttr attr;
    attr.SetFlags(kFontFlags);
    m_text->GetStyle(m_text->GetInsertionPoint(), attr);
    const wxString fontName =
        attr.HasFont() && attr.GetFont().IsOk() ? attr.GetFont().GetFaceName() : wxString();
    auto* picker = new wxSymbolPickerDialog(
        "*", wxString(), fontName, this, wxID_ANY, text("graphics.CEditTextDialog.Symbols", "Symbols"),
        wxDefaultPosition, wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const CDestroyOnExit end(picker);
    if (runModal(picker) != wxID_OK || !picker->HasSelection()) {
        return;
    }
    // Kept before writing, because WriteText moves the insertion point past the new character.
    const long at = m_text->GetInsertionPoint();
    m_text->WriteText(picker->GetSymbol());
    if (!picker->UseNormalFont()) {
        wxRichTextAttr symbolAttr(attr);
        symbolAttr.SetFlags(kFontFlags);
        symbolAttr.SetFontFaceName(picker->GetFontName());
        // The end of a range passed to the control is exclusive, so with at = 7 the range 7 to 8
        // covers just the inserted character. Only the face name differs from the surrounding
        // font; size, weight, italics and underline are carried over from attr.
        m_text->SetStyle(wxRichTextRange(at, at + 1), symbolAttr);
    }
}

void CEditTextDialog::insertUrl()
{
    const wxString url =
        getTextFromUser(this, text("graphics.CEditTextDialog.Url", "URL:"),
                        text("graphics.CEditTextDialog.InsertUrl", "Insert URL"), wxString());
    // An empty address inserts nothing, so no link without visible text can arise.
    if (url.empty()) {
        return;
    }
    wxRichTextAttr style;
    style.SetTextColour(*wxBLUE);
    style.SetFontUnderlined(true);
    // The begin and end calls nest and must stay paired in reverse order. A missing EndStyle would
    // leave the blue underlined style in force for text written afterwards. The address serves
    // both as the link's target and as its visible text.
    m_text->BeginStyle(style);
    m_text->BeginURL(url, wxString());
    m_text->WriteText(url);
    m_text->EndURL();
    m_text->EndStyle();
}

// Ignores the number it is given. The empty rectangle makes showModalAt centre the dialog on its
// parent.
bool CEditTextDialog::showModalFor(std::int32_t, wxRichTextBuffer* buffer)
{
    return showModalAt(buffer, wxRect(), nullptr);
}

// Edits buffer in place of the control at screenRect, or centred if the rectangle has no width.
// Returns true only if the user confirmed and the text was copied back; a null buffer, a cancel or
// a failed copy gives false.
bool CEditTextDialog::showModalAt(wxRichTextBuffer* buffer, const wxRect& screenRect, wxEvent* initialEvent)
{
    if (!buffer) {
        return false;
    }
    if (screenRect.width == 0) {
        CentreOnParent(wxBOTH);
    } else {
        wxRect area = screenRect;
        // A small source area still gets a usable editor: 200 by 30 becomes 450 by 50, while the
        // top left corner stays the same.
        area.width = std::max(area.width, 450);
        area.height = std::max(area.height, 50);
        // The control's place in the frame, from the positions the frame
        // knows before it is shown (no screen coordinates yet): through its
        // parents to the client area, then the decorations, the menu bar
        // and the tool bar above it.
        wxPoint offset;
        for (wxWindow* window = m_text; window && window != this; window = window->GetParent()) {
            offset += window->GetPosition();
        }
        const wxSize extra = GetSize() - GetClientSize();
        // Half the extra width is one side border, and taking the same amount off the extra height
        // for the bottom border leaves what lies above the client area. With extra = (16, 89) this
        // adds (8, 81).
        offset += wxPoint(extra.x / 2, extra.y - extra.x / 2);
        // Moves the frame so that the text, not the frame's corner, comes to lie near the area.
        // For an area at (300, 200) and an offset of (13, 86) the frame goes to (283, 110).
        Move(area.GetTopLeft() - offset - wxPoint(4, 4));
        // Everything around the text keeps its size and only the text takes the new one: a 600 by
        // 400 frame with a 570 by 300 text and a 450 by 50 area becomes 480 by 150. This needs the
        // layout that createControls has already done.
        SetSize(GetSize() - m_text->GetSize() + area.GetSize());
    }
    m_text->setBuffer(*buffer);
    const wxRichTextRange range = m_text->GetBuffer().GetOwnRange();
    // Both ends of the buffer's own range are inclusive, so 0 to 5 counts 6 positions, and a range
    // that ends before it starts gives 0 and is skipped.
    if (range.GetEnd() - range.GetStart() + 1 > 0) {
        m_text->SelectAll();
        m_text->MoveEnd(0);
    }
    // The caret before the first character (wx counts it as position -1).
    m_text->MoveCaret(-1, true);
    // Passes on the event given by the caller once the text is loaded and the caret stands at its
    // start, so the control handles it in that state.
    if (initialEvent) {
        CEventForwarder forwarder;
        forwarder.forward(*initialEvent, m_text->GetEventHandler(), true);
    }
    m_text->SetFocus();
    // Brings the check marks and the colour box in line with the loaded text before the dialog
    // appears.
    UpdateWindowUI(wxUPDATE_UI_NONE);
    // Each key sends a menu command with the given id. Cancel, OK and Help go to onKeyCommand,
    // which presses the matching button; select all is left to the focused control.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL}, {wxACCEL_CTRL, WXK_RETURN, ID_OK},
        {wxACCEL_CTRL, int('A'), wxID_SELECTALL},  {wxACCEL_ALT, int('S'), ID_OK},
        {wxACCEL_NORMAL, WXK_F1, ID_HELP},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
    Layout();
    if (runModal(this) != wxID_OK) {
        return false;
    }
    const bool copied = m_text->copyBuffer(*buffer);
    // The contents were replaced from outside, so the buffer's old layout no longer fits and is
    // marked to be computed again in full.
    buffer->Invalidate(wxRICHTEXT_ALL);
    return copied;
}

} // namespace graphics::components
