// The frame's theme pages in the real frame under Xvfb: the installed sample
// packages on the three pages, previews that follow the aspect ratio of a
// new project, and activating a row as one undoable change of the editor's
// document.

#include "DialogTestEnvironment.h"
#include "PictureFixtures.h"
#include "ThemeTestPackages.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/components/Editor.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/ThemeList.h"
#include "halv/ThemeManager.h"
#include "halv/ThemeOperationStack.h"
#include "halv/TrackListBoxPictureItem.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

#include <algorithm>
#include <filesystem>

namespace {

using halv::CBrindeckFrame;
using halv::CThemeList;
using themetest::rowNames;

// names() filters by these strings, so they must match the tags on the document's elements letter
// for letter; with another spelling the filter finds nothing and returns an empty list.
constexpr const char* kLogoTag = "halv.CThemeCategory.logo";
constexpr const char* kSubtitleTag = "halv.CThemeCategory.tc_subtitle";

// Keeps the operations the editor hands the frame before running them.
class RecordingFrame : public CBrindeckFrame {
public:
    using CBrindeckFrame::CBrindeckFrame;
    bool onEditorOperation(graphics::components::COperation* operation, bool undoing, bool redoing) override
    {
        // Recorded ahead of the base call, so the entry is there whatever the frame then does with
        // the operation. The flags are not looked at: an operation handed over while undoing would
        // be added too, so tests count the entries before they call undo().
        operations.emplace_back(operation);
        return CBrindeckFrame::onEditorOperation(operation, undoing, redoing);
    }
    std::vector<orvo::P<graphics::components::COperation>> operations;
};

// Drops alpha and compares as a plain colour. The point must lie inside the image.
wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Compares the text of column 0 row by row and returns the first match, or -1 when no row has the
// name.
long rowOf(const CThemeList& list, const wxString& name)
{
    for (long row = 0; row < long(list.getListedCount()); ++row) {
        if (list.OnGetItemText(row, 0) == name) {
            return row;
        }
    }
    return -1;
}

class FrameThemes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ratio belongs to the application and outlives the frame. It is set before the frame
        // exists, so the pages are first filled for ratio 1.
        halv::getApp()->setAspectRatio(1);
        m_frame = projecttest::showMainFrame<RecordingFrame>(wxSize(1100, 760));
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only queues the deletion, so the toolkit needs some
        // turns to carry it out before the next test builds its frame.
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
        // One test leaves the ratio at 2; without this the value would carry over into later
        // tests.
        halv::getApp()->setAspectRatio(1);
    }

    void addPicture()
    {
        const std::string path = m_dir.file("p.jpg");
        // The factors keep the gradient within a byte: at most 63 * 3 = 189 for x and 35 * 5 = 175
        // for y.
        fixtures::writeJpeg(path, 64, 36, [](int x, int y) {
            return fixtures::Bgra{std::uint8_t(x * 3), std::uint8_t(y * 5), 90, 255};
        });
        m_frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8(path)), 5, -1);
        m_frame->retimeTrackList();
        // A failing ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(m_frame->getTrackList()->hasItems());
        // The editor's undo follows the item count on the next update.
        testsupport::letToolkitWork(5);
    }

    CThemeList& list(int category) { return *m_frame->getThemeLists().at(std::size_t(category)); }

    // Selects the theme's row and activates it as a double click does.
    void activate(int category, const wxString& theme)
    {
        CThemeList& target = list(category);
        const long row = rowOf(target, theme);
        // Stops before -1 could be used as the row of the event.
        ASSERT_GE(row, 0) << theme;
        // Leaves exactly one row selected, so the selection and the event's index name the same
        // theme.
        for (long other = 0; other < target.GetItemCount(); ++other) {
            target.Select(other, other == row);
        }
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, target.GetId());
        event.SetEventObject(&target);
        event.m_itemIndex = row;
        // Handlers run inside this call, so the document can be checked as soon as activate()
        // returns.
        target.GetEventHandler()->ProcessEvent(event);
    }

    graphics::CGraphicContainer& document() { return *m_frame->getEditorPanel()->getEditor()->getDocument(); }

    // Names of the elements with the tag ("" for all), in document order.
    std::vector<wxString> names(const char* tag = "")
    {
        std::vector<wxString> found;
        graphics::CGraphicContainer& doc = document();
        for (std::int32_t i = 0; i < doc.getElementCount(); ++i) {
            const orvo::P<graphics::CGraphicElement> element = doc.getElement(i);
            if (*tag == 0 || element->hasTag(tag)) {
                found.push_back(element->getName());
            }
        }
        return found;
    }

    // Fixture members are destroyed after TearDown, so the picture files are still there while the
    // frame goes away.
    testsupport::TempDir m_dir;
    // Not owned through this pointer: the window is ended with Destroy(), not with delete.
    RecordingFrame* m_frame = nullptr;
};

TEST_F(FrameThemes, ThePagesListTheSamplePackagesWithPreviewsOfTheProjectsAspect)
{
    ASSERT_EQ(m_frame->getThemeLists().size(), 3u);
    // The first page is the union of the other two: Classic is on all three, Corner Logo is
    // missing from the third and Ribbon from the second.
    const std::vector<wxString> expected[3] = {
        {"Classic", "Corner Logo", "Ribbon"}, {"Classic", "Corner Logo"}, {"Classic", "Ribbon"}};
    // Each list sits on a page panel whose parent is the notebook. The cast gives null if another
    // window is put in between.
    auto* notebook = dynamic_cast<wxNotebook*>(list(0).GetParent()->GetParent());
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    for (int category = 0; category < 3; ++category) {
        SCOPED_TRACE(category);
        CThemeList& page = list(category);
        EXPECT_EQ(page.GetId(), CBrindeckFrame::kThemeListId);
        EXPECT_EQ(page.getCategory(), category);
        EXPECT_EQ(page.GetParent(), notebook->GetPage(std::size_t(category)));
        EXPECT_EQ(rowNames(page), expected[category]);
        ASSERT_EQ(page.GetImageList(wxIMAGE_LIST_NORMAL)->GetImageCount(), page.GetItemCount());
        notebook->SetSelection(std::size_t(category));
        testsupport::letToolkitWork(5);
        EXPECT_FALSE(
            testsupport::saveWindowGrab(m_frame, wxString::Format("frame_theme_page%d.png", category))
                .empty());
    }

    // The preview's gradient lies where the display aspect puts it: white
    // on its top row, the black picture area beside it. A new 4:3 project
    // fills the pages again.
    struct Case {
        int aspect;
        wxRect rect;
    };
    // Both areas are 66 high and centred on the same column: 118 / 66 is about 16:9 and 88 / 66 is
    // 4:3. The narrower one starts 15 pixels further in and ends 15 pixels earlier.
    for (const Case& c : {Case{1, wxRect(16, 10, 118, 66)}, Case{2, wxRect(31, 10, 88, 66)}}) {
        SCOPED_TRACE(c.aspect);
        halv::getApp()->setAspectRatio(c.aspect);
        // A question raised by newProject() is answered with No instead of waiting for a user.
        testsupport::ModalAnswers answers(wxID_NO);
        m_frame->newProject();
        const CThemeList& page = list(0);
        ASSERT_EQ(page.getListedCount(), 3u);
        const wxImage image = page.GetImageList(wxIMAGE_LIST_NORMAL)
                                  ->GetBitmap(page.OnGetItemImage(rowOf(page, "Ribbon")))
                                  .ConvertToImage();
        const wxRect& r = c.rect;
        // GetRight() is x + width - 1, so columns 16 and 133 must be white and 15 and 134 black in
        // the first case; in the second 31 and 118 are white, 30 and 119 black. This fixes both
        // edges to the pixel.
        EXPECT_EQ(pixel(image, r.x, r.y), *wxWHITE);
        EXPECT_EQ(pixel(image, r.GetRight(), r.y), *wxWHITE);
        EXPECT_EQ(pixel(image, r.x - 1, r.y), *wxBLACK);
        EXPECT_EQ(pixel(image, r.GetRight() + 1, r.y), *wxBLACK);
    }
    EXPECT_FALSE(testsupport::saveWindowGrab(m_frame, "frame_theme_page_4_3.png").empty());
}

TEST_F(FrameThemes, APackageInAHiddenFolderIsListed)
{
    namespace fs = std::filesystem;
    // Two levels, the upper one with a leading dot: the package is found only if the search goes
    // into subfolders and does not skip hidden ones.
    const fs::path hidden = m_dir.path() / ".hidden" / "deeper";
    fs::create_directories(hidden);
    const fs::path installed = fs::path(VELMORA_DATA_DIR) / "themes" / "Ribbon.halvtheme";
    fs::copy_file(installed, hidden / "Ribbon.halvtheme");
    // This manager looks in the temporary folder, which holds one package, so the installed
    // samples cannot hide a miss.
    const auto manager = orvo::createObject<halv::CThemeManager>(
        wxFileName::DirName(wxString::FromUTF8(m_dir.path().string())));
    manager->loadThemes();
    auto* hiddenList = new CThemeList(list(0).GetParent(), CBrindeckFrame::kThemeListId, manager);
    hiddenList->fill(0);
    EXPECT_EQ(rowNames(*hiddenList), std::vector<wxString>{"Ribbon"});
    // Filling the same list again must replace its rows; if they were appended, Ribbon would be
    // there twice.
    hiddenList->fill(2);
    EXPECT_EQ(rowNames(*hiddenList), std::vector<wxString>{"Ribbon"});
    // A child window is deleted at once by Destroy(), so the extra list is gone from the frame's
    // page before TearDown.
    hiddenList->Destroy();
}

TEST_F(FrameThemes, AnEmptyShowGivesOnlyTheMessage)
{
    // No picture is added in this test, which is the condition for the message. The names are
    // taken first to show that the document stays as it was.
    const std::vector<wxString> before = names();
    testsupport::ModalAnswers answers;
    activate(0, "Classic");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Adding not possible");
    EXPECT_EQ(answers.shown()[0].message,
              "Adding themes is only possible if at least one picture is added to the tracklist.");
    EXPECT_TRUE(answers.shown()[0].style & wxICON_INFORMATION);
    EXPECT_EQ(names(), before);
    // The refusal comes before the editor hands anything to the frame, so there is nothing to undo
    // either.
    EXPECT_TRUE(m_frame->operations.empty());
    EXPECT_FALSE(m_frame->getEditorPanel()->getEditor()->canUndo());
}

TEST_F(FrameThemes, ApplyingTwiceKeepsOnlyTheSecondThemeAndOneUndoBringsBackTheFirst)
{
    addPicture();
    testsupport::ModalAnswers answers;
    activate(0, "Classic");
    EXPECT_EQ(names(halv::kThemeElementTag),
              (std::vector<wxString>{"Band", "Click here to edit title", "Seal"}));
    activate(0, "Ribbon");
    EXPECT_EQ(names(halv::kThemeElementTag),
              (std::vector<wxString>{"Ribbon", "Click here to edit subtitle"}));
    EXPECT_TRUE(answers.shown().empty());

    // Each change reached the frame as one stack holding its theme, with
    // the lengths the subtitle row mirrors it with.
    ASSERT_EQ(m_frame->operations.size(), 2u);
    auto* stack = dynamic_cast<halv::CThemeOperationStack*>(m_frame->operations[1].get());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->getName(), "change theme");
    EXPECT_EQ(stack->getTheme()->getDisplayName(), "Ribbon");
    EXPECT_DOUBLE_EQ(stack->getTheme()->getDuration(), 30);
    EXPECT_DOUBLE_EQ(stack->getTheme()->getFadeDuration(), 2);
    auto* first = dynamic_cast<halv::CThemeOperationStack*>(m_frame->operations[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->getTheme()->getFadeDuration(), 1.5);

    graphics::components::CEditor* editor = m_frame->getEditorPanel()->getEditor();
    ASSERT_TRUE(editor->canUndo());
    // A single undo must both remove Ribbon's elements and bring back Classic's three, in their
    // former order.
    editor->undo();
    EXPECT_EQ(names(halv::kThemeElementTag),
              (std::vector<wxString>{"Band", "Click here to edit title", "Seal"}));
    testsupport::letToolkitWork(5);
    EXPECT_FALSE(testsupport::saveWindowGrab(m_frame, "frame_theme_classic.png").empty());
}

TEST_F(FrameThemes, TheLogosPageTouchesOnlyLogoElements)
{
    addPicture();
    activate(0, "Classic");
    activate(1, "Corner Logo");
    // Classic's subtitle decoration stays; its seal gave way to the logo.
    EXPECT_EQ(names(kSubtitleTag), (std::vector<wxString>{"Band", "Click here to edit title"}));
    EXPECT_EQ(names(kLogoTag), (std::vector<wxString>{"Logo"}));
    // Looks through all elements, tagged or not, so a seal that had merely lost its tag would be
    // noticed.
    for (const wxString& name : names()) {
        EXPECT_NE(name, "Seal");
    }
    // The subtitle page puts Ribbon's decoration in place of Classic's and
    // leaves the logo.
    activate(2, "Ribbon");
    // The logo comes first because it stayed in the document while Ribbon's elements were added
    // behind it.
    EXPECT_EQ(names(halv::kThemeElementTag),
              (std::vector<wxString>{"Logo", "Ribbon", "Click here to edit subtitle"}));
}

} // namespace
