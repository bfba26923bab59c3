/*
 * Checks the wrappers around native fonts and icons and the loading of icons and menus from URIs.
 * The font and icon tests create GDI objects directly, wrap them and compare what the wrapper
 * reports with known sizes and styles. The URI tests first register one resource script for two
 * modules, then look up resources by number, by name, by raw handle and from a file. A resource
 * that is not found gives null, while a number that does not parse throws CParseError.
 */
#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/CIcon.h"
#include "orvo/gui/win32/ResourceLoaders.h"
#include "orvo/win32/PlatformBinding.h"
#include "testsupport/StringText.h"
#include "winapi/kernel32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace orvo;
using orvo::gui::IFont;
using orvo::gui::win32::CFont;
using orvo::gui::win32::CIcon;
namespace wa = winapi;

wa::HFONT stockFont()
{
    return static_cast<wa::HFONT>(wa::GetStockObject(wa::DEFAULT_GUI_FONT));
}

TEST(Fonts, TheStockFontReadsItsMetrics)
{
    // The last argument says whether the wrapper owns the handle. A stock font belongs to the
    // system, so it is false here.
    P<CFont> font = createObject<CFont>(stockFont(), nullptr, false);
    EXPECT_FALSE(font->getName()->isEmpty());
    EXPECT_EQ(font->getStyle(), 0);
    EXPECT_GT(font->getHeight(), 0);
    EXPECT_EQ(font->getHeight(), font->getAscent() + font->getDescent());
    font = nullptr;
    // Not owned: the stock font is still there.
    wa::LOGFONTW logFont{};
    EXPECT_GT(wa::GetObjectW(stockFont(), sizeof(logFont), &logFont), 0);
}

// A height or style of -1 keeps the value of the base font. Only style 1 raises the weight to 700;
// the other styles leave it at 400.
TEST(Fonts, DerivedFontsChangeOnlyWhatIsAsked)
{
    P<CFont> base = createObject<CFont>(stockFont(), nullptr, false);
    struct Case {
        std::int32_t height, style;
        std::int32_t wantHeight, wantStyle, wantWeight;
    };
    const Case cases[] = {
        {-1, 1, base->getHeight(), 1, 700},
        {-1, -1, base->getHeight(), 0, 400},
        {20, 2 + 4, 20, 2 + 4, 400},
        {18, 8, 18, 8, 400},
    };
    for (const Case& c : cases) {
        P<IFont> derived = base->createDerivedFont(c.height, c.style, 0, 0);
        EXPECT_EQ(derived->getHeight(), c.wantHeight) << c.height << "/" << c.style;
        EXPECT_EQ(derived->getStyle(), c.wantStyle) << c.height << "/" << c.style;
        EXPECT_EQ(testsupport::utf8(derived->getName()), testsupport::utf8(base->getName()));
        wa::LOGFONTW logFont{};
        // The weight is not part of the portable interface, so it is read from the native font.
        auto* win32 = dynamicCast<gui::win32::IWin32Font>(derived.get());
        ASSERT_GT(wa::GetObjectW(win32->getHandle(), sizeof(logFont), &logFont), 0);
        EXPECT_EQ(logFont.lfWeight, c.wantWeight);
    }
}

// The font is deleted only after the wrapper has been built, so construction succeeds and the
// derivation is the first to meet the dead handle.
TEST(Fonts, AFailedDerivationNamesTheFont)
{
    // A font whose handle went away cannot be read to derive from.
    wa::LOGFONTW logFont{};
    wa::GetObjectW(stockFont(), sizeof(logFont), &logFont);
    wa::HFONT gone = wa::CreateFontIndirectW(&logFont);
    P<CFont> base = createObject<CFont>(gone, nullptr, false);
    wa::DeleteObject(gone);
    try {
        base->createDerivedFont(-1, 1, 0, 0);
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message is compared as well.
        FAIL() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()),
                  "Error creating a derived font from '" + testsupport::utf8(base->getName()) + "'.");
    }
}

TEST(Icons, SizeComesFromTheColourBitmapOrHalfTheMask)
{
    // One bit per pixel makes 4 bytes for a row of 32, times 64 rows.
    std::vector<wa::BYTE> bits(4 * 64, 0xFF);
    // An icon without a colour bitmap stacks its two masks in one bitmap, so the height of 64
    // stands for an icon 32 high.
    wa::HBITMAP mask = wa::CreateBitmap(32, 64, 1, 1, bits.data());
    wa::ICONINFO info{wa::TRUE, 0, 0, mask, nullptr};
    wa::HICON monochrome = wa::CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmaps, so the caller still has to delete its own.
    wa::DeleteObject(mask);
    ASSERT_NE(monochrome, nullptr);
    P<CIcon> icon = createObject<CIcon>(monochrome, true);
    EXPECT_EQ(icon->getSize(), (gui::CSize{32, 32}));

    wa::HDC screen = wa::GetWindowDC(nullptr);
    wa::HBITMAP colour = wa::CreateCompatibleBitmap(screen, 24, 16);
    wa::ReleaseDC(nullptr, screen);
    wa::HBITMAP colourMask = wa::CreateBitmap(24, 16, 1, 1, nullptr);
    wa::ICONINFO colourInfo{wa::TRUE, 0, 0, colourMask, colour};
    P<CIcon> coloured = createObject<CIcon>(wa::CreateIconIndirect(&colourInfo), true);
    wa::DeleteObject(colour);
    wa::DeleteObject(colourMask);
    // With a colour bitmap the mask is not doubled, and the height of 16 counts as it is.
    EXPECT_EQ(coloured->getSize(), (gui::CSize{24, 16}));

    // A null handle gives an empty size and no error.
    EXPECT_EQ(createObject<CIcon>(nullptr, true)->getSize(), (gui::CSize{0, 0}));
}

class ResourceUris : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream script(VELMORA_GUI_TEST_DATA "/resources.rc");
        std::stringstream text;
        text << script.rdbuf();
        std::string error;
        // Both modules get the same script, so the URIs with and without a module number find the
        // same resources.
        for (wa::HMODULE module : {wa::GetModuleHandleW(nullptr), otherModule}) {
            ASSERT_TRUE(wa::LoadResourceScript(module, text.str(), VELMORA_GUI_TEST_DATA, &error)) << error;
        }
    }

    static wa::HICON load(const char* uri)
    {
        // The temporary pointer lives until the end of the full expression, so the URI stays valid
        // throughout the call.
        return gui::win32::loadIconFromUri(P<CURI>(createObject<CURI>(String(uri))).get(), 0);
    }

    // The URIs below spell this handle out in decimal as their host part, so the two numbers have
    // to change together.
    const wa::HMODULE otherModule = reinterpret_cast<wa::HMODULE>(std::uintptr_t{4194304});
};

TEST_F(ResourceUris, NameResourcesHandlesAndFiles)
{
    // A star marks a resource number; without one the last part is taken as a name. An empty host
    // goes without a module number.
    wa::HICON byId = load("winModRes:///*101");
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(createObject<CIcon>(byId, true)->getSize(), (gui::CSize{32, 32}));
    wa::HICON byName = load("winModRes://4194304/MAINICON");
    ASSERT_NE(byName, nullptr);
    // No CIcon takes this handle over, so the test destroys it itself.
    wa::DestroyIcon(byName);
    EXPECT_EQ(load("winModRes://4194304/NOSUCHICON"), nullptr);

    // The number is handed back as the handle without being looked up, so it need not belong to a
    // real icon.
    EXPECT_EQ(load("winHandle:///4660"), reinterpret_cast<wa::HICON>(std::uintptr_t{4660}));
    EXPECT_EQ(load("winHandle:"), nullptr);
    EXPECT_EQ(load("winModRes:"), nullptr);
    EXPECT_EQ(load("winModRes://"), nullptr);

    P<IURI> file = pathToURI(String::fromUTF8(VELMORA_GUI_TEST_DATA "/app.ico", -1));
    wa::HICON small = gui::win32::loadSmallIconFromUri(file.get(), 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(createObject<CIcon>(small, true)->getSize(), (gui::CSize{16, 16}));
    P<IURI> missing = pathToURI(String::fromUTF8(VELMORA_GUI_TEST_DATA "/missing.ico", -1));
    EXPECT_EQ(gui::win32::loadIconFromUri(missing.get(), 0), nullptr);
}

TEST_F(ResourceUris, MenusByNumberNameAndHandle)
{
    auto menu = [](const char* uri) {
        return gui::win32::loadMenuFromUri(P<CURI>(createObject<CURI>(String(uri))).get());
    };
    wa::HMENU file = menu("winModRes:///*101");
    ASSERT_NE(file, nullptr);
    wa::HMENU popup = wa::GetSubMenu(file, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(wa::GetMenuItemCount(popup), 3);
    EXPECT_EQ(wa::GetMenuItemID(popup, 2), 1002u);
    // Destroying a menu destroys its sub menus too, so popup needs no call of its own.
    wa::DestroyMenu(file);
    wa::HMENU view = menu("winModRes://4194304/MAINMENU");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(wa::GetMenuItemID(wa::GetSubMenu(view, 0), 0), 1101u);
    wa::DestroyMenu(view);
    EXPECT_EQ(menu("winModRes:///NOSUCHMENU"), nullptr);
    EXPECT_EQ(menu("winModRes:"), nullptr);
    EXPECT_EQ(menu("winHandle:///4660"), reinterpret_cast<wa::HMENU>(std::uintptr_t{4660}));
    P<IURI> fileUri = pathToURI(String::fromUTF8(VELMORA_GUI_TEST_DATA "/app.ico", -1));
    // Menus come from modules or handles only; a file URI gives null even though the file exists.
    EXPECT_EQ(gui::win32::loadMenuFromUri(fileUri.get()), nullptr);
    EXPECT_THROW(menu("winModRes://12x/*101"), CParseError);
}

TEST_F(ResourceUris, NumbersThatDoNotParseAreErrors)
{
    EXPECT_THROW(load("winModRes://12x/*1"), CParseError);
    EXPECT_THROW(load("winHandle:///46x"), CParseError);
}

} // namespace
