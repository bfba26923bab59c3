/*
 * Checks how pictures, memory blocks, rich text and shared objects are stored in XML as base64 and
 * read back. A typical test lets a CBase64Resources write into an XML node and then reads that
 * node, often with a new store, so that nothing remembered by the writer can help the reader.
 * CPictureSource carries the original bytes of a picture from a read to the next write, which
 * spares it another lossy encoding. Shared objects are recognised by their unique id, so the tests
 * also make sure that ids do not repeat. The last tests run whole fixture documents, intact and
 * randomly damaged, through the reader.
 */
#include "TestKinds.h"

#include "../fuzz/DocumentReadBody.h"
#include "graphics/Base64Resources.h"
#include "graphics/GraphicDummy.h"
#include "graphics/GraphicImage.h"
#include "graphics/SkinManager.h"
#include "orvo/Exceptions.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace graphics;
using testkinds::CTestBox;

namespace {

// Reads a fixture as UTF-8 and returns it as UTF-8 bytes. A file that cannot be opened is recorded
// as a failure under its name, but the calling test goes on.
std::string readFixture(const char* name)
{
    wxFFile file(wxString(GRAPHICS_TEST_DATA_DIR) + "/" + name, "rb");
    wxString text;
    EXPECT_TRUE(file.IsOpened()) << name;
    file.ReadAll(&text, wxConvUTF8);
    return std::string(text.utf8_str());
}

std::string errorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orvo::CException& e) {
        return wxutil::toWxString(e.getText()).ToStdString();
    }
    return "<no error>";
}

// Makes a picture of one colour. With alpha the pixels are partly transparent, and this is what
// makes the store choose png over jpg.
wxImage solidImage(int w, int h, bool withAlpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 40, 90, 200);
    if (withAlpha) {
        image.InitAlpha();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                image.SetAlpha(x, y, 100);
            }
        }
    }
    return image;
}

// An object that reports a chosen id, to provoke the type check.
class CFixedId : public orvo::CObject, public virtual IReusableResource {
public:
    explicit CFixedId(std::int64_t id) : m_id(id) {}
    // The attribute shows whether the object was written in full or merely referred to by its id.
    void writeXml(wxXmlNode* node, IResourceOutputStore*) override { node->AddAttribute("content", "x"); }
    void readXml(wxXmlNode*, IResourceInputStore*) override { ++reads; }
    std::int64_t getUniqueId() const override { return m_id; }
    // Counts the reads that reached this object, so a test can tell whether its own XML was used.
    int reads = 0;

private:
    std::int64_t m_id;
};

} // namespace

TEST(Base64, LengthsAndAlphabet)
{
    // The three bytes give the 6-bit values 62, 63, 60 and 0, which puts both special characters,
    // + and /, into the text. Prefixes of one and two bytes cover the incomplete groups, which are
    // written without padding.
    const std::uint8_t bytes[] = {0xfb, 0xff, 0x00};
    struct Case {
        std::size_t count;
        const char* text;
    } cases[] = {{0, ""}, {1, "+w"}, {2, "+/8"}, {3, "+/8A"}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(bytes, c.count), c.text);
        auto back = base64Decode(c.text);
        // Text of length 0 decodes to an empty result, which is different from no result.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size(), c.count);
    }
    // White space inside the text and = signs at its end are skipped, so wrapped and padded base64
    // from elsewhere can be read.
    auto padded = base64Decode(" +/\n8A\t==");
    ASSERT_TRUE(padded);
    EXPECT_EQ(*padded, std::vector<std::uint8_t>(bytes, bytes + 3));
    EXPECT_FALSE(base64Decode("+/8A*"));
    // A data character after the padding makes the text invalid, as do characters outside the
    // alphabet, ASCII or not.
    EXPECT_FALSE(base64Decode("+w=A"));
    EXPECT_FALSE(base64Decode(wxString::FromUTF8("+wä")));
}

TEST(Base64Store, MemoryBlocks)
{
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "e");
    CMemoryBlock empty;
    store->writeMemory(&node, "empty", empty);
    // An empty block reads back as none, the same answer as for a child that does not exist.
    EXPECT_FALSE(store->readMemory(&node, "empty"));

    CMemoryBlock block(2);
    // reserve gives room to write into. The size of 3 found after the round trip rests on the grow
    // call that follows the writes.
    std::uint8_t* at = block.reserve(3);
    at[0] = 1;
    at[1] = 2;
    at[2] = 3;
    block.grow(3);
    // Growing leaves at least 1024 spare bytes beyond what is needed, so that a run of small
    // additions does not reallocate each time.
    EXPECT_GE(block.getCapacity(), 3u + 1024u);
    CMemoryBlock shared = block;
    // Copying a block shares its bytes and raises the count to 2; it does not duplicate them.
    EXPECT_EQ(shared.getReferenceCount(), 2);
    store->writeMemory(&node, "data", block);
    // Child names are found without regard to case.
    wxXmlNode* child = findXmlChild(&node, "DATA");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetChildren(), nullptr);
    EXPECT_EQ(child->GetChildren()->GetType(), wxXML_CDATA_SECTION_NODE);
    EXPECT_EQ(child->GetChildren()->GetContent(), "AQID");
    auto back = store->readMemory(&node, "data");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getSize(), 3u);
    EXPECT_EQ(back->getData()[2], 3);
    EXPECT_FALSE(store->readMemory(&node, "missing"));
}

TEST(Base64Store, PngJpgAndExtensions)
{
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "e");
    store->writeBitmap(&node, "alpha", wxBitmap(solidImage(8, 6, true), 32), wxFileName(), nullptr);
    store->writeBitmap(&node, "photo", wxBitmap(solidImage(8, 6, false), 24), wxFileName(), nullptr);
    EXPECT_EQ(findXmlChild(&node, "alpha")->GetAttribute("extension"), "png");
    EXPECT_EQ(findXmlChild(&node, "photo")->GetAttribute("extension"), "jpg");
    EXPECT_FALSE(store->isForcePng());
    store->setForcePng(true);
    EXPECT_FALSE(store->isForcePng());

    // The file name goes in as the place to look and comes back changed, hence the check further
    // down that it is no longer valid.
    wxFileName fn("/some/where.png");
    auto alpha = store->readImageReference(&node, "alpha", fn, nullptr);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->GetWidth(), 8);
    EXPECT_TRUE(alpha->ConvertToImage().HasAlpha());
    EXPECT_FALSE(fn.IsOk()); // the picture now comes from the document
    auto photo = store->readImageReference(&node, "photo", fn, nullptr);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->GetHeight(), 6);

    // AddAttribute appends without replacing, so the old attribute is deleted first; otherwise two
    // would exist and the first would be found.
    findXmlChild(&node, "alpha")->DeleteAttribute("extension");
    findXmlChild(&node, "alpha")->AddAttribute("extension", "PNG");
    EXPECT_TRUE(store->readImageReference(&node, "alpha", fn, nullptr));
    findXmlChild(&node, "alpha")->DeleteAttribute("extension");
    // Only the label changes here and the png data stays intact, so it is the extension that makes
    // the read give none.
    findXmlChild(&node, "alpha")->AddAttribute("extension", "gif");
    EXPECT_FALSE(store->readImageReference(&node, "alpha", fn, nullptr));
    EXPECT_FALSE(store->readBitmap(&node, "photo", wxBITMAP_TYPE_PNG, fn, nullptr)); // wrong kind gives none
}

TEST(Base64Store, PictureHeadersBoundMemory)
{
    // A png header that claims 100000 x 100000 pixels is refused before decoding.
    const std::uint8_t header[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,
                                   0,    13,  'I',  'H',  'D',  'R',  0,    1,    0x86, 0xa0,
                                   0,    1,   0x86, 0xa0, 8,    6,    0,    0,    0};
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "e");
    store->writeBase64Bytes(&node, "huge", header, sizeof header);
    wxFileName fn;
    // At 4 bytes a pixel this picture would need about 40 GB, requested by a header of a few
    // bytes.
    EXPECT_FALSE(store->readBitmap(&node, "huge", wxBITMAP_TYPE_PNG, fn, nullptr));
    std::uint32_t w = 0, h = 0;
    // The dimensions can be read from the header alone, so the size is known without decoding a
    // pixel.
    EXPECT_TRUE(readPictureDimensions(header, sizeof header, wxBITMAP_TYPE_PNG, w, h));
    EXPECT_EQ(w, 100000u);
}

TEST(Base64Store, FileReferences)
{
    wxString path = wxFileName::CreateTempFileName("velmora-store");
    // CreateTempFileName creates the file to reserve its name. It is removed because the picture
    // goes to the same name with an extension, and the empty file would stay behind.
    wxRemoveFile(path);
    path += ".png";
    ASSERT_TRUE(solidImage(5, 5, true).SaveFile(path, wxBITMAP_TYPE_PNG));
    wxFileName source(path);
    wxBitmap bitmap(solidImage(5, 5, true), 32);

    orvo::P<CBase64Resources> refs = CBase64Resources::create();
    refs->setUseFileReferences(true);
    wxXmlNode node(wxXML_ELEMENT_NODE, "e");
    refs->writeBitmap(&node, "pic", bitmap, source, nullptr);
    // With file references on and the source file present, nothing goes into the XML; the file
    // name is enough to load the picture again.
    EXPECT_EQ(node.GetChildren(), nullptr);
    // A copy, because the read may clear the name it is given.
    wxFileName fn = source;
    auto loaded = refs->readImageReference(&node, "pic", fn, nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetWidth(), 5);

    // A store with default settings embeds the picture even though its file exists. This also puts
    // a "pic" child into the node, which gives the last check below something to ignore.
    orvo::P<CBase64Resources> embed = CBase64Resources::create();
    embed->writeBitmap(&node, "pic", bitmap, source, nullptr);
    EXPECT_NE(findXmlChild(&node, "pic"), nullptr);

    // A referenced file that is gone gives none; the embedded data is not tried.
    wxRemoveFile(path);
    fn = source;
    EXPECT_FALSE(refs->readImageReference(&node, "pic", fn, nullptr));
}

// JPEG bytes of a photograph-like picture, encoded once.
std::vector<std::uint8_t> jpegBytes(int w, int h)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The colours change from pixel to pixel, so encoding the decoded picture again would
            // be expected to give other bytes. A plain area could hide such a loss.
            image.SetRGB(x, y, (x * 37 + y * 11) % 256, (x * y) % 256, (255 - x * 3) % 256);
        }
    }
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::vector<std::uint8_t> bytes(std::size_t(out.GetLength()));
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Returns the decoded bytes of the named child. A missing child is recorded as a failure and gives
// an empty vector, as does text that does not decode, so the caller's comparison fails instead of
// the test crashing.
std::vector<std::uint8_t> storedBytes(const wxXmlNode* node, const char* name)
{
    const wxXmlNode* child = findXmlChild(node, name);
    EXPECT_TRUE(child);
    return child ? base64Decode(child->GetNodeContent()).value_or(std::vector<std::uint8_t>())
                 : std::vector<std::uint8_t>();
}

// A picture read from a document is written back with the bytes it was read
// from, through any number of saves; jpeg encoding again lost a little each
// time. A changed picture is encoded anew.
TEST(Base64Store, UnchangedPicturesKeepTheirBytes)
{
    const std::vector<std::uint8_t> jpeg = jpegBytes(40, 30);
    auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "e");
    orvo::P<CBase64Resources> first = CBase64Resources::create();
    // The bytes go in directly, past the bitmap encoder, so the test knows exactly what has to
    // come out. The extension is set by hand because writeBase64Bytes stores data without knowing
    // its kind.
    setXmlAttribute(first->writeBase64Bytes(node.get(), "photo", jpeg.data(), jpeg.size()), "extension",
                    "jpg");
    // The output of one save is the input of the next, as with a document opened and saved
    // repeatedly. New stores on both sides leave the XML and the source as the sole link between
    // read and write.
    for (int save = 0; save < 3; ++save) {
        wxFileName fn;
        CPictureSource source;
        std::unique_ptr<wxBitmap> bitmap =
            CBase64Resources::create()->readImageReference(node.get(), "photo", fn, &source);
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(source.isSet());
        EXPECT_EQ(source.type, wxBITMAP_TYPE_JPEG);
        auto saved = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "e");
        CBase64Resources::create()->writeBitmap(saved.get(), "photo", *bitmap, fn, &source);
        EXPECT_EQ(findXmlChild(saved.get(), "photo")->GetAttribute("extension"), "jpg");
        EXPECT_EQ(storedBytes(saved.get(), "photo"), jpeg) << "save " << save;
        // Frees the tree that was just read and makes the saved one the input of the next round.
        node = std::move(saved);
    }

    // Without a source, or with one that is not set, the bitmap is encoded.
    wxXmlNode encoded(wxXML_ELEMENT_NODE, "e");
    const wxBitmap photo(solidImage(8, 6, false), 24);
    CBase64Resources::create()->writeBitmap(&encoded, "a", photo, wxFileName(), nullptr);
    // A source without bytes has to count the same as a null pointer. The same bitmap encoded
    // twice gives equal bytes, so comparing the results is enough.
    const CPictureSource none;
    CBase64Resources::create()->writeBitmap(&encoded, "b", photo, wxFileName(), &none);
    EXPECT_EQ(findXmlChild(&encoded, "a")->GetAttribute("extension"), "jpg");
    EXPECT_EQ(storedBytes(&encoded, "a"), storedBytes(&encoded, "b"));

    // Bytes of another kind than their extension, or that do not decode,
    // give no source.
    wxXmlNode wrong(wxXML_ELEMENT_NODE, "e");
    setXmlAttribute(first->writeBase64Bytes(&wrong, "photo", jpeg.data(), jpeg.size()), "extension", "png");
    wxFileName fn;
    CPictureSource source;
    // The source is filled beforehand, since an empty one would pass the last check even if a
    // failed read left it untouched.
    source.bytes = std::make_shared<const std::vector<std::uint8_t>>(jpeg);
    source.type = wxBITMAP_TYPE_JPEG;
    EXPECT_FALSE(CBase64Resources::create()->readImageReference(&wrong, "photo", fn, &source));
    EXPECT_FALSE(source.isSet()) << "a failed read clears the source";
}

// The picture element keeps its source through reads, copies and writes,
// and drops it when it gets another picture.
TEST(Base64Store, ThePictureElementWritesWhatItRead)
{
    const std::vector<std::uint8_t> jpeg = jpegBytes(24, 16);
    wxXmlNode node(wxXML_ELEMENT_NODE, "image");
    setXmlAttribute(
        CBase64Resources::create()->writeBase64Bytes(&node, "attachment-bitmap", jpeg.data(), jpeg.size()),
        "extension", "jpg");
    orvo::P<CGraphicImage> image = orvo::createObject<CGraphicImage>();
    // The temporary store lives until the end of this statement, so the element must not hold on
    // to the raw pointer it gets here.
    image->readXml(&node, CBase64Resources::create().get());
    ASSERT_NE(image->getBitmap(), nullptr);
    orvo::P<CGraphicElement> copy = image->clone();
    // The cast gives both entries the same pointer type, which the braced list needs. Original and
    // clone must each write the bytes that were read.
    for (CGraphicElement* element : {static_cast<CGraphicElement*>(image.get()), copy.get()}) {
        wxXmlNode out(wxXML_ELEMENT_NODE, "image");
        element->writeXml(&out, CBase64Resources::create().get());
        EXPECT_EQ(storedBytes(&out, "attachment-bitmap"), jpeg);
    }
    // The new picture has the same size as the old one, so a source kept by mistake would not show
    // in the dimensions, just in the bytes written.
    image->setBitmap(wxBitmap(solidImage(24, 16, false), 24));
    EXPECT_FALSE(image->getPictureSource().isSet());
    wxXmlNode out(wxXML_ELEMENT_NODE, "image");
    image->writeXml(&out, CBase64Resources::create().get());
    EXPECT_NE(storedBytes(&out, "attachment-bitmap"), jpeg);
}

// A referenced file's bytes are the source: when the file is gone by the
// next save, they are embedded as they were.
TEST(Base64Store, AReferencedFileGivesItsBytes)
{
    const std::vector<std::uint8_t> jpeg = jpegBytes(20, 10);
    wxString path = wxFileName::CreateTempFileName("velmora-store");
    wxRemoveFile(path);
    path += ".jpg";
    {
        // The inner scope closes the file, which makes sure that its bytes are on disk before they
        // are read.
        wxFFile file(path, "wb");
        ASSERT_EQ(file.Write(jpeg.data(), jpeg.size()), jpeg.size());
    }
    orvo::P<CBase64Resources> refs = CBase64Resources::create();
    refs->setUseFileReferences(true);
    wxFileName fn(path);
    CPictureSource source;
    // The null node shows that the picture comes from the file alone; there is no embedded data to
    // fall back on.
    std::unique_ptr<wxBitmap> bitmap = refs->readImageReference(nullptr, "pic", fn, &source);
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(source.isSet());
    wxRemoveFile(path);
    wxXmlNode node(wxXML_ELEMENT_NODE, "e");
    // This store prefers references, but the file no longer exists, so the bytes kept in the
    // source are embedded.
    refs->writeBitmap(&node, "pic", *bitmap, fn, &source);
    EXPECT_EQ(storedBytes(&node, "pic"), jpeg);
}

TEST(Base64Store, SharingAndMismatches)
{
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    auto one = orvo::createObject<CFixedId>(77);
    auto other = orvo::createObject<CFixedId>(77);
    wxXmlNode a(wxXML_ELEMENT_NODE, "a"), b(wxXML_ELEMENT_NODE, "b"), c(wxXML_ELEMENT_NODE, "c");
    // The first write of id 77 stores the content. The second stores just the id, and the kind is
    // compared without regard to case.
    store->writeResource(&a, "kind", one.get());
    store->writeResource(&b, "KIND", one.get());
    EXPECT_EQ(a.GetAttribute("content"), "x");
    EXPECT_FALSE(b.HasAttribute("content"));
    EXPECT_EQ(b.GetAttribute("unique"), "77");
    // An id belongs to one kind. Using 77 under "other" throws, because a reader could not tell
    // which kind of object the id refers to.
    EXPECT_EQ(errorText([&] { store->writeResource(&c, "other", other.get()); }),
              "Error adding unique resource. Type not equal");
    // A null resource is accepted and leaves no id in the node.
    store->writeResource(&c, "kind", nullptr);
    EXPECT_FALSE(c.HasAttribute("unique"));

    orvo::P<CBase64Resources> reader = CBase64Resources::create();
    // Zero, a negative number and a missing attribute do not count as ids. If one of them did, the
    // second read would return the first object, as both use the same reader and node.
    const char* uniques[] = {"0", "-5", nullptr};
    for (const char* unique : uniques) {
        wxXmlNode n(wxXML_ELEMENT_NODE, "n");
        if (unique) {
            n.AddAttribute("unique", unique);
        }
        auto first = orvo::createObject<CFixedId>(1), second = orvo::createObject<CFixedId>(2);
        orvo::P<IReusableResource> r1, r2;
        reader->readResource(r1, &n, "kind", first.get());
        reader->readResource(r2, &n, "kind", second.get());
        EXPECT_EQ(r1.get(), first.get());
        EXPECT_EQ(r2.get(), second.get());
        // The second object was filled from the XML itself rather than replaced by an object read
        // earlier.
        EXPECT_EQ(second->reads, 1);
    }
}

TEST(SerialIds, NeverRepeatOverCycles)
{
    std::set<std::int64_t> seen;
    std::int64_t previous = 0;
    for (int i = 0; i < 100000; ++i) {
        orvo::P<CGraphicElement> e = CGraphicDummy::create();
        std::int64_t id = e->getUniqueId();
        // Each element is freed before the next one is made, so an id derived from an address
        // could come back. Starting from 0, the comparison also proves the ids positive, which
        // sharing requires.
        EXPECT_GT(id, previous);
        previous = id;
        // Keeps one id in a thousand, i = 0, 1000 and so on up to 99000, which makes 100 samples;
        // the set would shrink if two were equal.
        if (i % 1000 == 0) {
            seen.insert(id);
        }
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(SerialIds, ShortLivedElementsWrittenInFull)
{
    // Elements freed between writes may reuse an address; each is new content.
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode root(wxXML_ELEMENT_NODE, "root");
    for (int i = 0; i < 2000; ++i) {
        // Page and element die at the end of each round while the store lives on. An object taken
        // for an earlier one would be written as a bare reference.
        orvo::P<CGraphicDocument> page = CGraphicDocument::create();
        auto e = CTestBox::create();
        e->setName(wxString::Format("e%d", i));
        page->addElement(e);
        page->writeXml(newXmlChild(&root, "page"), store.get());
    }
    int full = 0;
    for (wxXmlNode* page = root.GetChildren(); page; page = page->GetNext()) {
        wxXmlNode* element = findXmlChild(page, "rectangle");
        // A bare reference carries no name attribute, so counting the names counts the elements
        // written in full.
        if (element && element->HasAttribute("name")) {
            ++full;
        }
    }
    EXPECT_EQ(full, 2000);
}

TEST(RichText, WrittenIn32FormAndReadBack)
{
    const orvo::P<CSkinManager>& skins = CSkinManager::getInstance();
    // Repeated calls give the same manager.
    EXPECT_EQ(skins.get(), CSkinManager::getInstance().get());
    wxRichTextAttr normal = skins->getNormalAttributes();
    EXPECT_EQ(normal.GetFontSize(), 10);
    EXPECT_EQ(normal.GetTextColour(), *wxBLACK);
    EXPECT_TRUE(normal.HasFontFaceName());

    std::unique_ptr<wxRichTextBuffer> fresh = skins->newDefaultRichTextBuffer(nullptr);
    // An empty buffer still holds one paragraph.
    EXPECT_EQ(fresh->GetChildCount(), 1u);
    EXPECT_TRUE(fresh->GetText().empty());
    EXPECT_EQ(fresh->GetBasicStyle().GetFontSize(), 10);

    fresh->AddParagraph("Stored text");
    // Given a buffer, the function copies its text; given null, it starts an empty one.
    std::unique_ptr<wxRichTextBuffer> copy = skins->newDefaultRichTextBuffer(fresh.get());
    EXPECT_EQ(copy->GetText(), fresh->GetText());

    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "text");
    store->writeRichText(&node, "content", *fresh);
    auto back = store->readRichText(&node, "content");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetText(), fresh->GetText());
    // A buffer just read already counts as modified, so this state cannot be used to detect edits
    // by the user.
    EXPECT_TRUE(back->IsModified());
    EXPECT_FALSE(store->readRichText(&node, "none"));
}

TEST(RichText, Reads28FormWithStyledRuns)
{
    std::string xml = readFixture("richtext28.xml");
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "text");
    // The fixture goes in as raw bytes, because writeRichText would produce the newer form and
    // leave the old one untested.
    store->writeBase64Bytes(&node, "content", reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    auto buffer = store->readRichText(&node, "content");
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->GetText(), "Hello world\nsecond line");

    // "world" is red, 14 points, italic, bold, underlined.
    wxRichTextAttr style;
    // Positions count characters from 0: "Hello " takes 0 to 5, so 7 is the "o" of "world".
    ASSERT_TRUE(buffer->GetStyle(7, style));
    EXPECT_EQ(style.GetTextColour(), wxColour(255, 0, 0));
    EXPECT_EQ(style.GetFontSize(), 14);
    EXPECT_EQ(style.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(style.GetFontUnderlined());
    // GetStyle merges into what it is given: a fresh record each time.
    wxRichTextAttr hello;
    ASSERT_TRUE(buffer->GetStyle(2, hello));
    EXPECT_EQ(hello.GetFontWeight(), wxFONTWEIGHT_NORMAL);
    wxRichTextAttr second;
    // The first line fills 0 to 10 and the line break is 11, so 14 is the "c" of "second".
    ASSERT_TRUE(buffer->GetStyle(14, second));
    EXPECT_EQ(second.GetFontWeight(), wxFONTWEIGHT_LIGHT);
    EXPECT_EQ(second.GetTextColour(), wxColour(0, 0, 255));
    EXPECT_EQ(second.GetFontSize(), 8);
}

// wx's assertions raised while a test reads, by message.
class AssertionRecorder {
public:
    // wxSetAssertHandler returns the handler it replaces, which is kept for the destructor. The
    // list is shared by all recorders and is cleared here, so two of them must not be in use at
    // the same time.
    AssertionRecorder() : m_previous(wxSetAssertHandler(&record)) { messages().clear(); }
    ~AssertionRecorder() { wxSetAssertHandler(m_previous); }
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    // Static, because the handler is a plain function pointer and record has no object to store
    // into.
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> seen;
        return seen;
    }

private:
    // Returning normally lets wx continue after the failed assertion, so one run can collect
    // several messages.
    static void record(const wxString& file, int line, const wxString&, const wxString& condition,
                       const wxString& message)
    {
        messages().push_back(file.utf8_string() + ":" + std::to_string(line) + " " + condition.utf8_string() +
                             " " + message.utf8_string());
    }
    wxAssertHandler_t m_previous;
};

// Packs rich-text XML into a node as a document would hold it and reads it through the store, so
// that the clean-up before wx's reader is part of what is tested.
std::unique_ptr<wxRichTextBuffer> readRichTextXml(const std::string& xml)
{
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "text");
    store->writeBase64Bytes(&node, "content", reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    return store->readRichText(&node, "content");
}

// Values wx's rich-text reader takes on trust: a colour it cannot parse, a
// picture whose data is no hex, a table larger than its cells. They are
// removed before it reads; the words stay, in the default colour where
// theirs was unreadable, and nothing asserts.
TEST(RichText, WhatItsReaderWouldTripOverIsRemovedFirst)
{
    struct Case {
        const char* layout; // attributes of the paragraph layout
        const char* text;   // attributes of the text run
        const char* extra;  // more objects in the paragraph
        wxColour colour;    // the colour drawn
    } cases[] = {
        {"", R"(textcolor="#0")", "", *wxBLACK},
        {R"(textcolor="#0")", "", "", *wxBLACK},
        {"", R"(textcolor="#12345")", "", *wxBLACK},
        {"", R"(textcolor="#GG0000")", "", *wxBLACK},
        {"", R"(textcolor="#FFCC00FF")", "", *wxBLACK},
        {"", R"(textcolor="no such colour")", "", *wxBLACK},
        {"", R"(textcolor="#ffcc00")", "", wxColour(255, 204, 0)},
        {"", R"(textcolor="#FFCC00")", "", wxColour(255, 204, 0)},
        {"", R"(textcolor="blue")", "", wxColour(0, 0, 255)},
        {"", R"(bgcolor="#1" textcolor="#0000FF")", "", wxColour(0, 0, 255)},
        {R"(border-left-color="nonsense" outline-top-color="#x")", "", "", *wxBLACK},
        {"", "", R"(<image imagetype="15"><data>89504EZZ</data></image>)", *wxBLACK},
        {"", "", R"(<image imagetype="15"><data>8 9</data></image>)", *wxBLACK},
        {"", "", R"(<table rows="1000000000" cols="1000000000"></table>)", *wxBLACK},
        {"", "", R"(<table rows="-1" cols="2"><cell/></table>)", *wxBLACK},
        {"", "", R"(<table rows="1" cols="2"><cell/>x<cell/></table>)", *wxBLACK},
        {"", "", R"(<table rows="2" cols="2"><cell/><cell/><cell/></table>)", *wxBLACK},
    };
    for (const Case& c : cases) {
        // The cases share one loop body; the trace adds the attributes and objects of the current
        // one to a failure message.
        SCOPED_TRACE(std::string(c.layout) + c.text + c.extra);
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
                        "<paragraphlayout ") +
            c.layout + "><paragraph><text " + c.text + ">Hello</text>" + c.extra +
            "</paragraph></paragraphlayout></richtext>\n";
        // Created anew for each case, so the assertions of one case are not charged to the next.
        AssertionRecorder assertions;
        std::unique_ptr<wxRichTextBuffer> buffer = readRichTextXml(xml);
        ASSERT_TRUE(buffer);
        // Removed pictures and tables leave no characters behind, and neither does the stray "x"
        // between two cells.
        EXPECT_EQ(buffer->GetText(), "Hello");
        wxRichTextAttr style;
        ASSERT_TRUE(buffer->GetStyle(1, style));
        EXPECT_EQ(style.GetTextColour(), c.colour);
        // The one background colour among the cases is unreadable. It has to vanish without taking
        // the valid text colour beside it along.
        EXPECT_FALSE(style.HasBackgroundColour());
        const wxRichTextAttr& layout = buffer->GetAttributes();
        EXPECT_FALSE(layout.GetTextBoxAttr().GetBorder().GetLeft().HasColour());
        EXPECT_FALSE(layout.GetTextBoxAttr().GetOutline().GetTop().HasColour());
        EXPECT_EQ(assertions.messages(), std::vector<std::string>());
    }

    // A table whose cells fill it is kept.
    AssertionRecorder assertions;
    std::unique_ptr<wxRichTextBuffer> table =
        readRichTextXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
                        "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>Hello</text>"
                        "<table rows=\"1\" cols=\"2\"><cell><paragraph><text>a</text></paragraph></cell>"
                        "<cell><paragraph><text>b</text></paragraph></cell></table></paragraph></"
                        "paragraphlayout></richtext>\n");
    ASSERT_TRUE(table);
    auto* paragraph = dynamic_cast<wxRichTextCompositeObject*>(table->GetChild(0));
    ASSERT_TRUE(paragraph);
    // The text run and the table. Asserted, because the table is fetched by index next.
    ASSERT_EQ(paragraph->GetChildCount(), 2u);
    auto* kept = dynamic_cast<wxRichTextTable*>(paragraph->GetChild(1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetColumnCount(), 2);
    // Cells fill the row in the order they appear in the XML, so the second one is at row 0,
    // column 1.
    EXPECT_EQ(kept->GetCell(0, 1)->GetText(), "b");
    EXPECT_EQ(assertions.messages(), std::vector<std::string>());
}

// wx's rich-text reader loads and imports recursively: a text nested past
// the XML loader's bound is none, before wx sees it.
TEST(RichText, DeepTextsAreNone)
{
    std::string xml = readFixture("richtext28.xml");
    // The nesting goes in just before the layout of a fixture that reads well on its own.
    const std::size_t body = xml.find("<paragraphlayout");
    ASSERT_NE(body, std::string::npos);
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        deep += "<paragraph>";
    }
    // As many closing as opening tags keep the XML well formed, so the depth is what makes it
    // fail.
    for (int i = 0; i < 300; ++i) {
        deep += "</paragraph>";
    }
    xml.insert(body, deep);
    orvo::P<CBase64Resources> store = CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "text");
    store->writeBase64Bytes(&node, "content", reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    EXPECT_FALSE(store->readRichText(&node, "content"));
}

TEST(Fixtures, FullDocumentReads)
{
    std::string xml = readFixture("document_full.xml");
    EXPECT_TRUE(fuzz::readDocumentBytes(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));

    wxStringInputStream in(wxString::FromUTF8(xml.c_str()));
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(in));
    orvo::P<CGraphicDocument> d = CGraphicDocument::create();
    d->readXml(doc.GetRoot(), CBase64Resources::create().get());
    // Asserted, because the checks below fetch elements up to index 3.
    ASSERT_EQ(d->getElementCount(), 4);
    // Both places hold the very same object, not two equal ones: a shared element is read once and
    // referred to after that.
    EXPECT_EQ(d->getElement(1), d->getElement(2));
    EXPECT_EQ(d->getElement(0)->getTagsText(), "background,locked");
    // A rotation read from a document keeps its fraction, while setRotation would cut 12.5 down to
    // 12.
    EXPECT_EQ(d->getElement(1)->getRotation(), 12.5);
    EXPECT_EQ(d->getElement(3)->getRotation(), 45.5);
    EXPECT_TRUE(d->getElement(3)->getAttributeFlag(0));
    EXPECT_EQ(d->getElement(3)->getCenter().x, 1.5);
    EXPECT_EQ(d->getXDatas()->getInt("movie"), 4);
    EXPECT_EQ(d->getContentBox().width, 720);

    std::string small = readFixture("document_small.xml");
    // Its "table-content" reads as an empty table.
    EXPECT_TRUE(fuzz::readDocumentBytes(reinterpret_cast<const std::uint8_t*>(small.data()), small.size()));
}

TEST(Fixtures, MutationsNeverCrash)
{
    // The fixed seed gives the same numbers on each run, so a crash can be repeated with the same
    // build.
    std::mt19937 random(20261217);
    int read = 0;
    for (const char* name : {"document_full.xml", "document_small.xml", "richtext28.xml"}) {
        const std::string original = readFixture(name);
        for (int round = 0; round < 400; ++round) {
            std::string bytes = original;
            int edits = 1 + int(random() % 8);
            // Deletions can use up a short text, and a position modulo a size of 0 would be a
            // division by zero.
            for (int k = 0; k < edits && !bytes.empty(); ++k) {
                std::size_t at = random() % bytes.size();
                switch (random() % 5) {
                case 0:
                    bytes[at] = char(random());
                    break;
                case 1:
                    // erase stops at the end of the string, so the length needs no check.
                    bytes.erase(at, 1 + random() % 16);
                    break;
                case 2:
                    // Favours characters that matter to XML and to numbers, as these get further
                    // into the parser than random bytes do. The modulus equals the number of
                    // characters listed, which keeps the terminating zero out.
                    bytes.insert(at, 1, "<>\"=/ -9aZ&;"[random() % 12]);
                    break;
                case 3:
                    // Repeats up to 63 bytes from elsewhere in the text, which can double tags or
                    // attributes. substr makes a copy, so inserting into the same string is no
                    // problem.
                    bytes.insert(at, bytes.substr(random() % bytes.size(), random() % 64));
                    break;
                default:
                    // Flips a single bit.
                    bytes[at] ^= char(1 << (random() % 8));
                    break;
                }
            }
            // Damaged input may be read or refused; both are fine as long as the call returns.
            if (fuzz::readDocumentBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
                ++read;
            }
        }
    }
    // If none of the 1200 rounds were read, the damage would be so heavy that the code behind the
    // XML parser was hardly reached.
    EXPECT_GT(read, 0);
}
