// The theme lists in a real window: the installed sample packages on the
// three category pages, the preview geometry, and packages made in the test
// for the aspect ratio and category rules.

#include "halv/HalvernApp.h"
#include "halv/ThemeList.h"
#include "halv/ThemeManager.h"

#include "ThemeTestPackages.h"

#include "graphics/GraphicContainer.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include <algorithm>

namespace {

using halv::CThemeList;
using themetest::rowNames;

// Leaves the alpha value out; the tests check opacity on its own.
wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Takes the picture from the control's image list instead of drawing a new one, so it also checks
// that fill() put the right image at the row's index.
wxImage preview(const CThemeList& list, long row)
{
    return list.GetImageList(wxIMAGE_LIST_NORMAL)->GetBitmap(list.OnGetItemImage(row)).ConvertToImage();
}

// Pixels inside the preview rectangle that are not the bare gradient.
int drawnPixels(const wxImage& image, const wxRect& area)
{
    int count = 0;
    for (int y = area.y; y < area.GetBottom(); ++y) {
        for (int x = area.x; x < area.GetRight(); ++x) {
            // The gradient is pure grey between 255 and 210. A pixel counts as drawn when its
            // channels differ or when it is darker than 200, which leaves some room below 210. A
            // blue pixel (0, 0, 255) counts; a white element would not.
            const int r = image.GetRed(x, y);
            if (r != image.GetGreen(x, y) || r != image.GetBlue(x, y) || r < 200) {
                ++count;
            }
        }
    }
    return count;
}

// Offers an empty frame and a known aspect ratio setting. The setting belongs to the shared
// application object, so it is reset after the test as well.
class ThemeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "themes", wxDefaultPosition, wxSize(360, 520));
        halv::getApp()->setAspectRatio(1);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        // Gives the toolkit time to carry out the deletion that Destroy() has scheduled.
        testsupport::letToolkitWork(2);
        halv::getApp()->setAspectRatio(1);
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(ThemeListTest, ThePagesListTheInstalledPackagesOfTheirCategoryWithPreviews)
{
    auto* notebook = new wxNotebook(m_frame, wxID_ANY);
    CThemeList* lists[3];
    for (int category = 0; category < 3; ++category) {
        // This constructor takes the application's own theme manager, so the installed packages
        // are listed.
        lists[category] = new CThemeList(notebook, 6214);
        notebook->AddPage(lists[category], halv::theme::getCategoryName(category));
        lists[category]->fill(category);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(notebook, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    m_frame->Show();
    m_frame->Layout();

    // One list of names per category: "Classic" has elements of both kinds, "Corner Logo" just a
    // logo and "Ribbon" just a subtitle decoration.
    const std::vector<wxString> expected[3] = {
        {"Classic", "Corner Logo", "Ribbon"}, {"Classic", "Corner Logo"}, {"Classic", "Ribbon"}};
    // Matches the setting 1 from SetUp(): x 16, y 10, 118 x 66 pixels.
    const wxRect area = CThemeList::getPreviewRect(16.0 / 9.0);
    for (int category = 0; category < 3; ++category) {
        SCOPED_TRACE(category);
        CThemeList& list = *lists[category];
        EXPECT_EQ(list.getCategory(), category);
        EXPECT_EQ(rowNames(list), expected[category]);
        ASSERT_EQ(list.GetItemCount(), int(list.getListedCount()));
        // One image per row. A surplus image left from an earlier fill() would shift the pictures
        // against the names.
        ASSERT_EQ(list.GetImageList(wxIMAGE_LIST_NORMAL)->GetImageCount(), list.GetItemCount());
        EXPECT_GE(list.GetMinSize().x, 225);
        for (long row = 0; row < list.GetItemCount(); ++row) {
            // The text stored in the real item must equal the one the virtual-style method
            // computes.
            EXPECT_EQ(list.GetItemText(row), list.OnGetItemText(row, 0));
            EXPECT_EQ(list.OnGetItemImage(row), row);
            const wxImage image = preview(list, row);
            EXPECT_EQ(image.GetSize(), wxSize(150, 86));
            EXPECT_GT(drawnPixels(image, area), 40) << "the theme's elements are drawn";
        }
        // The page has to be in front, since the saved picture shows the visible window.
        notebook->SetSelection(category);
        const wxString name = wxString::Format("theme_list_page%d.png", category);
        EXPECT_FALSE(testsupport::saveWindowGrab(m_frame, name).empty());
    }

    // The logos page shows only the logo: Classic's band is not drawn on it,
    // but is on the page of all themes.
    auto rowOf = [](const CThemeList& list, const wxString& name) {
        for (long row = 0; row < long(list.getListedCount()); ++row) {
            if (list.OnGetItemText(row, 0) == name) {
                return row;
            }
        }
        // Written as a long because a lambda with a deduced return type needs the same type in
        // each return, and row is a long.
        return -1L;
    };
    const wxImage all = preview(*lists[0], rowOf(*lists[0], "Classic"));
    const wxImage logos = preview(*lists[1], rowOf(*lists[1], "Classic"));
    // The rectangle's last row is 10 + 66 - 1 = 75, so this is row 69, inside Classic's band near
    // the lower edge.
    const int bandY = area.GetBottom() - 6;
    EXPECT_NE(pixel(all, area.x + 20, bandY), pixel(logos, area.x + 20, bandY));
    // The lower half begins at y = 10 + 33 = 43. Not one pixel there may differ from the gradient,
    // as the logo sits higher up.
    EXPECT_EQ(drawnPixels(logos, wxRect(area.x, area.y + area.height / 2, area.width, area.height / 2)), 0);

    // Filled again: the rows are replaced, not added.
    lists[0]->fill(0);
    // Three again and not six, so fill() has cleared the earlier rows.
    EXPECT_EQ(lists[0]->GetItemCount(), 3);
}

TEST_F(ThemeListTest, ThePreviewFitsTheDisplayAspectIntoThePictureArea)
{
    struct Row {
        int aspectSetting;
        double aspect;
        wxRect rect;
    };
    // For 4:3 the wanted size is 130 x 97, reduced to 88 x 66 to fit the height; 42 columns are
    // left over, 21 on each side, so x = 10 + 21 = 31.
    const Row rows[] = {{1, 16.0 / 9.0, wxRect(16, 10, 118, 66)}, {2, 4.0 / 3.0, wxRect(31, 10, 88, 66)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.aspectSetting);
        EXPECT_EQ(CThemeList::getPreviewRect(row.aspect), row.rect);
        // The plug-in's display aspect follows the setting.
        halv::getApp()->setAspectRatio(row.aspectSetting);
        // A document without elements leaves the gradient bare, so its pixels can be compared
        // exactly.
        orvo::P<graphics::CGraphicDocument> empty = graphics::CGraphicDocument::create();
        empty->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
        // The overload without an aspect asks the plug-in, so this also checks that the setting
        // changed above arrives there.
        const wxImage image = CThemeList::drawThemeBitmap(*empty)->ConvertToImage();
        ASSERT_EQ(image.GetSize(), wxSize(150, 86));
        const wxRect& r = row.rect;
        // The gradient fills exactly the rectangle: white on top, grey 210
        // at the bottom; the background's black picture area around it.
        EXPECT_EQ(pixel(image, r.x, r.y), *wxWHITE);
        EXPECT_EQ(pixel(image, r.GetRight(), r.y), *wxWHITE);
        // GetBottom() is the last row inside the rectangle, here 75, where the gradient reaches
        // 255 - 45 * 65 / 65 = 210.
        EXPECT_EQ(pixel(image, r.x, r.GetBottom()), wxColour(210, 210, 210));
        // One column outside on either side: the gradient must not spill over into the bars left
        // and right of the picture.
        EXPECT_EQ(pixel(image, r.x - 1, r.y + 30), *wxBLACK);
        EXPECT_EQ(pixel(image, r.GetRight() + 1, r.y + 30), *wxBLACK);
        ASSERT_TRUE(image.HasAlpha());
        // A minimum of 255 over the 150 * 86 alpha bytes means that no pixel is transparent.
        EXPECT_EQ(*std::min_element(image.GetAlpha(), image.GetAlpha() + 150 * 86), 255);
    }
}

// Two made packages pull the two rules apart: the 4:3 document decides whether a theme is listed,
// while the aspect ratio setting decides which document is drawn. The colours tell which one was
// used.
TEST_F(ThemeListTest, PreviewsComeFromTheFormatOfTheAspectSettingAndCategoriesFromThe43Document)
{
    using themetest::Shape;
    testsupport::TempDir dir;
    // "Wide": a red full square in 4:3 and a blue one in 16:9, both logos.
    // "Plain": a green square without tag in 4:3, a logo only in 16:9.
    themetest::Package wide;
    wide.fill = [](wxXmlNode& root, graphics::CZipResources& store) {
        wxXmlNode* formats = themetest::add(root, "formats");
        themetest::addShapes(*formats, "format_43", store,
                             {{{0, 0, 160, 120}, *wxRED, {"halv.CThemeCategory.logo"}, "square"}});
        themetest::addShapes(*formats, "format_169", store,
                             {{{0, 0, 160, 90}, *wxBLUE, {"halv.CThemeCategory.logo"}, "square"}});
    };
    themetest::Package plain;
    plain.fill = [](wxXmlNode& root, graphics::CZipResources& store) {
        wxXmlNode* formats = themetest::add(root, "formats");
        themetest::addShapes(*formats, "format_43", store, {{{0, 0, 160, 120}, *wxGREEN, {}, "square"}});
        themetest::addShapes(*formats, "format_169", store,
                             {{{0, 0, 160, 90}, *wxGREEN, {"halv.CThemeCategory.logo"}, "square"}});
    };
    themetest::writePackage(dir, "Wide.halvtheme", wide);
    themetest::writePackage(dir, "Plain.halvtheme", plain);
    orvo::P<halv::CThemeManager> manager =
        orvo::createObject<halv::CThemeManager>(wxFileName::DirName(wxString::FromUTF8(dir.path().string())));
    // The manager has no themes until this call, and fill() does not load them itself.
    manager->loadThemes();
    ASSERT_EQ(manager->getThemeCount(), 2u);

    auto* list = new CThemeList(m_frame, wxID_ANY, manager);
    list->fill(1);
    // "Plain" is missing although its 16:9 document has a logo and the setting is 16:9, because
    // the membership is read from the 4:3 document.
    ASSERT_EQ(rowNames(*list), std::vector<wxString>{"Wide"});
    const wxRect wideArea = CThemeList::getPreviewRect(16.0 / 9.0);
    // 59 and 33 are half of 118 and 66, the middle of the preview, which the full-size square
    // covers.
    const wxColour wideMiddle = pixel(preview(*list, 0), wideArea.x + 59, wideArea.y + 33);
    // Limits instead of the exact blue, since the picture is rendered at twice the size and then
    // reduced.
    EXPECT_GT(wideMiddle.Blue(), 200);
    EXPECT_LT(wideMiddle.Red(), 60);

    halv::getApp()->setAspectRatio(2);
    // Changing the setting does not redraw the list; fill() has to be called again to switch to
    // the red 4:3 square.
    list->fill(1);
    const wxRect area = CThemeList::getPreviewRect(4.0 / 3.0);
    // Half of the 88 x 66 preview of the 4:3 format.
    const wxColour middle = pixel(preview(*list, 0), area.x + 44, area.y + 33);
    EXPECT_GT(middle.Red(), 200);
    EXPECT_LT(middle.Blue(), 60);

    list->fill(0);
    // Category 0 asks for no tag, so "Plain" appears as well.
    EXPECT_EQ(rowNames(*list), (std::vector<wxString>{"Plain", "Wide"}));
    list->fill(2);
    // Neither package has a subtitle decoration, so the page is empty, yet the category is still
    // remembered.
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->getCategory(), 2);
}

// With no themes fill() skips the query for the display aspect and the drawing, and must still
// leave a valid empty list.
TEST_F(ThemeListTest, AnEmptyThemesFolderGivesEmptyPagesAndNoDownloadLinkIsOffered)
{
    testsupport::TempDir dir;
    orvo::P<halv::CThemeManager> manager =
        orvo::createObject<halv::CThemeManager>(wxFileName::DirName(wxString::FromUTF8(dir.path().string())));
    manager->loadThemes();
    auto* list = new CThemeList(m_frame, wxID_ANY, manager);
    for (int category = 0; category < 3; ++category) {
        // The same control goes through the three categories, so an empty result must not disturb
        // the next fill().
        list->fill(category);
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_EQ(list->getListedCount(), 0u);
    }
    // Checked first, because createThemesLink() returns null for just this reason; with the link
    // enabled the next line would expect the wrong thing.
    ASSERT_FALSE(halv::getApp()->showsThemeDownloadLink());
    EXPECT_EQ(halv::createThemesLink(m_frame, "More themes"), nullptr);
}

} // namespace
