// The editor's menus in the real main window: the menu bar's Edit, Insert,
// Element and View menus filled by the editor, the Undo label, and the
// clipboard keys typed into the focused editor through XTest, a background
// loaded and undone.

#include "DialogTestEnvironment.h"
#include "OnePictureFrame.h"
#include "halv/BrindeckFrame.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

using graphics::components::CEditor;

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
        EXPECT_TRUE(item->GetItemLabel().EndsWith(wxString("\t") + e.label))
            << e.id << " " << item->GetItemLabel();
        EXPECT_TRUE(item->GetBitmap().IsOk()) << e.id;
    }

    ASSERT_TRUE(projecttest::addTitle(frame, "Velmora title"));
    graphics::CGraphicDocument* document = editor->getDocument().get();
    ASSERT_TRUE(document);
    ASSERT_TRUE(editor->addText(-1, -1, true, "note"));
    edit->UpdateUI(frame);
    EXPECT_EQ(edit->FindItem(CEditor::kIdUndo)->GetItemLabel(), "Undo: Add Text\tCtrl+Z");

    // The keys into the focused editor.
    const int count = document->getElementCount();
    const graphics::CDoublePoint centre = editor->getSelectedElement(0)->getCenter();
    frame->Raise();
    editor->SetFocus();
    testsupport::letToolkitWork(6);
    wxUIActionSimulator input;
    auto type = [&](int key, int modifiers) {
        input.Char(key, modifiers);
        testsupport::letToolkitWork(8);
    };
    type('c', wxMOD_CONTROL);
    EXPECT_TRUE(graphics::CClipboard::getInstance()->hasGraphicDocument());
    type('d', wxMOD_CONTROL);
    ASSERT_EQ(document->getElementCount(), count + 1);
    EXPECT_EQ(editor->getSelectedElement(0)->getCenter(),
              graphics::CDoublePoint(centre.x + 10, centre.y + 10));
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
    struct Runner : graphics::components::IDialogRunner {
        wxString answer;
        std::optional<wxString> chooseFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                                           long) override
        {
            return answer;
        }
    } runner;
    runner.answer = path;
    graphics::components::IDialogRunner* previous = graphics::components::setDialogRunner(&runner);
    const int before = document->getElementCount();
    wxCommandEvent load(wxEVT_MENU, CEditor::kIdLoadBackground);
    frame->GetEventHandler()->ProcessEvent(load);
    graphics::components::setDialogRunner(previous);
    ASSERT_EQ(document->getElementCount(), before + 1);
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
