// The editor's menus in the real main window: the menu bar's Edit, Insert,
// Element and View menus filled by the editor, the Undo label, and the
// clipboard keys typed into the focused editor through XTest, a background
// loaded and undone; the context menu opened by a right click.

#include "DialogTestEnvironment.h"
#include "OnePictureFrame.h"
#include "halv/BrindeckFrame.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <X11/keysym.h>

using graphics::components::CEditor;

// The stages build on each other: the note that addText leaves selected is copied, duplicated,
// deleted, restored and pasted, and the background is then loaded over the result. Element counts
// are therefore compared with a count taken shortly before, not with fixed numbers.
TEST(MainFrameEditorMenus, MenusLabelsAndClipboardKeys)
{
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    wxMenu* edit = bar->GetMenu(bar->FindMenu("Edit"));
    wxMenu* insert = bar->GetMenu(bar->FindMenu("Insert"));
    wxMenu* element = bar->GetMenu(bar->FindMenu("Element"));
    wxMenu* view = bar->GetMenu(bar->FindMenu("View"));
    ASSERT_TRUE(edit && insert && element && view);
    // One row per command: the menu that must hold it, its id, and the shortcut expected at the
    // end of its label.
    const struct {
        wxMenu* menu;
        int id;
        const char* label;
    } expected[] = {
        {edit, CEditor::kIdUndo, "Ctrl+Z"},          {edit, CEditor::kIdCut, "Ctrl+X"},
        {edit, CEditor::kIdPaste, "Ctrl+V"},         {edit, CEditor::kIdDuplicate, "Ctrl+D"},
        {edit, CEditor::kIdDelete, "Delete"},        {edit, CEditor::kIdSelectAll, "Ctrl+A"},
        {insert, CEditor::kIdAddText, "Ctrl+T"},     {element, CEditor::kIdToFront, "Ctrl+F"},
        {element, CEditor::kIdRotateLeft, "Ctrl+L"}, {view, CEditor::kIdZoomSelection, "F5"},
    };
    for (const auto& e : expected) {
        wxMenuItem* item = e.menu->FindItem(e.id);
        ASSERT_TRUE(item) << e.id;
        // wx separates an entry's text from its shortcut with a tab. Comparing from the tab on
        // leaves the text free, which the Undo entry needs because its text names the last
        // operation.
        EXPECT_TRUE(item->GetItemLabel().EndsWith(wxString("\t") + e.label))
            << e.id << " " << item->GetItemLabel();
        EXPECT_TRUE(item->GetBitmap().IsOk()) << e.id;
    }

    ASSERT_TRUE(projecttest::addTitle(frame, "Velmora title"));
    graphics::CGraphicDocument* document = editor->getDocument().get();
    ASSERT_TRUE(document);
    ASSERT_TRUE(editor->addText(-1, -1, true, "note"));
    // The menu is never opened here, so its update handlers are run by hand; without this the Undo
    // label could still be the one from before the note was added.
    edit->UpdateUI(frame);
    EXPECT_EQ(edit->FindItem(CEditor::kIdUndo)->GetItemLabel(), "Undo: Add Text\tCtrl+Z");

    // The keys into the focused editor.
    const int count = document->getElementCount();
    // Read before any key is typed, because after Ctrl+D the selected element is the copy.
    const graphics::CDoublePoint centre = editor->getSelectedElement(0)->getCenter();
    // Simulated keys go to whichever window has the keyboard focus, so the frame is raised and the
    // editor focused first.
    frame->Raise();
    editor->SetFocus();
    testsupport::letToolkitWork(6);
    wxUIActionSimulator input;
    // The key travels through the display and arrives as an event, so the event loop has to run
    // before its effect can be checked.
    auto type = [&](int key, int modifiers) {
        input.Char(key, modifiers);
        testsupport::letToolkitWork(8);
    };
    type('c', wxMOD_CONTROL);
    EXPECT_TRUE(graphics::CClipboard::getInstance()->hasGraphicDocument());
    type('d', wxMOD_CONTROL);
    ASSERT_EQ(document->getElementCount(), count + 1);
    // The copy is the new selection and lies 10 units right of and below its source: a note
    // centred at (100, 50) gives a copy at (110, 60).
    EXPECT_EQ(editor->getSelectedElement(0)->getCenter(),
              graphics::CDoublePoint(centre.x + 10, centre.y + 10));
    // Removes the selected copy. From here the count runs from count + 1 to count, back to count +
    // 1 with the undo, and to count + 2 with the paste.
    type(WXK_DELETE, wxMOD_NONE);
    EXPECT_EQ(document->getElementCount(), count);
    type('z', wxMOD_CONTROL);
    EXPECT_EQ(document->getElementCount(), count + 1);
    type('v', wxMOD_CONTROL);
    EXPECT_EQ(document->getElementCount(), count + 2);
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "mainframe_editor_menus.png");

    // A picture through "&Load Background" covers the page behind the
    // elements; one Ctrl+Z takes it away.
    testsupport::TempDir folder;
    wxImage picture(400, 100);
    picture.SetRGB(wxRect(0, 0, 400, 100), 240, 160, 20);
    const wxString path = wxString::FromUTF8(folder.file("background.png"));
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    // Answers the file chooser with a fixed path, so no dialog waits for a user.
    struct Runner : graphics::components::IDialogRunner {
        wxString answer;
        std::optional<wxString> chooseFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                                           long) override
        {
            return answer;
        }
    } runner;
    runner.answer = path;
    // The runner is a local object, so the previous one goes back before the next ASSERT, which
    // could leave the test and keep a dangling pointer installed.
    graphics::components::IDialogRunner* previous = graphics::components::setDialogRunner(&runner);
    const int before = document->getElementCount();
    wxCommandEvent load(wxEVT_MENU, CEditor::kIdLoadBackground);
    // ProcessEvent returns only after the handler has run, so the runner is still installed when
    // the file is asked for.
    frame->GetEventHandler()->ProcessEvent(load);
    graphics::components::setDialogRunner(previous);
    ASSERT_EQ(document->getElementCount(), before + 1);
    // The background is inserted at index 0, ahead of the elements already there, not appended
    // like a new element.
    orvo::P<graphics::CGraphicElement> background = document->getElement(0);
    EXPECT_TRUE(background->hasTag("background"));
    EXPECT_GE(background->getSize().width, document->getContentBox().width * 0.99);
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "mainframe_editor_background.png");
    editor->SetFocus();
    testsupport::letToolkitWork(4);
    type('z', wxMOD_CONTROL);
    EXPECT_EQ(document->getElementCount(), before);
    EXPECT_FALSE(document->hasElementWithTag("background"));
}

// A right click on the top title opens the context menu; "&Send to back"
// chosen with the keyboard puts its subtitle row behind the other.
TEST(MainFrameEditorMenus, ContextMenuByRightClickSendsTheTitleToBack)
{
    ASSERT_TRUE(testsupport::xtestAvailable());
    testsupport::TempDir pictures;
    halv::CBrindeckFrame* frame = projecttest::showFrameWithOnePicture(pictures);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CEditor* editor = frame->getEditorPanel()->getEditor();
    const orvo::P<halv::CTrackListBoxSubtitleItem> below = projecttest::addTitle(frame, "Below");
    ASSERT_TRUE(below);
    editorpaneltest::clickScreenButton(frame->getEditorPanel(),
                                       halv::CSlideshowVideoEditorPanelEditor::kIdNewText);
    halv::CTrackListBoxSubtitleRow* row = frame->getTrackList()->getSubtitleRow();
    ASSERT_EQ(row->getItemCount(), 2);
    // The new title is whichever item is not "Below", so the test does not depend on where the row
    // inserts new subtitles.
    const orvo::P<halv::CTrackListBoxSubtitleItem> top =
        row->getSubtitleAt(0).get() == below.get() ? row->getSubtitleAt(1) : row->getSubtitleAt(0);
    graphics::CGraphicElement* element = top->peekDocument()->getElement(0).get();
    // Starts with nothing selected, so the selection checked at the end must come from the right
    // click.
    editor->clearSelection(true);
    frame->Raise();
    testsupport::letToolkitWork(6);

    // Holding a reference keeps this item's address from being reused, so the pointer comparison
    // below really shows a change of order.
    const orvo::P<halv::CTrackListBoxSubtitleItem> first = row->getSubtitleAt(0);
    int downs = 0;
    bool opened = false, enabled = false;
    wxString screenshot;
    // Only the first menu containing "to back" is handled; later open events, such as those of
    // submenus, must not count or send keys again.
    editor->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        event.Skip();
        wxMenu* menu = event.GetMenu();
        if (opened || !menu || !menu->FindItem(CEditor::kIdToBack))
            return;
        opened = true;
        // GTK's Down key walks the enabled entries, separators skipped.
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator() || !item->IsEnabled())
                continue;
            // Counts the Down presses needed, the target included: an enabled entry, a separator,
            // a disabled entry and then the target give 2. If the target is disabled it is skipped
            // above and enabled stays false.
            ++downs;
            if (item->GetId() == CEditor::kIdToBack) {
                enabled = true;
                break;
            }
        }
        // The open event comes before the menu can take keys, so the typing is deferred to the
        // menu's own event loop. The picture is taken first, since Return closes the menu.
        editor->CallAfter([&] {
            testsupport::letToolkitWork(8);
            screenshot = wxString::FromUTF8(testsupport::grabScreen("mainframe_context_menu.png"));
            for (int i = 0; i < downs; ++i)
                testsupport::pressKeysym(XK_Down);
            testsupport::pressKeysym(XK_Return);
        });
    });
    // The box's centre goes from document to editor to screen coordinates, as the click needs a
    // point on the display.
    const graphics::CDoubleRect box = element->getBoundingRect();
    const graphics::CDoublePoint centre = graphics::CTransformMatrix::transformPoint(
        editor->getTransform(), graphics::CDoublePoint(box.x + box.width / 2, box.y + box.height / 2));
    const wxPoint at = editor->ClientToScreen(wxPoint(int(centre.x), int(centre.y)));
    // Button 3 is the right button in X11.
    testsupport::clickAt(at.x, at.y, 3);
    // The reordering happens while events are processed, so it is polled for, not checked once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return row->getSubtitleAt(0).get() != first.get(); }));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(enabled);
    // More than one press means the target is not the first enabled entry, so the walk through the
    // menu was needed.
    EXPECT_GT(downs, 1);
    EXPECT_FALSE(screenshot.empty());
    ASSERT_EQ(row->getItemCount(), 2);
    EXPECT_EQ(editor->getSelectionCount(), 1);
    EXPECT_TRUE(editor->isSelected(element));
    // The bound handler refers to this test's locals. Destroy defers the deletion, so the event
    // loop runs once more while they still exist.
    frame->Destroy();
    testsupport::letToolkitWork(5);
}
