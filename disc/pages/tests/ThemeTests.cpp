#include "ThemeTestSupport.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/ElementFactory.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/Theme.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicText.h"
#include "graphics/XmlValues.h"
#include "graphics/skin/SkinButton.h"
#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

using namespace tovrin::data;
using disctest::writeThemePackage;

namespace {

orvo::P<graphics::CGraphicElement> slot(const char* id, std::int32_t index)
{
    auto text = graphics::CGraphicText::create();
    text->setContentId(id);
    text->setContentIndex(index);
    return text;
}

// A "format" child with the attributes (null: absent) and a document.
void addFormat(wxXmlNode* formats, graphics::IResourceOutputStore* store, const char* name,
               const char* aspect, const char* usage, graphics::CGraphicContainer* document)
{
    wxXmlNode* node = graphics::newXmlChild(formats, name);
    if (aspect) {
        graphics::setXmlAttribute(node, "aspect-ratio", aspect);
    }
    if (usage) {
        graphics::setXmlAttribute(node, "usage", usage);
    }
    if (document) {
        document->writeXml(graphics::newXmlChild(node, "graphic-document"), store);
    }
}

orvo::P<graphics::CGraphicDocument> documentWith(const char* id, std::int32_t index)
{
    auto document = graphics::CGraphicDocument::create();
    document->addElement(slot(id, index));
    return document;
}

orvo::P<graphics::skin::CPackages> packagesWith(const orvo::P<graphics::skin::CSkin>& skin)
{
    auto package = graphics::skin::CPackage::create();
    package->addSkin(skin);
    auto packages = graphics::skin::CPackages::create();
    packages->addPackage(package);
    return packages;
}

wxBitmap picture(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 40, 90, 200);
    return wxBitmap(image);
}

} // namespace

TEST(ThemeFormat, ConstructorsKeepThePageRectangle)
{
    CThemeFormat plain;
    EXPECT_EQ(plain.getScreenType(), kScreen169);
    EXPECT_EQ(plain.getUsage(), kUsageMainMenu);
    const struct {
        std::int32_t screen;
        graphics::CDoubleRect box;
    } cases[] = {{kScreen169, {0, 0, 160, 90}}, {kScreen43, {0, 0, 160, 120}}, {5, {0, 0, 160, 160}}};
    for (const auto& c : cases) {
        CThemeFormat format(c.screen, kUsageSubMenu);
        EXPECT_EQ(format.getDocument()->getContentBox(), c.box) << c.screen;
    }
}

TEST(ThemeFormat, ReadXml)
{
    auto store = graphics::CBase64Resources::create();
    const struct {
        const char* aspect;
        const char* usage;
        std::int32_t screen;
        std::int32_t pageUsage;
        graphics::CDoubleRect box;
    } cases[] = {
        {"4:3", "submenu", kScreen43, kUsageSubMenu, {0, 0, 160, 120}},
        {nullptr, nullptr, kScreen169, kUsageMainMenu, {0, 0, 160, 90}},
        {"", "", kScreen169, kUsageMainMenu, {0, 0, 160, 90}},
        {"16:9", "chapter", kScreen169, kUsageChapter, {0, 0, 160, 90}},
        {"4:3", "Submenu", kScreen43, kUsageNone, {0, 0, 160, 120}}, // exact words only
        {"4/3", "none", kScreen169, kUsageNone, {0, 0, 160, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.aspect ? c.aspect : "-") << " " << (c.usage ? c.usage : "-"));
        auto stored = documentWith("$title.movie", 0);
        stored->setContentBox(graphics::CDoubleRect(3, 4, 50, 50));
        wxXmlNode formats(wxXML_ELEMENT_NODE, "formats");
        addFormat(&formats, store.get(), "format", c.aspect, c.usage, stored.get());
        CThemeFormat format;
        format.readXml(formats.GetChildren(), store.get());
        EXPECT_EQ(format.getScreenType(), c.screen);
        EXPECT_EQ(format.getUsage(), c.pageUsage);
        EXPECT_EQ(format.getDocument()->getElementCount(), 1);
        EXPECT_EQ(format.getDocument()->getContentBox(), c.box);
    }
}

TEST(ThemeFormat, CountMovieSlots)
{
    CThemeFormat format;
    EXPECT_EQ(format.countMovieSlots(), 0);
    const auto document = format.getDocument();
    document->addElement(slot("$title", 7));
    document->addElement(slot("$dependent.movie", 9));
    EXPECT_EQ(format.countMovieSlots(), 0);
    for (std::int32_t i : {0, 1, 2}) {
        document->addElement(slot("$title.movie", i));
    }
    for (std::int32_t i : {1, 2, 3}) {
        document->addElement(slot("$image.movie", i));
    }
    document->addElement(slot("$Image.movie", 8)); // exact ids only
    EXPECT_EQ(format.countMovieSlots(), 4);
}

TEST(GraphicElementFactory, TypeNames)
{
    CGraphicElementFactory factory;
    const struct {
        const char* name;
        const char* made; // type name of the result, null for none
    } cases[] = {
        {"tovrin-state-button-action", "tovrin-state-button-action"},
        {"TOVRIN-STATE-BUTTON-ACTION", "tovrin-state-button-action"},
        {"", "tovrin-state-button-action"},
        {"Movie-Image", "movie-image"},
        {"movie-image", "movie-image"},
        {"skin-button", nullptr},
        {"movie-images", nullptr},
    };
    for (const auto& c : cases) {
        const orvo::P<graphics::CGraphicElement> element = factory.createElement(c.name);
        if (!c.made) {
            EXPECT_FALSE(element) << c.name;
            continue;
        }
        ASSERT_TRUE(element) << c.name;
        EXPECT_EQ(element->getTypeName(), c.made);
    }
    // Held: the casts give plain pointers.
    const orvo::P<graphics::CGraphicElement> plain = factory.createElement("");
    auto button = orvo::dynamicCast<CGraphicActionButton>(plain.get());
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->getElement());
    const orvo::P<graphics::CGraphicElement> movie = factory.createElement("movie-image");
    auto image = orvo::dynamicCast<CGraphicMovieImage>(movie.get());
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->getMovie());
}

TEST(Theme, DefaultFormats)
{
    CTheme theme;
    const std::pair<std::int32_t, std::int32_t> order[] = {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}};
    ASSERT_EQ(theme.getFormats().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(theme.getFormats()[i]->getScreenType(), order[i].first) << i;
        EXPECT_EQ(theme.getFormats()[i]->getUsage(), order[i].second) << i;
    }
    EXPECT_EQ(theme.findFormat(0, 3), theme.getFormats()[5]);
    EXPECT_EQ(theme.findFormat(1, 1), theme.getFormats()[1]);
    EXPECT_EQ(theme.findFormat(2, 1), nullptr);
    EXPECT_EQ(theme.findFormat(0, 4), nullptr);
    EXPECT_EQ(theme.getName(), "");
    EXPECT_EQ(theme.getDocument()->getElementCount(), 0);
}

TEST(Theme, LoadReplacesTheFormatsItHas)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("simple.tovrintheme");
    writeThemePackage(path, [](wxXmlNode* root, graphics::IResourceOutputStore* store) {
        store->writeBitmap(root, "attachment-thumbnail", picture(32, 18), wxFileName(), nullptr);
        documentWith("$title", 0)->writeXml(graphics::newXmlChild(root, "DOCUMENT"), store);
        wxXmlNode* formats = graphics::newXmlChild(root, "formats");
        addFormat(formats, store, "format", "16:9", "submenu", documentWith("$title.movie", 1).get());
        addFormat(formats, store, "Format", "4:3", "mainmenu", documentWith("$play", 0).get());
        addFormat(formats, store, "format", "16:9", "chapter", documentWith("$up", 0).get()); // no such pair
        addFormat(formats, store, "format", "4:3", "none", documentWith("$next", 0).get());
        addFormat(formats, store, "format", "4:3", "none", documentWith("$prev", 0).get()); // later wins
    });
    CTheme theme;
    const std::vector<orvo::P<CThemeFormat>> before = theme.getFormats();
    ASSERT_TRUE(theme.load(nullptr, wxFileName(wxString::FromUTF8(path)), false));
    EXPECT_EQ(theme.getName(), "simple");
    EXPECT_FALSE(theme.isThumbnailOnly());
    ASSERT_TRUE(theme.getThumbnail());
    EXPECT_EQ(theme.getThumbnail()->GetWidth(), 32);
    ASSERT_EQ(theme.getDocument()->getElementCount(), 1);
    EXPECT_EQ(theme.getDocument()->getElement(0)->getContentId(), "$title");

    const auto& formats = theme.getFormats();
    ASSERT_EQ(formats.size(), 6u);
    for (std::size_t i : {1u, 2u, 3u, 4u}) {
        EXPECT_EQ(formats[i], before[i]) << i; // left in place
    }
    EXPECT_NE(formats[5], before[5]);
    EXPECT_EQ(formats[5]->getDocument()->getElement(0)->getContentIndex(), 1);
    EXPECT_EQ(theme.findFormat(0, 3), formats[5]);
    EXPECT_EQ(formats[0]->getDocument()->getElement(0)->getContentId(), "$prev");

    // Only the thumbnail: document and formats stay.
    writeThemePackage(
        dir.file("thumb.tovrintheme"), [](wxXmlNode* root, graphics::IResourceOutputStore* store) {
            store->writeBitmap(root, "attachment-thumbnail", picture(20, 10), wxFileName(), nullptr);
            graphics::newXmlChild(root, "document");
            addFormat(graphics::newXmlChild(root, "formats"), store, "format", "16:9", "submenu", nullptr);
        });
    const auto document = theme.getDocument();
    const auto kept = theme.getFormats();
    ASSERT_TRUE(theme.load(nullptr, wxFileName(wxString::FromUTF8(dir.file("thumb.tovrintheme"))), true));
    EXPECT_TRUE(theme.isThumbnailOnly());
    EXPECT_EQ(theme.getThumbnail()->GetWidth(), 20);
    EXPECT_EQ(theme.getDocument(), document);
    EXPECT_EQ(theme.getDocument()->getElementCount(), 1);
    EXPECT_EQ(theme.getFormats(), kept);
    EXPECT_EQ(theme.getName(), "thumb");
}

TEST(Theme, SkinsComeFromThePackages)
{
    disctest::registerElementFactories();
    testsupport::TempDir dir;
    auto skin = graphics::skin::CButtonSkin::create("test.menu.button");
    const std::string path = dir.file("skinned.tovrintheme");
    writeThemePackage(path, [&](wxXmlNode* root, graphics::IResourceOutputStore* store) {
        auto document = graphics::CGraphicDocument::create();
        auto button = graphics::skin::CGraphicSkinButton::create(skin);
        button->setContentId("$play");
        document->addElement(button);
        addFormat(graphics::newXmlChild(root, "formats"), store, "format", "16:9", "mainmenu",
                  document.get());
    });
    {
        // The package holds only the id.
        CTheme theme;
        const auto packages = packagesWith(skin);
        ASSERT_TRUE(theme.load(packages.get(), wxFileName(wxString::FromUTF8(path)), false));
        const auto read = orvo::dynamicCast<graphics::skin::CGraphicSkinButton>(
            theme.findFormat(0, 1)->getDocument()->getElement(0).get());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->getSkin(), skin);
    }
    CTheme theme;
    const auto others = packagesWith(graphics::skin::CButtonSkin::create("other"));
    try {
        theme.load(others.get(), wxFileName(wxString::FromUTF8(path)), false);
        FAIL() << "an unknown skin id loads";
    } catch (const orvo::CError& error) {
        EXPECT_EQ(wxutil::toWxString(error.getText()), "Could not find skin");
    }
    EXPECT_TRUE(wxLog::IsEnabled()); // logging is back after the error
    EXPECT_EQ(theme.getName(), "");
}

TEST(Theme, DamagedPackagesLoadNothing)
{
    testsupport::TempDir dir;
    CTheme theme;
    const std::string good = dir.file("good.tovrintheme");
    writeThemePackage(good, [](wxXmlNode* root, graphics::IResourceOutputStore* store) {
        documentWith("$title", 0)->writeXml(graphics::newXmlChild(root, "document"), store);
    });
    ASSERT_TRUE(theme.load(nullptr, wxFileName(wxString::FromUTF8(good)), false));

    // A package without theme.xml, with broken XML, with a theme.xml above
    // 8 MiB, with a picture above 4096 pixels a side, no file at all.
    {
        wxFileOutputStream file(wxString::FromUTF8(dir.file("empty.tovrintheme")));
        wxZipOutputStream zip(file, -1, wxConvLocal);
        zip.PutNextEntry("other.xml");
        zip.Write("<theme/>", 8);
    }
    {
        wxFileOutputStream file(wxString::FromUTF8(dir.file("broken.tovrintheme")));
        wxZipOutputStream zip(file, -1, wxConvLocal);
        zip.PutNextEntry("theme.xml");
        zip.Write("<theme><document>", 17);
    }
    {
        wxFileOutputStream file(wxString::FromUTF8(dir.file("large.tovrintheme")));
        wxZipOutputStream zip(file, -1, wxConvLocal);
        zip.PutNextEntry("theme.xml");
        const std::string text = "<theme>" + std::string(CTheme::kMaxThemeXmlBytes, ' ') + "</theme>";
        zip.Write(text.data(), text.size());
    }
    writeThemePackage(
        dir.file("huge.tovrintheme"), [](wxXmlNode* root, graphics::IResourceOutputStore* store) {
            store->writeBitmap(root, "attachment-thumbnail", picture(4097, 2), wxFileName(), nullptr);
        });
    dir.write("notzip.tovrintheme", "not a zip archive");
    for (const char* name : {"empty", "broken", "large", "huge", "notzip", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(theme.load(
            nullptr, wxFileName(wxString::FromUTF8(dir.file(std::string(name) + ".tovrintheme"))), false));
        EXPECT_TRUE(wxLog::IsEnabled());
        EXPECT_EQ(theme.getName(), "good");
        EXPECT_EQ(theme.getDocument()->getElementCount(), 1);
    }
}
