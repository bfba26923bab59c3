// The text editor: its menus, tool bar and buttons, the format commands and
// their check marks, the colour combo, symbols and addresses, the placement
// over a cell, and a real run typed into through XTest (screenshot
// dialog_text_editor.png).

#include "DialogTestSupport.h"

#include "graphics/SkinManager.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/RichTextCtrl.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/toolbar.h>

#include <memory>

namespace {

using namespace dialogtests;

struct TextEditor : testing::Test {
    void SetUp() override
    {
        // The resources and the art folder must be in place before a dialog is built, since menus
        // and tool bar take their bitmaps while they are created.
        loadResources();
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
    }
    // With menus or tools switched off, the matching bar is not created and its getter gives null.
    // The tests that do so must not reach for it.
    CEditTextDialog* make(bool menus = true, bool tools = true, IHelpHandler* help = nullptr)
    {
        dialog = new CEditTextDialog(help, parent.frame, wxDEFAULT_FRAME_STYLE, menus, tools);
        end = std::make_unique<CDestroyOnExit>(dialog);
        return dialog;
    }
    // The text in the control, all of it selected.
    void edit(const wxString& content)
    {
        // The text is built in a buffer of its own and then handed to the control as a whole,
        // replacing what was there. The selection matters: the format commands in these tests act
        // on the selected text.
        wxRichTextBuffer buffer;
        buffer.InsertTextWithUndo(0, content, nullptr);
        dialog->getTextControl()->setBuffer(buffer);
        dialog->getTextControl()->SelectAll();
    }
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        dialog->ProcessWindowEvent(event);
    }
    bool checked(int id)
    {
        // Asks the dialog's update handler for the state instead of reading a menu item, so it
        // also works without a menu bar. An id whose handler sets no check gives false. Handlers
        // may do more than answer: the one for ID_FONT also brings the colour combo up to date.
        wxUpdateUIEvent event(id);
        dialog->ProcessWindowEvent(event);
        return event.GetChecked();
    }
    // Indents, spacing and line spacing belong to the paragraph, so reading them at position 0 is
    // enough for texts of one paragraph.
    wxRichTextAttr paragraphStyle()
    {
        wxRichTextAttr attr;
        dialog->getTextControl()->GetStyle(0, attr);
        return attr;
    }

    Parent parent;
    ScriptRunner runner;
    CEditTextDialog* dialog = nullptr;
    // The last member is destroyed first, so the dialog's guard goes before the runner and the
    // parent frame.
    std::unique_ptr<CDestroyOnExit> end;
};

TEST_F(TextEditor, MenusToolsAndButtonsAsTheTablesSay)
{
    make();
    EXPECT_EQ(dialog->GetTitle(), "Text Editor");
    EXPECT_EQ(dialog->GetSize(), wxSize(600, 400));
    wxMenuBar* bar = dialog->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(1), "F&ormat");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Insert");
    const struct {
        int id;
        const char* label;
        bool bitmap;
        wxItemKind kind;
    } items[] = {
        {wxID_UNDO, "&Undo\tCtrl+Z", true, wxITEM_NORMAL},
        {wxID_PASTE, "&Paste\tCtrl+V", true, wxITEM_NORMAL},
        {wxID_SELECTALL, "Select A&ll", false, wxITEM_NORMAL},
        {CEditTextDialog::ID_ITALIC, "&Italic\tCtrl+I", false, wxITEM_CHECK},
        {CEditTextDialog::ID_ALIGN_CENTRE, "&Center", false, wxITEM_CHECK},
        {CEditTextDialog::ID_INDENT_LESS, "Indent &Less", true, wxITEM_NORMAL},
        {CEditTextDialog::ID_FONT, "&Font...", true, wxITEM_NORMAL},
        // Ctrl+I stays Italic's alone.
        {CEditTextDialog::ID_SYMBOL, "&Symbol...", true, wxITEM_NORMAL},
        {CEditTextDialog::ID_URL, "&URL...", true, wxITEM_NORMAL},
    };
    for (const auto& item : items) {
        wxMenuItem* found = bar->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.label;
        EXPECT_EQ(found->GetItemLabel(), item.label);
        EXPECT_EQ(found->GetBitmap().IsOk(), item.bitmap) << item.label;
        EXPECT_EQ(found->GetKind(), item.kind) << item.label;
    }
    // The key is only mentioned in the help text and is missing from the label, so the menu does
    // not claim Ctrl+A. That the key works in the control is checked in the typed run at the end.
    EXPECT_EQ(bar->FindItem(wxID_SELECTALL)->GetHelp(), "Ctrl+A");
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 19u) << "with its five separators";

    wxToolBar* tools = dialog->GetToolBar();
    ASSERT_NE(tools, nullptr);
    // The count includes separators: 6 of the 23, which leaves 17 real tools. The positions used
    // below count them too, so adding a separator shifts every later index.
    EXPECT_EQ(tools->GetToolsCount(), 23u);
    int separators = 0;
    for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
        separators += tools->GetToolByPos(int(i))->IsSeparator();
    }
    EXPECT_EQ(separators, 6);
    EXPECT_EQ(tools->GetToolByPos(0)->GetId(), wxID_CUT);
    EXPECT_EQ(tools->GetToolByPos(18)->GetId(), CEditTextDialog::ID_FONT);
    EXPECT_EQ(tools->GetToolByPos(19)->GetId(), CEditTextDialog::ID_COLOUR);
    EXPECT_TRUE(tools->GetToolByPos(7)->CanBeToggled()) << "Bold";
    EXPECT_FALSE(tools->GetToolByPos(0)->CanBeToggled());
    EXPECT_EQ(tools->GetToolShortHelp(CEditTextDialog::ID_SYMBOL), "Insert symbol");
    EXPECT_TRUE(tools->GetToolByPos(22)->GetNormalBitmap().IsOk());
    ASSERT_NE(dialog->getColourCombo(), nullptr);
    EXPECT_EQ(dialog->getColourCombo()->GetSize().x, 50);

    CRichTextCtrl* text = dialog->getTextControl();
    EXPECT_EQ(text->GetId(), CEditTextDialog::ID_TEXT);
    EXPECT_EQ(text->GetFont().GetPointSize(), 12);
    // Without this flag Enter and Tab could be taken for dialog navigation and never reach the
    // text.
    EXPECT_TRUE(text->HasFlag(wxWANTS_CHARS));
    // Compares pointers: the control uses the skin manager's own sheet, not a copy of it.
    EXPECT_EQ(text->GetBuffer().GetStyleSheet(), CSkinManager::getInstance()->getDefaultStyleSheet());
    EXPECT_NE(dialog->FindWindow(CEditTextDialog::ID_OK), nullptr);
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL))->GetLabel(), "&Cancel");
    EXPECT_EQ(dialog->FindWindow(CEditTextDialog::ID_HELP), nullptr) << "no help handler, no Help";
}

TEST_F(TextEditor, HelpOnlyWithAHandlerAndNoComboWithoutATooBar)
{
    orvo::P<RecordingHelp> help(new RecordingHelp, orvo::takeOver);
    make(false, false, help.get());
    EXPECT_EQ(dialog->GetMenuBar(), nullptr);
    EXPECT_EQ(dialog->GetToolBar(), nullptr);
    EXPECT_EQ(dialog->getColourCombo(), nullptr);
    edit("text");
    // The handler behind this update normally sets the colour combo, which does not exist without
    // a tool bar. The call must get through without one.
    EXPECT_FALSE(checked(CEditTextDialog::ID_FONT)) << "the Font update touches no combo";
    ASSERT_NE(dialog->FindWindow(CEditTextDialog::ID_HELP), nullptr);
    command(CEditTextDialog::ID_HELP); // what F1 sends
    EXPECT_EQ(help->topics, (std::vector<wxString>{"graphics_edit_text"}));
}

TEST_F(TextEditor, StylesAndTheirChecksFollowTheSelection)
{
    make();
    edit("Some text");
    EXPECT_FALSE(checked(CEditTextDialog::ID_BOLD));
    command(CEditTextDialog::ID_BOLD);
    command(CEditTextDialog::ID_UNDERLINE);
    EXPECT_TRUE(checked(CEditTextDialog::ID_BOLD));
    EXPECT_TRUE(checked(CEditTextDialog::ID_UNDERLINE));
    EXPECT_FALSE(checked(CEditTextDialog::ID_ITALIC));
    // Each alignment is set in turn and all three are asked, so exactly one may be checked at a
    // time. Right comes last, and the undo below relies on that.
    const int alignments[] = {CEditTextDialog::ID_ALIGN_LEFT, CEditTextDialog::ID_ALIGN_CENTRE,
                              CEditTextDialog::ID_ALIGN_RIGHT};
    for (int id : alignments) {
        command(id);
        for (int other : alignments) {
            EXPECT_EQ(checked(other), other == id) << id << " " << other;
        }
    }
    // The standard edit commands come from the rich-text control.
    dialog->getTextControl()->SetFocus();
    testsupport::letToolkitWork(3);
    // The edit commands are answered by the control that has the focus. Where the window system
    // does not grant it, this part is left out and the test does not fail for it.
    if (wxWindow::FindFocus() == dialog->getTextControl()) {
        wxUpdateUIEvent undo(wxID_UNDO);
        dialog->ProcessWindowEvent(undo);
        EXPECT_TRUE(undo.GetEnabled());
        command(wxID_UNDO);
        EXPECT_FALSE(checked(CEditTextDialog::ID_ALIGN_RIGHT)) << "the last alignment undone";
    }
}

TEST_F(TextEditor, ParagraphCommandsStepAndStopAtTheirLimits)
{
    make();
    edit("Paragraph");
    wxRichTextAttr indent;
    // Indents are in tenths of a millimetre and one step is 100. From 50, a step back stops at 0
    // and does not become -50, and a second one changes nothing. Two steps forward then give 200.
    indent.SetLeftIndent(50, 0);
    dialog->getTextControl()->SetStyle(wxRichTextRange(0, 9), indent);
    command(CEditTextDialog::ID_INDENT_LESS);
    EXPECT_EQ(paragraphStyle().GetLeftIndent(), 0);
    command(CEditTextDialog::ID_INDENT_LESS);
    EXPECT_EQ(paragraphStyle().GetLeftIndent(), 0);
    command(CEditTextDialog::ID_INDENT_MORE);
    command(CEditTextDialog::ID_INDENT_MORE);
    EXPECT_EQ(paragraphStyle().GetLeftIndent(), 200);
    EXPECT_EQ(paragraphStyle().GetLeftSubIndent(), 0);

    wxRichTextAttr spacing;
    // The step here is 20, and a value below that is left as it is, not cut to 0: 10 stays 10. One
    // step up makes 30, and one step down returns to 10.
    spacing.SetParagraphSpacingAfter(10);
    dialog->getTextControl()->SetStyle(wxRichTextRange(0, 9), spacing);
    command(CEditTextDialog::ID_SPACING_LESS);
    EXPECT_EQ(paragraphStyle().GetParagraphSpacingAfter(), 10) << "below 20: nothing";
    command(CEditTextDialog::ID_SPACING_MORE);
    EXPECT_EQ(paragraphStyle().GetParagraphSpacingAfter(), 30);
    command(CEditTextDialog::ID_SPACING_LESS);
    EXPECT_EQ(paragraphStyle().GetParagraphSpacingAfter(), 10);

    // Line spacing counts in tenths of a line: 15 is one and a half, 20 is double. Normal is
    // stored as 0. It comes last, so it also has to replace an earlier value.
    const std::pair<int, int> lines[] = {{CEditTextDialog::ID_LINE_SPACING_HALF, 15},
                                         {CEditTextDialog::ID_LINE_SPACING_DOUBLE, 20},
                                         {CEditTextDialog::ID_LINE_SPACING_NORMAL, 0}};
    for (const auto& [id, value] : lines) {
        command(id);
        EXPECT_EQ(paragraphStyle().GetLineSpacing(), value);
    }
}

TEST_F(TextEditor, TheColourComboFollowsAndSetsTheTextColour)
{
    make();
    edit("red text");
    wxRichTextAttr red;
    red.SetTextColour(wxColour(255, 0, 0));
    dialog->getTextControl()->SetStyle(wxRichTextRange(0, 8), red);
    dialog->getTextControl()->SelectAll();
    // Called for its effect, not its answer: the update makes the combo show the colour of the
    // selection, here entry 5 for red. Following the selection must leave the text itself alone.
    checked(CEditTextDialog::ID_FONT);
    EXPECT_EQ(dialog->getColourCombo()->GetSelection(), 5);
    EXPECT_EQ(dialog->getTextControl()->GetValue(), "red text");

    // Only "red" is selected, so position 1 lies inside the change and position 5 outside it.
    dialog->getTextControl()->SetSelection(0, 3);
    dialog->getColourCombo()->SetSelection(13);
    // Choosing an entry from code sends no event, so the one a user's choice would cause is sent
    // by hand, after the entry is set because the handler reads it from the combo.
    wxCommandEvent selected(wxEVT_COMBOBOX, CEditTextDialog::ID_COLOUR);
    selected.SetEventObject(dialog->getColourCombo());
    dialog->getColourCombo()->GetEventHandler()->ProcessEvent(selected);
    wxRichTextAttr attr;
    dialog->getTextControl()->GetStyle(1, attr);
    EXPECT_EQ(attr.GetTextColour(), wxColour(0, 0, 255));
    dialog->getTextControl()->GetStyle(5, attr);
    EXPECT_EQ(attr.GetTextColour(), wxColour(255, 0, 0));
}

TEST_F(TextEditor, SymbolsAndAddressesAreInserted)
{
    make();
    edit("ab");
    // Puts the caret between the two letters and drops the selection made by edit(), so the symbol
    // is added and does not replace the text.
    dialog->getTextControl()->SetInsertionPoint(1);
    // Stands in for the picker's modal run: it fills in the choice and answers OK. Naming a font
    // means the symbol needs that font, which must then apply to position 1 alone and not to the
    // "b" after it.
    runner.modal = [](wxTopLevelWindow* window) {
        auto* picker = dynamic_cast<wxSymbolPickerDialog*>(window);
        EXPECT_NE(picker, nullptr);
        EXPECT_EQ(picker->GetTitle(), "Symbols");
        picker->SetSymbol(wxString(wxUniChar(0x3A9)));
        picker->SetFontName("DejaVu Serif"); // the normal-font switch off
        return int(wxID_OK);
    };
    command(CEditTextDialog::ID_SYMBOL);
    CRichTextCtrl* text = dialog->getTextControl();
    EXPECT_EQ(text->GetValue(), wxString("a") + wxUniChar(0x3A9) + "b");
    wxRichTextAttr attr;
    text->GetStyle(1, attr);
    EXPECT_EQ(attr.GetFontFaceName(), "DejaVu Serif");
    text->GetStyle(2, attr);
    EXPECT_NE(attr.GetFontFaceName(), "DejaVu Serif") << "only the symbol";

    // A runner that answers the prompt for an address with a fixed text. It always returns a
    // value, so the empty string counts as an answer given and not as a cancelled prompt.
    struct Answer : ScriptRunner {
        std::optional<wxString> getTextFromUser(wxWindow*, const wxString&, const wxString&,
                                                const wxString&) override
        {
            return answer;
        }
        wxString answer;
    } address;
    command(CEditTextDialog::ID_URL);
    EXPECT_EQ(text->GetValue().length(), 3u) << "an empty answer inserts nothing";
    address.answer = "http://example.org";
    text->SetInsertionPointEnd();
    command(CEditTextDialog::ID_URL);
    EXPECT_TRUE(text->GetValue().EndsWith("http://example.org"));
    // Three positions before the end is well inside the address just appended, so the style read
    // belongs to it and not to the text before.
    text->GetStyle(text->GetLastPosition() - 3, attr);
    EXPECT_EQ(attr.GetTextColour(), *wxBLUE);
    EXPECT_TRUE(attr.GetFontUnderlined());
    EXPECT_EQ(attr.GetURL(), "http://example.org");
}

TEST_F(TextEditor, OverACellTheEditingAreaIsAtLeast450By50)
{
    make(false, true);
    wxRichTextBuffer buffer;
    buffer.InsertTextWithUndo(0, "cell", nullptr);
    wxRect area;
    // The screen position is only meaningful while the dialog is shown, so it is taken in the run
    // and compared afterwards.
    WhenShown script(dialog, [&] {
        area = dialog->getTextControl()->GetScreenRect();
        dialog->closeModal(wxID_CANCEL);
    });
    EXPECT_FALSE(dialog->showModalAt(&buffer, wxRect(300, 200, 100, 20), nullptr));
    EXPECT_TRUE(script.ran());
    // The cell is at (300, 200) and measures 100 by 20. The area starts 4 pixels to the left and
    // above, and both sides are raised to their minimum, 100 to 450 and 20 to 50.
    EXPECT_EQ(area, wxRect(296, 196, 450, 50));
    EXPECT_EQ(buffer.GetText(), "cell") << "Cancel changes nothing";
}

TEST_F(TextEditor, TypedIntoSelectedWithCtrlAAndConfirmed)
{
    make();
    dialog->setTitleText("Subtitle");
    EXPECT_EQ(dialog->GetTitle(), "Subtitle");
    std::unique_ptr<wxRichTextBuffer> buffer = CSkinManager::getInstance()->newDefaultRichTextBuffer(nullptr);
    buffer->InsertTextWithUndo(0, "Hello", nullptr);
    long selected = 0;
    WhenShown script(dialog, [&] {
        CRichTextCtrl* text = dialog->getTextControl();
        // The run was started with position 0, so the typed text lands in front of "Hello" and the
        // result reads " worldHello".
        EXPECT_EQ(text->GetInsertionPoint(), 0);
        typeInto(text, " world");
        wxUIActionSimulator input;
        input.Char('a', wxMOD_CONTROL);
        testsupport::letToolkitWork(5);
        // Gives the length only if the selection equals the whole text, otherwise -1. The expected
        // 11 is 6 typed characters plus the 5 of "Hello".
        selected = text->GetStringSelection() == text->GetValue() ? long(text->GetValue().length()) : -1;
        input.Char('b', wxMOD_CONTROL);
        testsupport::letToolkitWork(5);
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "dialog_text_editor.png");
        testsupport::saveScreenshot(dialog->GetToolBar(), testsupport::testOutputFolder(),
                                    "dialog_text_editor_tools.png");
        // A real click ends the run, so the result passes through the button's own handler. Ctrl+B
        // has been processed by then, and its weight must arrive in the caller's buffer with the
        // text.
        clickOn(dialog->FindWindow(CEditTextDialog::ID_OK));
    });
    EXPECT_TRUE(dialog->showModalFor(0, buffer.get()));
    EXPECT_TRUE(script.ran());
    EXPECT_EQ(buffer->GetText(), " worldHello");
    EXPECT_EQ(selected, 11) << "Ctrl+A selects all";
    wxRichTextAttr attr;
    buffer->GetStyle(3, attr);
    EXPECT_EQ(attr.GetFontWeight(), wxFONTWEIGHT_BOLD) << "Ctrl+B on the selection";
}

} // namespace
