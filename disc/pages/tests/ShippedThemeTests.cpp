// The default menu theme as the program ships it: loaded with the shipped
// skins, main pages built and drawn, its highlight states flat, and the
// package written again by its writer, entry for entry the same.

#include "ThemeTestSupport.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/Page.h"
#include "tovrin/data/Theme.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicText.h"
#include "graphics/skin/SkinButton.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <map>
#include <set>

using namespace tovrin::data;

namespace {

// The pieces are joined as adjacent string literals, so VELMORA_DATA_DIR has to be defined by the
// build as a quoted string.
const wxString kMenuFolder = VELMORA_DATA_DIR "/themes/menu";

orvo::P<graphics::skin::CPackages> shippedSkins()
{
    auto packages = graphics::skin::CPackages::create();
    packages->addDirectory(kMenuFolder, "*.grskn");
    return packages;
}

orvo::P<CTheme> shippedTheme()
{
    // The factories are registered before load() so that the elements described in the package can
    // be created. A failed load gives null, which the tests assert on before they use the theme.
    disctest::registerElementFactories();
    auto theme = orvo::createObject<CTheme>();
    const auto skins = shippedSkins();
    if (!theme->load(skins.get(), wxFileName(kMenuFolder, "simplemenu.tovrintheme"), false)) {
        return nullptr;
    }
    return theme;
}

// A slideshow movie with a picture of a beach at dusk as its thumbnail.
orvo::P<CSlideshow> slideshowMovie()
{
    auto movie = newSlideshow();
    movie->title = "Slideshow";
    wxImage picture(320, 180);
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Rows 0 to 110 are sky, the rest sea. Red falls in the sky from 250 to 213 (250 - 60
            // * 110 / 180) and is 30 in the sea, so a red value above 150 tells that sky was
            // drawn.
            const bool sea = y > 110;
            const double t = y / 180.0;
            picture.SetRGB(x, y, sea ? 30 : static_cast<unsigned char>(250 - 60 * t),
                           sea ? static_cast<unsigned char>(90 + x / 8)
                               : static_cast<unsigned char>(150 - 40 * t),
                           sea ? 150 : static_cast<unsigned char>(90 + 60 * t));
        }
    }
    movie->setThumbnailLarge(wxBitmap(picture));
    // 80 by 45 keeps the 16:9 shape of the 320 by 180 picture.
    movie->setThumbnail(wxBitmap(picture.Scale(80, 45)));
    return movie;
}

// The page drawn to a picture of the size, the page rectangle stretched.
wxImage render(graphics::CGraphicContainer& document, int width, int height)
{
    const graphics::CDoubleRect box = document.getContentBox();
    wxBitmap bitmap(width, height, 32);
    {
        // The inner block ends the DC before the bitmap is converted: while a bitmap is selected
        // into a DC, its pixels may not be complete or readable.
        graphics::CMemoryEffectDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        graphics::CMatrixStack stack;
        // The translation is nested inside the scaling, so it is in page units: the box's top left
        // corner moves to 0,0 first and the result is stretched to the bitmap. The two factors are
        // independent, so proportions are kept only if the sizes agree. The box must not be empty,
        // as its sides are divisors.
        stack.push(graphics::CTransformMatrix::scaling(width / box.width, height / box.height));
        stack.push(graphics::CTransformMatrix::translation(-box.x, -box.y));
        graphics::CPaintContext context(&dc, &document);
        context.matrix = stack.getMatrix();
        // The target is given in bitmap pixels, whereas the rectangle passed to paintInRect() is
        // in page units.
        context.targetRect = graphics::CDoubleRect(0, 0, width, height);
        context.visibleRect = context.targetRect;
        context.unitMode = graphics::CPaintContext::kUnitModePixels;
        document.paintInRect(context, box);
    }
    return bitmap.ConvertToImage();
}

void saveScreenshot(const wxImage& image, const char* name)
{
    // An existing directory is fine here; failure to create one throws and fails the test. Writing
    // needs wxWidgets' PNG handler to be registered beforehand.
    std::filesystem::create_directories(DISC_SCREENSHOTS);
    image.SaveFile(wxString(DISC_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG);
}

// Entry name to bytes.
std::map<std::string, std::string> entries(const std::string& path)
{
    std::map<std::string, std::string> result;
    // The zip stream reads through this file stream, so the file is declared first and destroyed
    // last.
    wxFileInputStream file(wxString::FromUTF8(path));
    wxZipInputStream zip(file, wxConvLocal);
    // GetNextEntry() hands over ownership of the entry, and null ends the loop. A file that cannot
    // be read therefore yields an empty map rather than an error.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        std::string bytes;
        char buffer[65536];
        while (!zip.Eof()) {
            zip.Read(buffer, sizeof buffer);
            bytes.append(buffer, zip.LastRead());
            // A read error can deliver nothing without setting the end-of-file state; without this
            // exit the loop would then run forever.
            if (zip.LastRead() == 0) {
                break;
            }
        }
        // If a name occurs twice, the later entry replaces the earlier one.
        result[std::string(entry->GetName().utf8_str())] = bytes;
    }
    return result;
}

} // namespace

TEST(ShippedTheme, LoadsWithTheShippedSkins)
{
    const auto theme = shippedTheme();
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->getName(), "simplemenu");
    ASSERT_TRUE(theme->getThumbnail());
    EXPECT_GT(theme->getDocument()->getElementCount(), 0);
    // Pairs of screen type and usage: three usages are checked for screen 0, and usage 1 alone for
    // screen 1. The format is asserted before it is used because the search may find nothing.
    for (const auto& [screen, usage] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 2}, std::pair{0, 3}}) {
        const auto format = theme->findFormat(screen, usage);
        ASSERT_TRUE(format);
        EXPECT_GT(format->getDocument()->getElementCount(), 0) << screen << " " << usage;
    }
    EXPECT_EQ(theme->findFormat(0, 1)->countMovieSlots(), 1);
    EXPECT_EQ(theme->findFormat(1, 1)->countMovieSlots(), 1);
    EXPECT_EQ(theme->findFormat(0, 2)->countMovieSlots(), 4);
}

TEST(ShippedTheme, MainPagesForOneSlideshow)
{
    const auto theme = shippedTheme();
    ASSERT_TRUE(theme);
    const auto movie = slideshowMovie();
    const struct {
        std::int32_t screen;
        int width;
        int height;
        const char* screenshot;
    } cases[] = {{kScreen169, 1050, 576, "disc_theme_main_169.png"},
                 {kScreen43, 720, 576, "disc_theme_main_43.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenshot);
        auto page = newPage("mainpage");
        // The page gets its rectangle before it is built; the check after the build makes sure
        // that the theme has not replaced it.
        page->getDocument()->setContentBox(pageRect(c.screen, 160));
        page->setMain(true);
        page->setUsage(kUsageMainMenu);
        // Goes in as the index of the first movie to place and comes back past the last one
        // placed. The main format has one slot and there is one movie, so 0 becomes 1.
        std::int32_t start = 0;
        page->buildFromTheme(theme.get(), theme->findFormat(c.screen, kUsageMainMenu).get(),
                             page->getDocument().get(), &start, {movie}, {}, "Summer 2024", -1);
        EXPECT_EQ(start, 1);
        const auto document = page->getDocument();
        EXPECT_EQ(document->getContentBox(), pageRect(c.screen, 160));

        std::vector<CGraphicActionButton*> buttons;
        std::vector<wxString> texts;
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            const auto element = document->getElement(i);
            if (auto* button = orvo::dynamicCast<CGraphicActionButton>(element.get())) {
                buttons.push_back(button);
            }
            if (auto* text = dynamic_cast<graphics::CGraphicText*>(element.get())) {
                texts.push_back(text->getPlainText());
            }
        }
        // Two buttons and, below, a set of two different actions: together they show that play and
        // play-all occur exactly once each.
        ASSERT_EQ(buttons.size(), 2u);
        std::set<std::int32_t> actions;
        for (CGraphicActionButton* button : buttons) {
            actions.insert(button->getAction()->getType());
            // The play button must name the movie by id and also show that very object in its
            // embedded image. The other button, play-all, carries the label and the focus tag.
            if (button->getAction()->getType() == kActionPlay) {
                EXPECT_EQ(button->getAction()->getMovieId(), movie->id);
                auto* image = orvo::dynamicCast<CGraphicMovieImage>(button->getElement().get());
                ASSERT_TRUE(image);
                EXPECT_EQ(image->getMovie(), movie);
            } else {
                EXPECT_EQ(button->getLabel(), "Play");
                EXPECT_TRUE(button->hasTag("focused-control"));
            }
        }
        EXPECT_EQ(actions, (std::set<std::int32_t>{kActionPlay, kActionPlayAll}));
        // Compared in element order: the caption handed to buildFromTheme() first, then the title
        // of the movie.
        EXPECT_EQ(texts, (std::vector<wxString>{"Summer 2024", "Slideshow"}));

        const wxImage image = render(*document, c.width, c.height);
        saveScreenshot(image, c.screenshot);
        // The thumbnail's middle shows the movie's sky; the corner the
        // theme's dark background, not the black the picture started with.
        const int cx = c.width / 2;
        // With a height of 576 this is row 213 for 16:9 and row 230 for 4:3. The point has to fall
        // on the sky part of the thumbnail, so a theme with a moved thumbnail needs new factors.
        const int cy = int(c.height * (c.screen == kScreen169 ? 0.37 : 0.40));
        EXPECT_GT(image.GetRed(cx, cy), 150) << "movie picture at the thumbnail's centre";
        // Black has 0 in every channel and would fail both this comparison and the next, so an
        // unpainted corner is noticed.
        EXPECT_GT(image.GetBlue(4, c.height - 4), image.GetRed(4, c.height - 4));
        EXPECT_GT(int(image.GetBlue(4, c.height - 4)), 10);
    }
}

TEST(ShippedTheme, HighlightStatesAreFlat)
{
    const auto skins = shippedSkins();
    for (const char* id : {"menu.button", "menu.thumbnail"}) {
        SCOPED_TRACE(id);
        const auto state = skins->findSkin(id)->findState("hover_low");
        ASSERT_TRUE(state);
        // One set for the whole state, shared by text and picture layers: the limit of two colours
        // holds for all of them together.
        std::set<std::uint32_t> colours;
        std::size_t pictures = 0;
        for (std::size_t i = 0; i < state->getLayerCount(); ++i) {
            const auto layer = state->getLayer(i);
            if (auto* text = dynamic_cast<graphics::skin::CTextLayer*>(layer.get())) {
                const wxColour c = text->getColor();
                // GetRGB() leaves out alpha, so a text colour and an equal pixel colour count
                // once.
                colours.insert(c.GetRGB());
                EXPECT_FALSE(text->haloEnabled);
                EXPECT_EQ(text->getShadowColor().Alpha(), 0);
                continue;
            }
            auto* picture = dynamic_cast<graphics::skin::CAnimationLayer*>(layer.get());
            // Any layer that is not text must be a picture with a bitmap; another kind of layer
            // fails the test here.
            ASSERT_TRUE(picture && picture->getAttachmentBitmap());
            ++pictures;
            const wxImage image = picture->getAttachmentBitmap()->ConvertToImage();
            // GetAlpha() may be called only on an image that has an alpha channel, so this is
            // asserted before the pixel loop.
            ASSERT_TRUE(image.HasAlpha());
            for (int y = 0; y < image.GetHeight(); ++y) {
                for (int x = 0; x < image.GetWidth(); ++x) {
                    const unsigned alpha = image.GetAlpha(x, y);
                    // Half-transparent edge pixels, as smoothing leaves them, would blend with
                    // what lies below into further colours. Pixels are either fully there or
                    // absent.
                    ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y << " alpha " << alpha;
                    // The colour stored under a fully transparent pixel is not visible and is not
                    // counted.
                    if (alpha == 255) {
                        colours.insert(
                            wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetRGB());
                    }
                }
            }
        }
        // Also keeps the test from passing on a state without layers, where the colour set would
        // be empty and within its limit.
        EXPECT_EQ(pictures, 1u);
        EXPECT_LE(colours.size(), 2u);
    }
}

TEST(ShippedTheme, WriterReproducesThePackage)
{
    testsupport::TempDir dir;
    const std::string written = dir.file("simplemenu.tovrintheme");
    testsupport::ChildProcess writer(MENU_THEME_WRITER,
                                     {VELMORA_SOURCE_DATA "/themes/menu/simplemenu.theme.src.xml",
                                      VELMORA_SOURCE_DATA "/themes/menu", written});
    // The package is complete only once the writer has exited, so the wait must come before the
    // file is read.
    ASSERT_EQ(writer.wait(), 0);
    // The reference comes from the source data folder, not from the data folder the other tests
    // load from. Entries are compared unpacked, so differences in compression or in entry times do
    // not matter.
    const auto committed = entries(VELMORA_SOURCE_DATA "/themes/menu/simplemenu.tovrintheme");
    const auto fresh = entries(written);
    // Two unreadable packages would both give empty maps and compare equal; this rules that out.
    ASSERT_FALSE(committed.empty());
    // With equal counts, finding every committed name in the new package is enough: there is no
    // room for an extra entry, so no loop in the other direction is needed.
    ASSERT_EQ(committed.size(), fresh.size());
    for (const auto& [name, bytes] : committed) {
        const auto other = fresh.find(name);
        ASSERT_NE(other, fresh.end()) << name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the entry's name and not its raw
        // bytes.
        EXPECT_TRUE(other->second == bytes) << name << " differs";
    }
}
