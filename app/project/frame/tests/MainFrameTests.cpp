// The main frame as the start routine makes it, in a real window under Xvfb.

#include "DialogTestEnvironment.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/SlideshowTrackListBox.h"

#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxPictureItem.h"

#include "graphics/GraphicContainer.h"
#include "graphics/components/Editor.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "testsupport/XTestInput.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <cmath>
#include <vector>

namespace {

using graphics::components::CEditor;
using halv::CBrindeckFrame;

// Builds the main frame in a real toolkit window and checks its window tree, menus, tool bar,
// zoom, status fields, keyboard routing and stored layout. The fixture makes a new frame for each
// of its tests and destroys it afterwards, running the toolkit's event loop after both steps so
// that layout and deferred deletion are done before anything is checked. Tests then act on the
// frame through typed keys, pointer clicks or command events handed straight to it, and read the
// result back from the track list, the editor or the status bar. The layout test works without the
// fixture, because it has to fill the application's stored values before a frame exists and read
// them again after the frame is gone.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held as a plain pointer: a top-level window is given up through Destroy(), which
        // TearDown calls, and not through a smart pointer.
        frame = new CBrindeckFrame(nullptr);
        // The overflow test lowers this minimum before it narrows the frame, as a window is not
        // sized below its minimum.
        frame->SetMinSize(wxSize(1000, 720));
        frame->initMenuBar();
        frame->Show();
        // Restored after Show(), the same order the layout test uses. The menu bar is set up
        // before both.
        frame->restoreWindowLayout();
        testsupport::letToolkitWork();
    }

    void TearDown() override
    {
        // Null when the test has deleted the frame itself, as the one with the destroyed editor
        // panel does. Destroying it again would touch freed memory.
        if (frame) {
            frame->Destroy();
        }
        // Destroy() on a top-level window only queues the deletion. The event loop has to run for
        // the destructor to finish before the next test builds its frame.
        testsupport::letToolkitWork(5);
    }

    // Pictures in the track list, laid out at 5 s each.
    void addPictures(int count)
    {
        // The red channel tells the pictures apart: 0, 40, 80 and so on. It is a single byte, so
        // the eighth picture (280) would wrap to 24; the tests here ask for six at most.
        for (int i = 0; i < count; ++i) {
            const std::string path = pictures.file("picture" + std::to_string(i) + ".png");
            wxImage picture(64, 48);
            picture.SetRGB(wxRect(0, 0, 64, 48), 40 * i, 90, 200);
            // A failed ASSERT leaves this helper only. The calling test goes on with the pictures
            // added so far, so tests that depend on the number check a count or a length
            // themselves.
            ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
            frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8(path)), 5.0, -1);
        }
        // One layout pass follows the whole loop instead of one per picture. The count field is
        // then refreshed explicitly, since the tests read it straight afterwards.
        frame->getTrackList()->relayout(nullptr, 5.0, 1.0, false, true);
        frame->updateItemCount();
        testsupport::letToolkitWork();
    }

    // Fields count from 0. The tests read 1 for the item count, 2 for the position and 3 for the
    // duration.
    wxString statusField(int field) const { return frame->GetStatusBar()->GetStatusText(field); }

    // A key typed through the display server into the focused window.
    void type(int key, int modifiers = wxMOD_NONE)
    {
        // The simulator sends to whichever window has the focus, so focus() has to come first. The
        // key returns from the display server as an event, and its effect shows once the loop has
        // run.
        wxUIActionSimulator keyboard;
        keyboard.Char(key, modifiers);
        testsupport::letToolkitWork(10);
    }

    void focus(wxWindow* window)
    {
        // The frame is raised before the focus is set, and the final check proves that the focus
        // arrived. Without that check, a key sent to the wrong window would look like a command
        // that failed.
        frame->Raise();
        window->SetFocus();
        testsupport::letToolkitWork(10);
        ASSERT_EQ(wxWindow::FindFocus(), window);
    }

    // The folder belongs to the fixture object, which outlives TearDown, so the picture files are
    // still there while the frame that shows them is being destroyed.
    testsupport::TempDir pictures;
    CBrindeckFrame* frame = nullptr;
};

TEST_F(MainFrameTest, IsBuiltFromTheResourcesWithItsWindowTree)
{
    // FindWindow searches all descendants by name. The null check is an ASSERT because the next
    // line uses the pointer. IsShown gives the window's own flag and takes no account of a hidden
    // parent.
    for (const char* name :
         {"MainSplitter", "EditorButtonPanel", "TracklistPanel", "VideoPanel", "PreviewPanel", "ThemePanel",
          "TopAreaPanel", "BottomAreaPanel", "MovieAddButton", "MovieDeleteButton", "EditMovieButton",
          "MovieMusicButton", "ChangePictureDurationButton", "PropertiesButton", "CreditsButton",
          "HalvernFooterPanel_EncodeButton", "HalvernFooterPanel_HelpButton"}) {
        wxWindow* window = frame->FindWindow(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->IsShown()) << name;
    }
    // These exist but stay hidden. The lookup is asserted first, so that a missing button is not
    // mistaken for a hidden one.
    for (const char* name : {"SplitvideoButton", "CutAreasButton", "HalvernLibFooterPanel_OkButton",
                             "HalvernLibFooterPanel_CancelButton"}) {
        ASSERT_NE(frame->FindWindow(name), nullptr) << name;
        EXPECT_FALSE(frame->FindWindow(name)->IsShown()) << name;
    }
    EXPECT_EQ(frame->GetTitle(), "Corvanta Velmora");
    EXPECT_EQ(frame->FindWindow("HalvernFooterPanel_EncodeButton")->GetLabel(), "&Produce slideshow");

    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->GetFieldsCount(), 4);
    // The bar that repaints a changed field lazily, not the whole window at once.
    EXPECT_STREQ(status->GetClassInfo()->GetClassName(), L"CFrameStatusBar");
    // Positive widths are fixed pixels; a negative one would mean a share of the remaining space.
    // The first field is the wide one, the other three are equal.
    for (int field = 0; field < 4; ++field) {
        EXPECT_EQ(status->GetStatusWidth(field), field == 0 ? 270 : 170) << field;
    }

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* const menus[] = {"&File", "&Edit", "&Insert", "&Element", "&View", "Settings", "&?"};
    // The count is asserted before the loop, which uses the same index for the bar and for the
    // array. The labels are compared with their mnemonic marks.
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    for (size_t i = 0; i < std::size(menus); ++i) {
        EXPECT_EQ(bar->GetMenuLabel(i), menus[i]) << i;
    }
    const std::pair<int, const char*> accelerators[] = {
        {6226, "Ctrl+N"}, {6227, "Ctrl+O"}, {6228, "Ctrl+S"}, {6229, "Ctrl+Shift+S"}, {5006, "Ctrl+Q"}};
    // GetItemLabel keeps the part after the tab, where the accelerator stands. Including the tab
    // in the comparison makes the whole accelerator match and not just its tail. GetItemLabelText,
    // used further down, strips both mnemonic and accelerator.
    for (const auto& [id, accelerator] : accelerators) {
        wxMenuItem* item = bar->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->GetItemLabel().EndsWith(wxString("\t") + accelerator)) << item->GetItemLabel();
    }
    // Compares pointers: the getter must hand out the very item in the bar, not one that merely
    // looks the same.
    EXPECT_EQ(frame->getProduceMenuItem(), bar->FindItem(6232));
    EXPECT_EQ(frame->getProduceMenuItem()->GetItemLabelText(), "Produce slideshow");
    EXPECT_NE(bar->FindItem(6472), nullptr);
    EXPECT_NE(bar->FindItem(6466), nullptr);
    EXPECT_GT(bar->GetMenu(1)->GetMenuItemCount(), 0u) << "the editor fills the Edit menu";

    ASSERT_NE(frame->getTrackList(), nullptr);
    ASSERT_NE(frame->getEditorPanel(), nullptr);
    ASSERT_NE(frame->getPreviewPanel(), nullptr);
    EXPECT_EQ(frame->getTrackList()->GetParent(), frame->FindWindow("TracklistPanel"));
    EXPECT_EQ(frame->getPreviewPanel()->getControlFlags(), -10);
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "main_frame.png");
}

TEST(MainFrameResources, NumericNamesAreTheirOwnIds)
{
    // The resource system gives an ordinary name a newly made id, but takes a name that is wholly
    // a number as that number. Code that writes such an id as a literal depends on this.
    for (int id = 6206; id <= 6211; ++id) {
        EXPECT_EQ(XRCID(wxString::Format("%d", id).c_str()), id);
    }
}

TEST_F(MainFrameTest, EveryToolOfTheToolBarHasItsIcon)
{
    wxToolBar* tools = frame->getToolBar();
    ASSERT_NE(tools, nullptr);
    int buttons = 0;
    for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
        // Separators hold a position in the bar too, so they are passed over before the icon is
        // looked at and are not counted as buttons.
        const wxToolBarToolBase* tool = tools->GetToolByPos(int(i));
        if (!tool || tool->IsSeparator()) {
            continue;
        }
        ++buttons;
        const wxBitmap icon = tool->GetNormalBitmap();
        EXPECT_TRUE(icon.IsOk()) << tool->GetShortHelp();
        EXPECT_EQ(icon.GetSize(), wxSize(16, 16)) << tool->GetShortHelp();
    }
    // Undo, redo, delete, the view's zooms, zoom to the selection, front and
    // back.
    EXPECT_GE(buttons, 8);
    EXPECT_FALSE(testsupport::saveWindowGrab(tools, "main_frame_toolbar.png").empty());
}

// The GTK tool bar at or below the widget.
GtkToolbar* gtkToolbarIn(GtkWidget* widget)
{
    // Searches depth first and accepts null, so the caller can pass a handle unchecked. The result
    // is null when neither the widget nor anything below it is a tool bar.
    if (!widget)
        return nullptr;
    if (GTK_IS_TOOLBAR(widget))
        return GTK_TOOLBAR(widget);
    GtkToolbar* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        // GTK returns a newly allocated list whose entries still belong to the container. So the
        // list is freed, but the widgets are not.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = gtkToolbarIn(GTK_WIDGET(child->data));
        g_list_free(children);
    }
    return found;
}

// At 600 pixels the tools that do not fit go to the tool bar's overflow
// menu, each with its label and enabled state, and still run from there.
TEST_F(MainFrameTest, ToolsThatDoNotFitStayReachableAt600Pixels)
{
    // A selected text, so that its element tools are enabled.
    addPictures(1);
    CEditor* editor = frame->getEditorPanel()->getEditor();
    ASSERT_TRUE(editor->addText(-1, -1, true, "tools"));
    // The minimum goes down first; with the fixture's 1000 pixels still set, the frame could not
    // become 600 wide.
    frame->SetMinSize(wxSize(600, 500));
    frame->SetSize(600, 720);
    testsupport::letToolkitWork();
    wxToolBar* tools = frame->getToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_LE(tools->GetSize().x, 600);
    GtkToolbar* bar = gtkToolbarIn(tools->GetHandle());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(gtk_toolbar_get_show_arrow(bar));
    std::vector<GtkToolItem*> hidden;
    // GTK clears the child-visible flag of items it moves to the overflow menu, while their
    // ordinary visible flag stays set. Separators are left out, since they have no command to
    // reach.
    for (int i = 0; i < gtk_toolbar_get_n_items(bar); ++i) {
        GtkToolItem* item = gtk_toolbar_get_nth_item(bar, i);
        if (!GTK_IS_SEPARATOR_TOOL_ITEM(item) && !gtk_widget_get_child_visible(GTK_WIDGET(item)))
            hidden.push_back(item);
    }
    ASSERT_FALSE(hidden.empty()) << "all tools fit into " << tools->GetSize().x << " pixels";

    // The bar's arrow button, clicked with the pointer, opens the menu of
    // the hidden tools.
    GtkWidget* arrow = nullptr;
    // The arrow is an internal child, which gtk_container_get_children leaves out and forall
    // visits. The callback is a C function pointer, so the lambda captures nothing and writes its
    // find through the user data.
    gtk_container_forall(
        GTK_CONTAINER(bar),
        [](GtkWidget* child, gpointer found) {
            if (GTK_IS_TOGGLE_BUTTON(child))
                *static_cast<GtkWidget**>(found) = child;
        },
        &arrow);
    ASSERT_NE(arrow, nullptr);
    // Mapped is not yet placed: a loaded machine lays the bar out later
    // (until then the arrow's box is 1 x 1 at -1, -1).
    const auto placed = [&] {
        GtkAllocation box;
        gtk_widget_get_allocation(arrow, &box);
        if (gtk_widget_get_mapped(arrow) && box.width > 1 && box.height > 1)
            return true;
        gtk_widget_queue_resize(GTK_WIDGET(bar)); // the frame's new size may not have reached it
        return false;
    };
    // The predicate does more than look: each time it finds the arrow not yet placed it asks for
    // another layout of the bar, so waiting drives the layout on.
    EXPECT_TRUE(testsupport::waitUntil(placed, 10000));
    frame->Raise();
    testsupport::letToolkitWork(5);
    // A loaded machine may map or move the frame after the first click was
    // aimed: click again, where the arrow is then, while the menu is closed.
    const auto opened = [&] { return bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(arrow))); };
    // The state is tested before each click, because a second click on the arrow of an open menu
    // would close it again.
    for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
        GtkAllocation box;
        gtk_widget_get_allocation(arrow, &box);
        int originX = 0, originY = 0;
        // The allocation is relative to the GDK window the arrow is drawn in, so that window's
        // screen origin is added. With an origin of 100, 50 and a box of 20 x 30 at 570, 2 the
        // click lands at 680, 67.
        gdk_window_get_origin(gtk_widget_get_window(arrow), &originX, &originY);
        testsupport::clickAt(originX + box.x + box.width / 2, originY + box.y + box.height / 2);
        testsupport::waitUntil(opened, 5000);
    }
    EXPECT_TRUE(opened());
    testsupport::letToolkitWork(5);
    EXPECT_FALSE(testsupport::grabScreen("main_frame_toolbar_overflow.png").empty());
    // The open menu holds the pointer and the keyboard, so it is closed before the commands are
    // run through the proxy items.
    testsupport::pressKeysym(XK_Escape);
    testsupport::letToolkitWork(5);

    // Runs the update handlers now, so that the enabled states compared below are current for the
    // selected text.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    testsupport::letToolkitWork(3);
    int expected = -1;
    // Taken just before a tool is run: one step more afterwards means that exactly one operation
    // entered the history.
    const std::int32_t steps = editor->getHistory()->getIndex();
    for (GtkToolItem* item : hidden) {
        GtkWidget* proxy = gtk_tool_item_retrieve_proxy_menu_item(item);
        ASSERT_TRUE(proxy && GTK_IS_MENU_ITEM(proxy));
        const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(proxy));
        EXPECT_TRUE(label && *label);
        // The GTK position is used as the wx position, so both bars must hold the same items in
        // the same order, separators included.
        const wxToolBarToolBase* tool = tools->GetToolByPos(gtk_toolbar_get_item_index(bar, item));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(bool(gtk_widget_get_sensitive(proxy)), tool->IsEnabled()) << label;
        // The first enabled one (not Acquire, which opens a dialog) is chosen.
        if (expected < 0 && tool->IsEnabled() && tool->GetId() != CEditor::kIdAcquireImage) {
            // Storing the id also closes the condition above, so a single tool is activated
            // however many are enabled. A value still at -1 after the loop means there was none to
            // run.
            expected = tool->GetId();
            gtk_menu_item_activate(GTK_MENU_ITEM(proxy));
        }
    }
    testsupport::letToolkitWork(3);
    ASSERT_GE(expected, 0) << "no hidden tool is enabled";
    EXPECT_EQ(editor->getHistory()->getIndex(), steps + 1) << "tool " << expected << " ran from the menu";
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "main_frame_600_pixels.png");
}

TEST_F(MainFrameTest, ZoomStepsStopAtBothEnds)
{
    // Level i is 2 + i * 58 / 15. Index 4 gives 17.4667, the starting zoom, and index 14 gives
    // 56.1333, so 60 itself is not a level.
    const std::vector<double>& levels = frame->getZoomLevels();
    ASSERT_EQ(levels.size(), 15u);
    EXPECT_DOUBLE_EQ(levels.front(), 2.0);
    EXPECT_NEAR(levels.back(), 2.0 + 14 * 58.0 / 15, 1e-9);
    EXPECT_EQ(frame->getZoomIndex(), 4);
    EXPECT_NEAR(frame->getTrackList()->getZoom(), 17.4667, 1e-3);

    // Hands the frame the command that choosing a menu item would send. Id 6481 goes one level up,
    // 6482 one level down.
    const auto zoom = [this](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    };
    for (int step = 5; step <= 14; ++step) {
        zoom(6481);
        EXPECT_EQ(frame->getZoomIndex(), step);
        EXPECT_DOUBLE_EQ(frame->getTrackList()->getZoom(), levels[step]);
    }
    // At either end the track list keeps whatever zoom it has.
    frame->getTrackList()->setZoom(30.0);
    // 30.0 is no level; it lies between 29.0667 (index 7) and 32.9333 (index 8). A handler that
    // wrote a level again at the end of the range would therefore be noticed.
    zoom(6481);
    EXPECT_EQ(frame->getZoomIndex(), 14);
    EXPECT_DOUBLE_EQ(frame->getTrackList()->getZoom(), 30.0);
    // Fourteen steps lead from index 14 down to 0, so the last one still changes the zoom, and the
    // step sent after the loop is the first without effect.
    for (int step = 13; step >= 0; --step) {
        zoom(6482);
    }
    EXPECT_EQ(frame->getZoomIndex(), 0);
    EXPECT_DOUBLE_EQ(frame->getTrackList()->getZoom(), 2.0);
    frame->getTrackList()->setZoom(30.0);
    zoom(6482);
    EXPECT_EQ(frame->getZoomIndex(), 0);
    EXPECT_DOUBLE_EQ(frame->getTrackList()->getZoom(), 30.0);
}

TEST_F(MainFrameTest, StatusFieldsShowCountPositionAndDuration)
{
    // Nothing has refreshed the count yet, so the field is empty instead of showing a zero.
    EXPECT_EQ(statusField(1), "");
    addPictures(6);
    EXPECT_EQ(statusField(1), "Itemcount: 6");
    EXPECT_EQ(statusField(2), "Position: 00:00");
    const double total = frame->getTrackList()->getTotalLength();
    ASSERT_GT(total, 20.0);
    // The expected text uses the list's own formatter, so this checks the prefix and the value
    // shown, not the time format.
    EXPECT_EQ(statusField(3), "Duration: " + halv::CTrackListBox::formatTimeLabel(total));
    testsupport::saveScreenshot(frame, testsupport::testOutputFolder(), "main_frame_six_pictures.png");
}

TEST_F(MainFrameTest, RelayoutEventShowsTheEditorPosition)
{
    addPictures(3);
    // The editor is set to 7.5 s and the marker to -1, so the marker can get 7.5 only from the
    // handling of the event sent below.
    frame->getEditorPanel()->setPosition(7.5);
    frame->getTrackList()->setMarkerTime(1, -1);
    wxCommandEvent relayout(halv::HALV_EVT_TRACKLIST_RELAYOUT, 6480);
    frame->ProcessWindowEvent(relayout);
    EXPECT_DOUBLE_EQ(frame->getTrackList()->getMarkerTime(1), 7.5);
    // The fraction is cut off, not rounded: 7.5 s reads 00:07.
    EXPECT_EQ(statusField(2), "Position: 00:07");
}

TEST_F(MainFrameTest, EditCommandsTheEditorTakesNeverReachTheFrameTables)
{
    graphics::components::CEditor* editor = frame->getEditorPanel()->getEditor();
    int reachedFrame = 0;
    const auto count = [&](wxCommandEvent&) { ++reachedFrame; };
    // A handler bound at run time is asked before the frame's static event table. If it is not
    // called, the event was taken before the frame's own handlers had their turn.
    frame->Bind(wxEVT_MENU, count, graphics::components::CEditor::kIdSelectAll);
    frame->Bind(wxEVT_MENU, count, 6999);

    wxCommandEvent selectAll(wxEVT_MENU, graphics::components::CEditor::kIdSelectAll);
    // A true result with the counter still at 0 shows that the command was handled, and not merely
    // lost.
    EXPECT_TRUE(frame->ProcessWindowEvent(selectAll));
    EXPECT_EQ(reachedFrame, 0);
    // An id the editor does not know goes on to the frame.
    wxCommandEvent other(wxEVT_MENU, 6999);
    frame->ProcessWindowEvent(other);
    EXPECT_EQ(reachedFrame, 1);
    (void)editor;
}

// The frame's other children still send it events while they are destroyed
// after the editor panel: none may reach the panel's editor any more.
TEST_F(MainFrameTest, NothingIsForwardedToAnEditorPanelThatIsGone)
{
    // A child window is deleted at once by Destroy(), unlike a top-level one, so the frame's
    // pointer can be checked without running the event loop.
    frame->getEditorPanel()->Destroy();
    ASSERT_EQ(frame->getEditorPanel(), nullptr);
    int reachedFrame = 0;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrame; }, graphics::components::CEditor::kIdSelectAll);
    wxCommandEvent selectAll(wxEVT_MENU, graphics::components::CEditor::kIdSelectAll);
    frame->ProcessWindowEvent(selectAll);
    // The same command that the editor takes in the test above now arrives at the frame, since no
    // editor is left to take it.
    EXPECT_EQ(reachedFrame, 1);
    // Deleted directly, so the remaining children go while the counter captured by the bound
    // handler still exists. The pointer is then cleared for TearDown.
    delete frame;
    frame = nullptr;
}

TEST_F(MainFrameTest, KeysReachTheTrackListTheEditorAndTypedText)
{
    addPictures(3);
    halv::CSlideshowTrackListBox* list = frame->getTrackList();
    const auto selectFirst = [&] {
        // Looks the item up again on each call, since deleting the first picture moves another to
        // that time. At 1.0 s that is the first picture, which lasts 5 s.
        list->setSelection(
            {orvo::P<halv::CDynamicRowListBoxRowItem>(list->getItemsAtTime(1.0).front().get())});
    };

    // Delete with the focus in the list, then on a button of the frame:
    // one picture each time.
    selectFirst();
    focus(list);
    type(WXK_DELETE);
    EXPECT_EQ(list->getPictureCount(), 2);
    EXPECT_EQ(statusField(1), "Itemcount: 2");
    selectFirst();
    focus(frame->FindWindow("MovieAddButton"));
    type(WXK_DELETE);
    EXPECT_EQ(list->getPictureCount(), 1);
    EXPECT_EQ(statusField(1), "Itemcount: 1");

    // Delete typed into a text entry edits the text and leaves the list.
    auto* entry = new wxTextCtrl(frame->FindWindow("EditorButtonPanel"), wxID_ANY, "abc");
    // The sizer and Layout() give the new entry a place in the panel before it is asked to take
    // the focus. The panel owns it, so nothing here deletes it.
    frame->FindWindow("EditorButtonPanel")->GetSizer()->Add(entry);
    frame->Layout();
    selectFirst();
    focus(entry);
    // Delete removes the character after the caret, so the caret has to stand at the start for
    // "abc" to become "bc". Placing it also clears a selection made when the entry got the focus.
    entry->SetInsertionPoint(0);
    type(WXK_DELETE);
    EXPECT_EQ(entry->GetValue(), "bc");
    EXPECT_EQ(list->getPictureCount(), 1);

    // F8 shows the editor's whole document, F5 fits the selection
    // (nothing selected: the whole document).
    graphics::components::CEditor* editor = frame->getEditorPanel()->getEditor();
    const graphics::CDoubleRect part(0, 0, 10, 10);
    // Before each key the view is moved to a 10 x 10 corner at zoom 2, and that is asserted.
    // Otherwise F5 could pass merely because F8 had already fitted the document.
    for (const int key : {WXK_F8, WXK_F5}) {
        editor->zoomAt(2.0);
        editor->setVisibleDocumentRect(part);
        ASSERT_EQ(editor->getDocumentBounds(false), part);
        focus(frame->FindWindow("MovieAddButton"));
        type(key);
        EXPECT_DOUBLE_EQ(editor->getZoom(), 1.0) << key;
        EXPECT_EQ(editor->getDocumentBounds(false), editor->getDocument()->getContentBox()) << key;
    }
}

TEST_F(MainFrameTest, CtrlZUndoesTheEditorsLastOperation)
{
    addPictures(1);
    graphics::components::CEditor* editor = frame->getEditorPanel()->getEditor();
    graphics::CGraphicContainer* document = editor->getDocument().get();
    ASSERT_NE(document, nullptr);
    // Counts are compared with this starting value, since the document need not be empty at the
    // picture's time.
    const std::int32_t before = document->getElementCount();
    ASSERT_NE(frame->getEditorPanel()->newText(), nullptr);
    ASSERT_TRUE(editor->canUndo());
    const std::int32_t added = document->getElementCount();
    ASSERT_GT(added, before);

    // The focus is on a button, not in the editor, so the undo has to find its way there through
    // the frame.
    focus(frame->FindWindow("MovieAddButton"));
    type('z', wxMOD_CONTROL);
    EXPECT_EQ(document->getElementCount(), before);
    EXPECT_TRUE(editor->canRedo());
}

TEST_F(MainFrameTest, TheMouseWheelOverTheFrameDoesNothing)
{
    addPictures(2);
    const double zoom = frame->getTrackList()->getZoom();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(frame);
    // A rotation equal to the delta is one full notch, so a handler that scrolls or zooms by
    // notches would react.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    // True means that the event was consumed and does not travel further. The checks below show
    // that it changed nothing.
    EXPECT_TRUE(frame->ProcessWindowEvent(wheel));
    EXPECT_EQ(frame->getZoomIndex(), 4);
    EXPECT_DOUBLE_EQ(frame->getTrackList()->getZoom(), zoom);
    EXPECT_FALSE(frame->isModified());
}

// The stored layout: values above 0 are applied, others leave the frame's
// own placement; the destructor stores it again.
TEST(MainFrameLayout, RestoresWhatIsStoredAndStoresItAtDestruction)
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    // The sash also marks the kind of case: above 0 the stored values must appear, at 0 the frame
    // must keep its own.
    struct Case {
        wxSize size;
        wxPoint position;
        int sash;
    };
    const Case cases[] = {{wxSize(1100, 780), wxPoint(40, 30), 260}, {wxSize(0, 0), wxPoint(0, 0), 0}};
    for (const Case& c : cases) {
        // The application object outlives the frames, and a destroyed frame writes its layout into
        // it. So all the values are set anew for each case.
        app->setLastWindowSize(c.size);
        app->setLastWindowPosition(c.position);
        app->setLastSashPosition(c.sash);
        app->setWindowMaximized(false);
        auto* frame = new CBrindeckFrame(nullptr);
        frame->SetMinSize(wxSize(1000, 720));
        frame->initMenuBar();
        frame->Show();
        testsupport::letToolkitWork();
        // Measured after Show() but before restoring, as the reference for the case in which
        // nothing is to be applied.
        const wxSize ownSize = frame->GetSize();
        const int ownSash =
            dynamic_cast<wxSplitterWindow*>(frame->FindWindow("MainSplitter"))->GetSashPosition();
        frame->restoreWindowLayout();
        testsupport::letToolkitWork();
        auto* splitter = dynamic_cast<wxSplitterWindow*>(frame->FindWindow("MainSplitter"));
        if (c.sash > 0) {
            EXPECT_EQ(frame->GetSize(), c.size);
            EXPECT_EQ(frame->GetPosition(), c.position);
            EXPECT_EQ(splitter->GetSashPosition(), c.sash);
        } else {
            EXPECT_EQ(frame->GetSize(), ownSize);
            EXPECT_EQ(splitter->GetSashPosition(), ownSash);
        }
        // These values differ from both cases, so finding them in the application later proves
        // that they were written by this frame. The size stays above the minimum of 1000 x 720.
        frame->SetSize(1040, 730);
        frame->Move(60, 70);
        splitter->SetSashPosition(240);
        testsupport::letToolkitWork();
        // Read back instead of reusing the constants, because the toolkit may settle on slightly
        // different values. They are kept in locals, as the frame and splitter are gone when they
        // are compared.
        const wxSize size = frame->GetSize();
        const wxPoint position = frame->GetPosition();
        const int sash = splitter->GetSashPosition();
        frame->Destroy();
        // The layout is stored by the destructor, which runs only when the queued deletion is
        // carried out here.
        testsupport::letToolkitWork(5);
        EXPECT_EQ(app->getLastWindowSize(), size);
        EXPECT_EQ(app->getLastWindowPosition(), position);
        EXPECT_EQ(app->getLastSashPosition(), sash);
        EXPECT_FALSE(app->isWindowMaximized());
    }

    // A stored maximized flag asks for the maximized state after size and
    // position were applied (Xvfb has no window manager to grant it).
    app->setLastWindowSize(wxSize(1100, 780));
    app->setLastWindowPosition(wxPoint(40, 30));
    app->setWindowMaximized(true);
    auto* frame = new CBrindeckFrame(nullptr);
    frame->initMenuBar();
    frame->Show();
    frame->restoreWindowLayout();
    testsupport::letToolkitWork();
    EXPECT_EQ(frame->GetPosition(), wxPoint(40, 30));
    frame->Destroy();
    testsupport::letToolkitWork(5);
    // The flag sits in the shared application object and would otherwise affect frames that later
    // tests create.
    app->setWindowMaximized(false);
}

} // namespace
