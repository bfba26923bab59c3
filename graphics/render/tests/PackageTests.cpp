// Skin packages: the archive's entries and their order, ids and uniques kept,
// shared shapes, the collection's id rules, damaged files; and the skins'
// XML rules.

#include "SkinTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/WXError.h"
#include "graphics/ZipResources.h"
#include "graphics/skin/Package.h"
#include "orvo/Exceptions.h"
#include "testsupport/StringText.h"
#include "testsupport/TempDir.h"

#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <string>

using namespace graphics::skin;
using testsupport::TempDir;

namespace {

// Lists the names in the order in which the entries are stored, which the tests compare as well.
std::vector<std::string> entryNames(const std::string& path)
{
    wxFileInputStream file(path);
    wxZipInputStream zip(file);
    std::vector<std::string> names;
    // GetNextEntry hands over ownership, so each pass frees its entry; null after the last one
    // ends the loop.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        names.push_back(entry->GetName().ToStdString());
    }
    return names;
}

orvo::P<CAnimationLayer> pictureLayer(const wxImage& image)
{
    auto layer = CAnimationLayer::create();
    layer->setAttachmentBitmap(wxBitmap(image));
    return layer;
}

// The returned node belongs to the document, which must outlive it. EXPECT is used because gtest's
// ASSERT macros cannot stand in a function that returns a value.
wxXmlNode* parse(wxXmlDocument& document, const char* text)
{
    wxStringInputStream input(text);
    EXPECT_TRUE(document.Load(input));
    return document.GetRoot();
}

} // namespace

TEST(SkinPackage, SavedEntriesComeInOrderWithTheirKinds)
{
    REQUIRE_DISPLAY();
    TempDir dir;
    auto package = CPackage::create();
    auto button = CButtonSkin::create("button");
    wxImage withAlpha = skintest::solidImage(4, 4, 10, 20, 30);
    // The alpha channel decides the kind of file: the pictures of hover and down have one and are
    // stored as PNG, while the opaque one of normal becomes a JPEG. The numbers follow the order
    // of writing, so normal, though filled first, gets image2.
    withAlpha.InitAlpha();
    button->findState("normal")->addLayer(pictureLayer(skintest::solidImage(4, 4, 200, 0, 0)));
    button->findState("hover")->addLayer(pictureLayer(withAlpha));
    auto named = CAnimationLayer::create();
    named->setNamedBitmap("face", wxBitmap(withAlpha));
    button->findState("down")->addLayer(named);
    package->addSkin(button);
    ASSERT_TRUE(package->save(dir.file("a.grskn")));
    // Skins write their states in order: hover, ..., down, ..., normal.
    EXPECT_EQ(entryNames(dir.file("a.grskn")),
              (std::vector<std::string>{"image0.png", "image1.png", "image2.jpg", "package.xml"}));

    auto plain = CPackage::create();
    // A skin without pictures adds no image entry, so only the XML remains.
    plain->addSkin(CShapeSkin::create("shape"));
    ASSERT_TRUE(plain->save(dir.file("b.grskn")));
    EXPECT_EQ(entryNames(dir.file("b.grskn")), (std::vector<std::string>{"package.xml"}));

    // Saving again numbers from 0 again.
    ASSERT_TRUE(package->save(dir.file("c.grskn")));
    // A counter carried over from the first save would begin with image3 here.
    EXPECT_EQ(entryNames(dir.file("c.grskn")).front(), "image0.png");
}

TEST(SkinPackage, ReadBackKeepsIdsUniquesAndSharedShapes)
{
    REQUIRE_DISPLAY();
    TempDir dir;
    auto shape = CShapeSkin::create("round");
    shape->findState("normal")->addLayer(pictureLayer(skintest::solidImage(3, 3, 0, 0, 255)));
    auto button = CButtonSkin::create("Blue");
    for (const char* state : {"normal", "hover"}) {
        auto custom = CCustomLayer::create();
        custom->id = "picture";
        // Both custom layers point to the same shape object, which is also added below as a skin
        // of its own.
        custom->shape = shape;
        button->findState(state)->addLayer(custom);
    }
    auto text = CTextLayer::create();
    text->colour = wxColour(1, 2, 3);
    text->shadowOffset = graphics::CDoublePoint(-2, 3);
    text->haloEnabled = true;
    text->horizontalAlignment = 0.5;
    button->findState("selected")->addLayer(text);
    auto package = CPackage::create();
    package->addSkin(button);
    package->addSkin(shape);
    ASSERT_TRUE(package->save(dir.file("p.grskn")));
    // The shape shared by the two layers is written once; as a skin of the
    // package itself it is written in full again.
    EXPECT_EQ(entryNames(dir.file("p.grskn")),
              (std::vector<std::string>{"image0.jpg", "image1.jpg", "package.xml"}));

    auto read = CPackage::create();
    read->load(dir.file("p.grskn"));
    // ASSERT, because skins 0 and 1 are fetched by index next.
    ASSERT_EQ(read->getSkinCount(), 2u);
    auto readButton = read->getSkin(0);
    EXPECT_EQ(readButton->getTypeName(), "buttonskin");
    EXPECT_EQ(readButton->getId(), "Blue");
    // Fresh skins draw their own unique ids, so equal values show that the saved ones were read
    // back.
    EXPECT_EQ(readButton->getUniqueId(), button->getUniqueId());
    EXPECT_EQ(read->getSkin(1)->getUniqueId(), shape->getUniqueId());
    // The raw pointers outlive the temporary smart pointers because readButton keeps its states,
    // and these keep their layers.
    auto* first = dynamic_cast<CCustomLayer*>(readButton->findState("normal")->getLayer(0).get());
    auto* second = dynamic_cast<CCustomLayer*>(readButton->findState("hover")->getLayer(0).get());
    ASSERT_TRUE(first && second && first->shape);
    // Identity and not mere equality: after reading, the two layers share one shape object again.
    EXPECT_EQ(first->shape.get(), second->shape.get());
    EXPECT_EQ(first->shape->getUniqueId(), shape->getUniqueId());
    EXPECT_EQ(first->id, "picture");
    ASSERT_EQ(first->shape->findState("normal")->getLayerCount(), 1u);
    auto* readText = dynamic_cast<CTextLayer*>(readButton->findState("selected")->getLayer(0).get());
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(readText->getColor(), wxColour(1, 2, 3));
    EXPECT_EQ(readText->getShadowRelPosition().y, 3);
    EXPECT_TRUE(readText->haloEnabled);
    EXPECT_DOUBLE_EQ(readText->horizontalAlignment, 0.5);
    EXPECT_EQ(read->findSkin("BLUE").get(), readButton.get());
    // A package answers an unknown id with null, whereas the collection throws.
    EXPECT_FALSE(read->findSkin("green"));
}

TEST(SkinPackages, IdsAreExactWhenAddingAndCaseFreeWhenSearching)
{
    REQUIRE_DISPLAY();
    auto collection = CPackages::create();
    auto upper = CPackage::create();
    upper->addSkin(CButtonSkin::create("Blue"));
    auto lower = CPackage::create();
    lower->addSkin(CButtonSkin::create("blue"));
    collection->addPackage(upper);
    collection->addPackage(lower);
    // "Blue" and "blue" differ when added, so both packages are accepted. The search ignores case
    // and matches both; the package added first wins.
    EXPECT_EQ(collection->findSkin("BLUE").get(), upper->getSkin(0).get());
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
    try {
        collection->findSkin("red");
        ADD_FAILURE() << "no error";
    } catch (const orvo::CError& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "Could not find skin");
    }

    // The package itself takes two skins with the same id, even of different types; the clash is
    // reported only when the package joins a collection.
    auto twice = CPackage::create();
    twice->addSkin(CButtonSkin::create("x"));
    twice->addSkin(CShapeSkin::create("x"));
    auto fresh = CPackages::create();
    try {
        fresh->addPackage(twice);
        ADD_FAILURE() << "no error";
    } catch (const wxutil::CWXError& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "Could not add package. Skin added twice? : x");
    }
    // The refused package left no id behind.
    auto single = CPackage::create();
    single->addSkin(CButtonSkin::create("x"));
    // Had "x" stayed registered after the refusal, this call would throw and fail the test.
    fresh->addPackage(single);
    EXPECT_EQ(fresh->getPackageCount(), 1u);
}

TEST(SkinPackages, DamagedFilesGiveEmptyPackages)
{
    REQUIRE_DISPLAY();
    TempDir dir;
    // A zip without package.xml, one whose XML breaks off, and a file that is no zip at all. Each
    // still counts as a package, which makes three; other.txt does not match the pattern.
    skintest::writeFile(dir.file("nopackage.grskn"), skintest::makeZip({{"image0.png", "x"}}));
    skintest::writeFile(dir.file("noxml.grskn"),
                        skintest::makeZip({{"package.xml", "<project><buttonskin"}}));
    skintest::writeFile(dir.file("nozip.grskn"), "plain");
    skintest::writeFile(dir.file("other.txt"), "not matched");
    auto collection = CPackages::create();
    collection->addDirectory(wxString(dir.path().string()), "*.grskn");
    EXPECT_EQ(collection->getPackageCount(), 3u);
    // A directory that does not exist adds nothing and raises no error.
    collection->addDirectory(dir.file("missing"), "*.grskn");
    EXPECT_EQ(collection->getPackageCount(), 3u);

    // Nested past the XML loader's 256 levels: no skins, as for damaged XML.
    std::string deep = "<project><shapeskin unique=\"1\"/>";
    // With the project element this makes 301 levels. The valid shapeskin stands before the
    // nesting, so a count of 0 shows that the whole document is refused, not read up to the limit.
    for (int i = 0; i < 300; ++i) {
        deep += "<x>";
    }
    for (int i = 0; i < 300; ++i) {
        deep += "</x>";
    }
    skintest::writeFile(dir.file("deep.grskn"), skintest::makeZip({{"package.xml", deep + "</project>"}}));
    auto deepPackage = CPackage::create();
    deepPackage->load(dir.file("deep.grskn"));
    EXPECT_EQ(deepPackage->getSkinCount(), 0u);

    // A "unique" that is no integer stops the reading.
    skintest::writeFile(
        dir.file("bad.grskn"),
        skintest::makeZip({{"package.xml", "<project><shapeskin unique=\"12x\"/></project>"}}));
    // Unlike broken XML, which loads as an empty package, a bad number leaves load as an
    // exception.
    EXPECT_THROW(CPackage::create()->load(dir.file("bad.grskn")), orvo::CParseError);

    // Every damaged fixture (the fuzz target's seeds) reads without a crash.
    std::size_t count = 0;
    for (const auto& file : std::filesystem::directory_iterator(RENDER_TEST_DATA_DIR "/grskn")) {
        auto package = CPackage::create();
        // Refusing with one of the library's own exceptions is a valid outcome here; an exception
        // of another type would escape and fail the test.
        try {
            package->load(file.path().string());
        } catch (const orvo::CException&) {
        }
        ++count;
    }
    // Keeps the loop from passing without having read anything, should the directory be empty.
    EXPECT_GE(count, 4u);
}

TEST(SkinXml, StatesLayersAndValuesReadByTheirRules)
{
    REQUIRE_DISPLAY();
    wxXmlDocument document;
    // State elements are matched without regard to case, so NORMAL fills "normal", and its name
    // attribute then renames that state. Layer elements are matched exactly, so "Text" is no text
    // layer. A decimal comma is accepted ("0,5" is 0.5), and "abc" reads as 0.
    wxXmlNode* root = parse(document, R"(<buttonskin id="b" unique="42"><states>
        <NORMAL name="pressed"><layers>
          <animation horzalign="0,5" vertalign="abc" uriprop="u"/>
          <Text/><text/><unknown/>
        </layers></NORMAL>
        <extra/>
      </states></buttonskin>)");
    auto skin = CButtonSkin::create();
    skin->readXml(root, graphics::CBase64Resources::create().get());
    EXPECT_EQ(skin->getId(), "b");
    EXPECT_EQ(skin->getUniqueId(), 42);
    EXPECT_FALSE(skin->findState("normal")); // renamed
    auto pressed = skin->findState("PRESSED");
    ASSERT_TRUE(pressed);
    ASSERT_EQ(pressed->getLayerCount(), 2u); // "Text" and "unknown" skipped
    auto* picture = dynamic_cast<CAnimationLayer*>(pressed->getLayer(0).get());
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->horizontalAlignment, 0.5);
    EXPECT_DOUBLE_EQ(picture->verticalAlignment, 0);
    // No picture was attached or named, and a null argument must give null.
    EXPECT_EQ(picture->getPicture(nullptr), nullptr);
    EXPECT_EQ(skin->findState("hover_low")->getLayerCount(), 0u);
    // The skin starts with six states; renaming one and meeting the unknown element "extra" leave
    // the number as it was.
    EXPECT_EQ(skin->getStateCount(), 6u);

    EXPECT_TRUE(createSkin("buttonskin"));
    // The factories compare type names exactly and return null for an unknown one.
    EXPECT_FALSE(createSkin("ButtonSkin"));
    EXPECT_FALSE(createLayer("Text"));
    EXPECT_EQ(CShapeSkin::create()->getStateCount(), 1u);
    // Fresh skins draw unique ids below 9999999999.
    for (int i = 0; i < 20; ++i) {
        // The bound exceeds 32 bits, hence the 64-bit type. The ids are drawn, so twenty skins are
        // only a sample of the range.
        const std::int64_t unique = CShapeSkin::create()->getUniqueId();
        EXPECT_GE(unique, 0);
        EXPECT_LT(unique, 9999999999);
    }
    // The space makes the name unacceptable; "face" in the package test is taken.
    EXPECT_THROW(CAnimationLayer::create()->setNamedBitmap("no name", wxBitmap(2, 2)), wxutil::CWXError);
}

TEST(SkinXml, ContentRectangleOfTheMargins)
{
    auto layer = CTextLayer::create();
    // Left 10, top 5, right 20 and bottom 15. A width of 130 less 10 and 20 leaves 100 free, and a
    // left factor of 0.5 turns half of it into margin: x = 100 + 10 + 50 = 160, width = 100 - 50 =
    // 50.
    layer->contentMargins = graphics::CScaleMargins(10, 5, 20, 15);
    layer->contentMargins.leftFactor = 0.5;
    const graphics::CDoubleRect c = layer->getContentRect(graphics::CDoubleRect(100, 200, 130, 80));
    // Free width 100: left grows by 50.
    EXPECT_DOUBLE_EQ(c.x, 160);
    EXPECT_DOUBLE_EQ(c.y, 205);
    EXPECT_DOUBLE_EQ(c.width, 50);
    // No vertical factor is set, so only the fixed margins count: 80 - 5 - 15 = 60.
    EXPECT_DOUBLE_EQ(c.height, 60);
    // Without content the size is just the fixed margins, 10 + 20; the factor adds nothing.
    EXPECT_DOUBLE_EQ(layer->getContentSizeWithMargins().width, 30);
}

// The default menu theme's package, as its README lists it.
TEST(ShippedSkin, MenuThemePackageHoldsItsSkins)
{
    REQUIRE_DISPLAY();
    auto package = CPackage::create();
    package->load(VELMORA_DATA_DIR "/themes/menu/default.grskn");
    ASSERT_EQ(package->getSkinCount(), 3u);
    auto button = package->findSkin("menu.button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTypeName(), "buttonskin");
    for (const char* name : {"hover", "hover_low", "down", "disabled", "normal", "selected"}) {
        auto state = button->findState(name);
        ASSERT_TRUE(state) << name;
        ASSERT_EQ(state->getLayerCount(), 2u) << name;
        auto* face = dynamic_cast<CAnimationLayer*>(state->getLayer(0).get());
        auto* text = dynamic_cast<CTextLayer*>(state->getLayer(1).get());
        // The order matters as well as the types: the face is layer 0 and the text layer 1.
        // ASSERT, since both pointers are used below.
        ASSERT_TRUE(face && text) << name;
        ASSERT_NE(face->getAttachmentBitmap(), nullptr) << name;
        EXPECT_TRUE(face->getAttachmentBitmap()->IsOk()) << name;
        EXPECT_FALSE(face->scaleMargins.isEmpty()) << name;
        // The standard-definition highlight is flat: no halo, no visible shadow.
        const bool flat = std::string(name) == "hover_low";
        EXPECT_EQ(text->haloEnabled, !flat) << name;
        // Compared with flat in both directions: hover_low must have a fully transparent shadow,
        // and the other five states must not.
        EXPECT_EQ(text->getShadowColor().Alpha() == 0, flat) << name;
    }
    // The hover tint: the hover face is bluer than the normal one.
    const wxImage normal = dynamic_cast<CAnimationLayer*>(button->findState("normal")->getLayer(0).get())
                               ->getAttachmentBitmap()
                               ->ConvertToImage();
    const wxImage hover = dynamic_cast<CAnimationLayer*>(button->findState("hover")->getLayer(0).get())
                              ->getAttachmentBitmap()
                              ->ConvertToImage();
    // Blue less red at one pixel is compared between the faces, so the test fixes the direction of
    // the tint but no exact colour. Both faces must be more than 30 pixels wide and 14 high.
    EXPECT_GT(hover.GetBlue(30, 14) - hover.GetRed(30, 14), normal.GetBlue(30, 14) - normal.GetRed(30, 14));
    auto shape = package->findSkin("menu.shape");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->getTypeName(), "shapeskin");
    EXPECT_EQ(shape->findState("normal")->getLayerCount(), 1u);
    // The movie thumbnail: the custom layer under the frame, frames alone
    // in the highlight states.
    auto thumbnail = package->findSkin("menu.thumbnail");
    ASSERT_TRUE(thumbnail);
    auto frame = thumbnail->findState("normal");
    // ASSERT, because layers 0 and 1 are fetched next.
    ASSERT_EQ(frame->getLayerCount(), 2u);
    EXPECT_TRUE(dynamic_cast<CCustomLayer*>(frame->getLayer(0).get()));
    EXPECT_TRUE(dynamic_cast<CAnimationLayer*>(frame->getLayer(1).get()));
    for (const char* name : {"hover", "hover_low"}) {
        ASSERT_EQ(thumbnail->findState(name)->getLayerCount(), 1u) << name;
    }
}
