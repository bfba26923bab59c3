// The graphics skin manager: art pictures and their cache, key caps, text
// pictures, the rich-text defaults; and the text wrapper.

#include "ElementTestSupport.h"

#include "graphics/SkinManager.h"
#include "graphics/TextWrapper.h"
#include "graphics/WXError.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/settings.h>

using namespace graphics;
using namespace elementtest;

namespace {

// The tests here reach one shared manager through this accessor, so the art folder and the cached
// pictures carry over from one test to the next within a run. Cache checks compare the addresses
// returned by repeated calls, and a test that points the manager at another folder has to put the
// data folder back with useDataArt().
CSkinManager& skin()
{
    return *CSkinManager::getInstance();
}

// The path is joined by literal concatenation, so VELMORA_DATA_DIR has to be a string literal.
// DirName takes the whole path as a directory, so "graphics" is not split off as a file name.
void useDataArt()
{
    skin().setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
}

} // namespace

TEST(SkinManager, ArtPicturesAreCachedByNameAndFlag)
{
    REQUIRE_DISPLAY();
    useDataArt();
    const wxBitmap* plain = skin().getArtBitmap("16x16_Table.png", true);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetSize(), wxSize(16, 16));
    // Equal addresses show that the second call was served from the cache; equal pixels would not.
    // The flag is part of the key, so true and false give two different bitmaps for the same name.
    EXPECT_EQ(skin().getArtBitmap("16x16_Table.png", true), plain);
    const wxBitmap* normal = skin().getArtBitmap("16x16_Table.png", false);
    ASSERT_TRUE(normal);
    EXPECT_NE(normal, plain);
    EXPECT_EQ(skin().getArtBitmap("16x16_Table.png", false), normal);

    // Every picture the kinds and the editor ask for is there.
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_TRUE(skin().getHandleBitmap(kind)) << kind;
    }
    // Kinds 0 to 3 have a handle picture; 4 is the first value past them and gives null.
    EXPECT_FALSE(skin().getHandleBitmap(4));
    for (int type : {2, 3, 4, 5, 9, 16, 17, 0, 18}) {
        const wxBitmap* icon = skin().getElementTypeBitmap(type);
        ASSERT_TRUE(icon) << type;
        EXPECT_EQ(icon->GetSize(), wxSize(16, 16)) << type;
    }
    for (const char* name : {"22x22_ClickImage.png", "22x22_ClickText.png", "22x22_ClickTable.png"}) {
        const wxBitmap* art = skin().getArtBitmap(name, false);
        ASSERT_TRUE(art) << name;
        EXPECT_EQ(art->GetSize(), wxSize(22, 22)) << name;
    }
}

TEST(SkinManager, MissingArtIsLookedForAgain)
{
    REQUIRE_DISPLAY();
    testsupport::TempDir folder;
    skin().setArtFolder(wxFileName::DirName(folder.path().string()));
    // The folder is still empty, so this lookup misses. If the miss itself were cached, the lookup
    // after the file is saved would return null as well.
    EXPECT_FALSE(skin().getArtBitmap("late.png", true));
    // The unusual 3 x 2 size shows that the bitmap found later really comes from this file.
    wxImage(3, 2).SaveFile(wxString(folder.path().string()) + "/late.png", wxBITMAP_TYPE_PNG);
    const wxBitmap* late = skin().getArtBitmap("late.png", true);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->GetSize(), wxSize(3, 2));
    // The manager outlives the temporary folder, so it is pointed back at the data art before the
    // folder object goes out of scope.
    useDataArt();
}

TEST(SkinManager, KeyCapsHaveTransparentCorners)
{
    REQUIRE_DISPLAY();
    for (const char* name : {"KEY_ALT", "KEY_ESC", "KEY_CONTROL", "KEY_SHIFT"}) {
        const wxBitmap* key = skin().getArtBitmap(name, true);
        ASSERT_TRUE(key) << name;
        // The transparency has to be a mask, not only an alpha channel; the conversion to an image
        // must then carry the mask over for IsTransparent to see it.
        ASSERT_TRUE(key->GetMask()) << name;
        const wxImage image = key->ConvertToImage();
        ASSERT_TRUE(image.HasMask()) << name;
        EXPECT_TRUE(image.IsTransparent(0, 0)) << name;
        EXPECT_TRUE(image.IsTransparent(image.GetWidth() - 1, image.GetHeight() - 1)) << name;
        EXPECT_FALSE(image.IsTransparent(image.GetWidth() / 2, 1)) << name; // the black outline
        // Two pixels in from the left edge at half height lies within the cap, so it must be
        // opaque.
        EXPECT_FALSE(image.IsTransparent(2, image.GetHeight() / 2)) << name;
    }
    rendertest::saveScreenshot(skin().getArtBitmap("KEY_CONTROL", true)->ConvertToImage(),
                               "elements_keycap_ctrl.png");
}

TEST(SkinManager, TextPicturesAreCachedShrunkAndWrapped)
{
    REQUIRE_DISPLAY();
    // Style 3 is refused with an exception, while 1 and 2 are accepted below and give separate
    // pictures for the same text.
    EXPECT_THROW(skin().GetStyledText("x", 3, 100), wxutil::CWXError);
    const wxBitmap* fits = skin().GetStyledText("Click me!", 1, 400);
    ASSERT_TRUE(fits);
    EXPECT_EQ(skin().GetStyledText("Click me!", 1, 400), fits);
    EXPECT_NE(skin().GetStyledText("Click me!", 2, 400), fits);
    const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // At 400 pixels the text fits at the normal font size, so the picture is one line high plus 2
    // pixels. Measuring the line here keeps the test independent of the platform's font.
    EXPECT_EQ(fits->GetHeight(), CTextWrapper(normal).getDC().GetTextExtent("Click me!").GetHeight() + 2);
    // Transparent around the halo, opaque dark text inside.
    const wxImage picture = fits->ConvertToImage();
    ASSERT_TRUE(picture.HasAlpha());
    EXPECT_EQ(picture.GetAlpha(picture.GetWidth() - 1, picture.GetHeight() - 1), 0);
    // Both conditions matter: a light pixel can be opaque, and a transparent one can still carry a
    // dark colour.
    EXPECT_GT(find(picture, wxRect(0, 0, picture.GetWidth(), picture.GetHeight()),
                   [](const wxColour& c) { return c.Alpha() == 255 && c.Red() < 100; })
                  .count,
              10);

    // These 36 characters cannot fit into 50 pixels on one line, so the picture has to use the
    // smaller font and wrap.
    const wxString text = "Double click to edit the whole table";
    const wxBitmap* narrow = skin().getCachedTextBitmap(text, normal, *wxBLACK, *wxWHITE, 50);
    ASSERT_TRUE(narrow);
    rendertest::saveScreenshot(narrow->ConvertToImage(), "elements_text_picture_narrow.png");
    EXPECT_LE(narrow->GetWidth(), 50);
    wxFont six = normal;
    six.SetPointSize(6);
    CTextWrapper sixPoint(six);
    const int line = sixPoint.getDC().GetTextExtent("Xg").GetHeight();
    EXPECT_GE(narrow->GetHeight(), 3 * line); // wrapped onto several lines of 6 points
    // The expected height is rebuilt with the same 6-point font: the text is wrapped at 46, which
    // is 4 less than the allowed width of 50, and 2 pixels are added to the height of the lines.
    EXPECT_EQ(narrow->GetHeight(),
              CSkinManager::measureTextLines(sixPoint.getDC(), sixPoint.wrap(text, 46)).GetHeight() + 2);
    EXPECT_EQ(skin().getCachedTextBitmap(text, normal, *wxBLACK, *wxWHITE, 50), narrow);
}

TEST(SkinManager, SmallParts)
{
    REQUIRE_DISPLAY();
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    const int one = dc.GetTextExtent("a").GetHeight();
    // Three lines, but only two line heights: the empty line between the breaks adds nothing. The
    // width, checked next, is that of the widest line.
    EXPECT_EQ(CSkinManager::measureTextLines(dc, "a\n\nb").GetHeight(), 2 * one);
    EXPECT_EQ(CSkinManager::measureTextLines(dc, "a\nwide").GetWidth(), dc.GetTextExtent("wide").GetWidth());
    dc.SelectObject(wxNullBitmap);

    EXPECT_EQ(CSkinManager::getColour(0), wxColour(191, 191, 191, 255));
    EXPECT_EQ(CSkinManager::getColour(1), wxColour(128, 128, 128, 255));
    EXPECT_FALSE(CSkinManager::getColour(2).IsOk());
    EXPECT_EQ(CSkinManager::formatImageMarkup("logo"), "img[logo]");
    const wxCursor& hand = skin().getCursor(wxCURSOR_HAND);
    EXPECT_TRUE(hand.IsOk());
    // The cursor comes back by reference, so comparing addresses shows that the same stored object
    // is returned. The count constant is the first index out of range and gives an invalid cursor.
    EXPECT_EQ(&skin().getCursor(wxCURSOR_HAND), &hand);
    EXPECT_FALSE(skin().getCursor(CSkinManager::kCursorCount).IsOk());
    const wxBitmap* shape = skin().getShapeBitmap(16, 16, 1, nullptr);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetSize(), wxSize(16, 16));
    EXPECT_EQ(skin().getShapeBitmap(16, 16, 1, nullptr), shape);
}

TEST(SkinManager, DefaultRichTextIsTenPointSansSerifInBlack)
{
    REQUIRE_DISPLAY();
    std::unique_ptr<wxRichTextBuffer> buffer = skin().newDefaultRichTextBuffer(nullptr);
    // An empty buffer still holds one child, a paragraph without text.
    ASSERT_EQ(buffer->GetChildCount(), 1u);
    EXPECT_TRUE(buffer->GetText().empty());
    const wxRichTextAttr& basic = buffer->GetBasicStyle();
    EXPECT_EQ(basic.GetFontSize(), 10);
    EXPECT_EQ(basic.GetTextColour(), *wxBLACK);
    // The face behind the sans-serif family differs between platforms, so it is taken from a font
    // made here. Its size of 12 plays no part in the face name.
    EXPECT_EQ(basic.GetFontFaceName(),
              wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL).GetFaceName());
    ASSERT_TRUE(skin().getDefaultStyleSheet());
    EXPECT_TRUE(skin().getDefaultStyleSheet()->FindParagraphStyle("Normal"));
}

TEST(TextWrapper, BreaksAfterDelimitersOnly)
{
    REQUIRE_DISPLAY();
    CTextWrapper wrapper(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The blank is measured along with the word because it stays at the end of the line. Two such
    // pieces and one spare pixel leave no room for a third "wrap".
    const int word = wrapper.getDC().GetTextExtent("wrap ").GetWidth();
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
    } cases[] = {
        {"wrap wrap wrap", word * 2 + 1, "wrap wrap \nwrap"},
        {"wrap wrap", 100000, "wrap wrap"},
        {"one\ntwo", 100000, "one\ntwo"},              // existing breaks stay
        {"unbreakable", 3, "\nunbreakable"},           // too wide at the start
        {"a,b:c-d?e.f", 1, "\na,\nb:\nc-\nd?\ne.\nf"}, // every delimiter
        {"x  y", 100000, "x  y"},                      // a run of blanks
    };
    // A piece wider than the limit gets a break before it even at the start of the text, hence the
    // leading "\n" in two of the cases.
    for (const Case& c : cases) {
        EXPECT_EQ(wrapper.wrap(c.text, c.width), wxString(c.wrapped)) << c.text;
    }
}
