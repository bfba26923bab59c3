// The zip stores and the document package: entry names and kinds, lazy
// lookup, bounded reading of hostile archives, picture fitting.

#include "FigureTestSupport.h"

#include "../../fuzz/PackageReadBody.h"

#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicMirror.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicText.h"
#include "graphics/XmlValues.h"
#include "graphics/ZipResources.h"

#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <functional>
#include <string>

using namespace graphics;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The picture is one flat colour without alpha. The stores write such a picture as jpeg unless png
// is forced, and the expected entry names below depend on that.
wxBitmap opaquePicture(int w, int h)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 10, 120, 200);
    return wxBitmap(image, 24);
}

// A zip written by the store: `write` adds resources to the node.
Bytes zipWith(const std::function<void(CZipResources&, wxXmlNode&)>& write,
              const std::function<void(wxZipOutputStream&)>& extra = {})
{
    // The order matters: the store writes its entries first, extra then adds raw entries to the
    // same stream, and Close writes the directory that a reader needs to list them. The bytes are
    // copied only after the stream is gone.
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        orvo::P<CZipResources> store = CZipResources::create(zip);
        // This node is destroyed on return. A test that wants to read its resources back has to
        // write the references into a node of its own, as most callers that ignore the second
        // argument do.
        wxXmlNode node(wxXML_ELEMENT_NODE, "element");
        write(*store, node);
        if (extra) {
            extra(zip);
        }
        zip.Close();
    }
    Bytes bytes(std::size_t(memory.GetLength()));
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

std::vector<wxString> entryNames(const Bytes& bytes)
{
    // The memory stream reads the caller's bytes in place, so they must outlive the catalogue.
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    wxZipInputStream zip(memory);
    orvo::P<CZipCatalogue> catalogue = CZipCatalogue::create(zip);
    std::vector<wxString> names;
    for (std::size_t i = 0; i < catalogue->getEntryCount(); ++i) {
        names.push_back(catalogue->getEntry(i)->GetName());
    }
    return names;
}

// Reads with a catalogue over the bytes.
template <class Read> void withCatalogue(const Bytes& bytes, Read read)
{
    // The streams and the catalogue exist only while read runs, so a callback must not keep the
    // catalogue for later.
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    wxZipInputStream zip(memory);
    orvo::P<CZipCatalogue> catalogue = CZipCatalogue::create(zip);
    read(*catalogue);
}

Bytes pictureBytes(int w, int h, wxBitmapType type)
{
    // wxImage starts out black, while opaquePicture is coloured. That lets a test tell whether
    // stored bytes came from a source picture or were encoded from the bitmap passed beside it.
    wxImage image(w, h);
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    Bytes bytes(std::size_t(out.GetLength()));
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

TEST(ZipStores, EntriesAreNumberedAcrossKindsAndClearUnique)
{
    // The pointer leads into the node owned by zipWith, so it may only be followed inside the
    // callback.
    wxXmlNode* memoryChild = nullptr;
    const Bytes bytes = zipWith([&](CZipResources& store, wxXmlNode& node) {
        store.writeBitmap(&node, "photo", opaquePicture(8, 6), wxFileName(), nullptr);
        wxRichTextBuffer text;
        text.AddParagraph("Hello");
        store.writeRichText(&node, "text", text);
        CMemoryBlock block;
        block.append("abc", 3);
        store.writeMemory(&node, "data", block);
        // The next entry is still image3, so clearUnique does not restart the numbering.
        store.clearUnique();
        store.setForcePng(true);
        store.writeBitmap(&node, "forced", opaquePicture(8, 6), wxFileName(), nullptr);
        // The icon's file name outweighs the forced png, and its upper-case extension is stored in
        // lower case.
        store.writeBitmap(&node, "icon", opaquePicture(16, 16), wxFileName("/x/logo.ICO"), nullptr);
        memoryChild = findXmlChild(&node, "data");
        wxString size;
        // The byte count travels in the XML as an attribute, and readMemory depends on it.
        EXPECT_TRUE(memoryChild && getXmlAttribute(memoryChild, "size", size) && size == "3");
    });
    // One counter serves pictures, texts and memory blocks alike, so the number gives the place in
    // writing order and not the place within a kind.
    const std::vector<wxString> expected = {"image0.jpg", "text1.xml", "memory2", "image3.png", "image4.ico"};
    EXPECT_EQ(entryNames(bytes), expected);
}

TEST(ZipStores, ResourcesReadBack)
{
    // The node is declared out here because it carries the entry names from the writing half to
    // the reading half.
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    const Bytes bytes = zipWith([&](CZipResources& store, wxXmlNode&) {
        store.setForcePng(true);
        store.writeBitmap(&node, "photo", opaquePicture(8, 6), wxFileName(), nullptr);
        wxRichTextBuffer text;
        text.AddParagraph("Hello zip");
        store.writeRichText(&node, "text", text);
        CMemoryBlock block;
        block.append("abcdef", 6);
        store.writeMemory(&node, "data", block);
    });
    withCatalogue(bytes, [&](CZipCatalogue& catalogue) {
        // The path starts out valid so that the check below can show the read clearing it; an
        // unset name would prove nothing.
        wxFileName file("/some/where.png");
        std::unique_ptr<wxBitmap> bitmap = catalogue.readImageReference(&node, "photo", file, nullptr);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetSize(), wxSize(8, 6));
        EXPECT_FALSE(file.IsOk());
        std::unique_ptr<wxRichTextBuffer> text = catalogue.readRichText(&node, "text");
        ASSERT_TRUE(text);
        // Trim drops trailing white space, such as a line end after the paragraph, before the
        // comparison.
        EXPECT_EQ(text->GetText().Trim(), "Hello zip");
        EXPECT_TRUE(text->IsModified());
        std::unique_ptr<CMemoryBlock> block = catalogue.readMemory(&node, "data");
        ASSERT_TRUE(block);
        // The block is raw bytes without a terminating zero, so the string is built from pointer
        // and length.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->getData()), block->getSize()), "abcdef");
        // A missing child reads as null, not as an exception.
        EXPECT_FALSE(catalogue.readMemory(&node, "missing"));
    });
}

// A picture keeps the bytes it was read with; only a forced png turns
// another kind into an encoding of its own.
TEST(ZipStores, UnchangedPicturesKeepTheirBytes)
{
    const Bytes jpeg = pictureBytes(8, 6, wxBITMAP_TYPE_JPEG);
    const Bytes png = pictureBytes(8, 6, wxBITMAP_TYPE_PNG);
    const CPictureSource fromJpeg{std::make_shared<const Bytes>(jpeg), wxBITMAP_TYPE_JPEG};
    const CPictureSource fromPng{std::make_shared<const Bytes>(png), wxBITMAP_TYPE_PNG};
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    const Bytes bytes = zipWith([&](CZipResources& store, wxXmlNode&) {
        // The bitmap passed here has other pixels than the source. Only the source's bytes can
        // satisfy the comparison below, so encoding the bitmap again would be noticed.
        store.writeBitmap(&node, "photo", opaquePicture(8, 6), wxFileName(), &fromJpeg);
        store.setForcePng(true);
        store.writeBitmap(&node, "forced", opaquePicture(8, 6), wxFileName(), &fromJpeg);
        // Forcing png changes nothing for a source that is png already: its bytes go through
        // untouched.
        store.writeBitmap(&node, "png", opaquePicture(8, 6), wxFileName(), &fromPng);
    });
    EXPECT_EQ(entryNames(bytes), (std::vector<wxString>{"image0.jpg", "image1.png", "image2.png"}));
    withCatalogue(bytes, [&](CZipCatalogue& catalogue) {
        // The forced picture is not in this list, because its stored bytes are a new encoding and
        // match neither source.
        const std::pair<const char*, const Bytes*> kept[] = {{"photo", &jpeg}, {"png", &png}};
        for (const auto& [name, expected] : kept) {
            wxFileName file;
            CPictureSource source;
            ASSERT_TRUE(catalogue.readImageReference(&node, name, file, &source)) << name;
            ASSERT_TRUE(source.isSet()) << name;
            EXPECT_EQ(*source.bytes, *expected) << name;
        }
        Bytes forced;
        // Reading works on a current entry: openEntry selects it and readCurrentEntry then
        // delivers its content, so the two calls have to come in this order.
        ASSERT_TRUE(catalogue.openEntry("image1.png") && catalogue.readCurrentEntry(forced));
        EXPECT_NE(forced, png);
        // The kind is judged from the bytes themselves, which shows that the jpeg source was
        // really converted and not just given a png name.
        EXPECT_EQ(pictureTypeOfBytes(forced.data(), forced.size()), wxBITMAP_TYPE_PNG);
    });
}

TEST(ZipStores, MemorySizesThatDoNotFitReadAsNone)
{
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    const Bytes bytes = zipWith([&](CZipResources& store, wxXmlNode&) {
        CMemoryBlock block;
        block.append("abcdef", 6);
        store.writeMemory(&node, "data", block);
    });
    wxXmlNode* child = findXmlChild(&node, "data");
    // Six bytes are stored, so 7 is the smallest size that asks for too much. 0 and -4 name no
    // bytes at all, and 99999999999 does not fit 32 bits, so a narrowing conversion could turn it
    // into a harmless looking number.
    for (const char* size : {"0", "-4", "7", "99999999999"}) {
        // AddAttribute appends without replacing. If the old attribute stayed, a lookup would find
        // it first and the new size would go untested.
        child->DeleteAttribute("size");
        child->AddAttribute("size", size);
        withCatalogue(bytes, [&](CZipCatalogue& catalogue) {
            EXPECT_FALSE(catalogue.readMemory(&node, "data")) << size;
        });
    }
    // A size that is no number is a format error of the document.
    child->DeleteAttribute("size");
    child->AddAttribute("size", "x");
    withCatalogue(bytes, [&](CZipCatalogue& catalogue) {
        EXPECT_THROW(catalogue.readMemory(&node, "data"), orvo::CException);
    });
    child->DeleteAttribute("size");
    child->AddAttribute("size", "4");
    withCatalogue(bytes, [&](CZipCatalogue& catalogue) {
        // A size below the stored length is accepted and gives a shorter block: 4 of the 6 bytes.
        std::unique_ptr<CMemoryBlock> block = catalogue.readMemory(&node, "data");
        EXPECT_TRUE(block && block->getSize() == 4);
    });
}

TEST(ZipCatalogue, LookupNormalisesBackslashesAndKeepsCase)
{
    // The store writes nothing here; all entries come from the second callback, which can choose
    // names that the store would not produce.
    const Bytes bytes = zipWith([](CZipResources&, wxXmlNode&) {},
                                [](wxZipOutputStream& zip) {
                                    zip.PutNextEntry("skins/art/a.txt");
                                    zip.Write("A", 1);
                                    zip.PutNextEntry("b.txt");
                                    zip.Write("B1", 2);
                                    // A later entry of the same name wins the lookup.
                                    zip.PutNextEntry("b.txt");
                                    zip.Write("B2", 2);
                                });
    withCatalogue(bytes, [](CZipCatalogue& catalogue) {
        // Both entries named b.txt are counted, so the count is of entries and not of distinct
        // names.
        EXPECT_EQ(catalogue.getEntryCount(), 3u);
        EXPECT_TRUE(catalogue.findEntry("skins\\art\\a.txt"));
        EXPECT_TRUE(catalogue.findEntry("skins/art/a.txt"));
        // Only the separators are normalised. A capital S makes it another name.
        EXPECT_FALSE(catalogue.findEntry("Skins/art/a.txt"));
        EXPECT_FALSE(catalogue.openEntry("c.txt"));
        std::vector<std::uint8_t> content;
        EXPECT_TRUE(catalogue.openEntry("b.txt") && catalogue.readCurrentEntry(content));
        EXPECT_EQ(std::string(content.begin(), content.end()), "B2");
    });
}

TEST(ZipCatalogue, ReadImageEntryFitsAndRefusesOtherKinds)
{
    const Bytes bytes = zipWith([](CZipResources&, wxXmlNode&) {},
                                [](wxZipOutputStream& zip) {
                                    const Bytes wide = pictureBytes(400, 200, wxBITMAP_TYPE_PNG);
                                    zip.PutNextEntry("wide.PNG");
                                    zip.Write(wide.data(), wide.size());
                                    const Bytes tall = pictureBytes(20, 40, wxBITMAP_TYPE_BMP);
                                    zip.PutNextEntry("tall.bmp");
                                    zip.Write(tall.data(), tall.size());
                                    zip.PutNextEntry("anim.gif");
                                    // The gif entry holds valid png bytes, so its refusal below
                                    // can only come from the name.
                                    zip.Write(wide.data(), wide.size());
                                });
    withCatalogue(bytes, [](CZipCatalogue& catalogue) {
        struct Case {
            const char* name;
            wxSize maximum;
            wxSize expected;
        };
        // Fitting uses the smaller ratio for both sides and may enlarge: 400 x 200 into 100 x 100
        // takes min(0.25, 0.5) and gives 100 x 50, while 20 x 40 takes min(5, 2.5) and gives 50 x
        // 100. If either maximum is negative the picture keeps its size, even where the other side
        // would have limited it.
        const Case cases[] = {
            {"wide.PNG", wxSize(100, 100), wxSize(100, 50)}, {"tall.bmp", wxSize(100, 100), wxSize(50, 100)},
            {"wide.PNG", wxSize(-1, -1), wxSize(400, 200)},  {"wide.PNG", wxSize(-1, 50), wxSize(400, 200)},
            {"tall.bmp", wxSize(30, -1), wxSize(20, 40)},
        };
        for (const Case& c : cases) {
            // The entry must be opened first. readImageEntry reads the current entry and takes the
            // name to tell the kind, upper-case extensions included.
            ASSERT_TRUE(catalogue.openEntry(c.name));
            std::unique_ptr<wxBitmap> bitmap = catalogue.readImageEntry(c.name, c.maximum);
            ASSERT_TRUE(bitmap) << c.name;
            EXPECT_EQ(bitmap->GetSize(), c.expected)
                << c.name << " into " << c.maximum.x << "x" << c.maximum.y;
        }
        ASSERT_TRUE(catalogue.openEntry("anim.gif"));
        // The entry opens normally; the refusal comes as a null bitmap when it is read.
        EXPECT_FALSE(catalogue.readImageEntry("anim.gif", wxSize(100, 100)));
    });
}

TEST(DocumentPackage, HoldsTheResourcesAndTheXmlLast)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->addElement(CGraphicShape::create(CDoubleRect(0, 0, 10, 10), *wxBLACK_PEN, *wxRED_BRUSH));
    document->addElement(CGraphicPaper::create());
    const Bytes bytes = CDataObjectGraphicDocument::writePackage(*document);
    const std::vector<wxString> names = entryNames(bytes);
    ASSERT_FALSE(names.empty());
    // Writing a resource also adds its entry name to the XML tree, so the XML is complete only
    // once the resources are out.
    EXPECT_EQ(names.back(), "graphic-document.xml");

    withCatalogue(bytes, [](CZipCatalogue& catalogue) {
        std::vector<std::uint8_t> xml;
        EXPECT_TRUE(catalogue.openEntry("graphic-document.xml") && catalogue.readCurrentEntry(xml));
        const std::string text(xml.begin(), xml.end());
        EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos);
        // The space after the name means that the root element must carry at least one attribute.
        EXPECT_NE(text.find("<project "), std::string::npos);
    });

    orvo::P<CGraphicDocument> read = CGraphicDocument::create();
    ASSERT_TRUE(CDataObjectGraphicDocument::readPackage(bytes.data(), bytes.size(), *read));
    // The count is asserted, not just expected, because the next lines access both elements by
    // index.
    ASSERT_EQ(read->getElementCount(), 2);
    EXPECT_EQ(read->getElement(0)->getType(), kTypeShape);
    EXPECT_EQ(read->getElement(1)->getType(), kTypePaper);

    CDataObjectGraphicDocument object;
    // Clipboard data is matched by this id, so a changed id would keep documents from being
    // exchanged with a program that still uses the present one.
    EXPECT_EQ(object.GetFormat().GetId(), "corvanta.graphics.graphic-document");
    object.writeDocument(*document);
    // The object must report the exact package length, since that is the buffer size wxWidgets
    // asks for when it transfers the data.
    EXPECT_EQ(object.GetSize(), bytes.size());
    orvo::P<CGraphicDocument> again = CGraphicDocument::create();
    EXPECT_TRUE(object.readDocument(*again));
    EXPECT_EQ(again->getElementCount(), 2);
}

TEST(DocumentPackage, WithoutTheXmlOrWithDamagedBytesReadsFalseAndKeepsTheContainer)
{
    orvo::P<CGraphicDocument> container = CGraphicDocument::create();
    // The single paper serves as a witness: if a failed read cleared the container or added to it,
    // the count would no longer be 1.
    container->addElement(CGraphicPaper::create());
    const Bytes noXml = zipWith([](CZipResources&, wxXmlNode&) {},
                                [](wxZipOutputStream& zip) {
                                    zip.PutNextEntry("other.xml");
                                    zip.Write("<project/>", 10);
                                });
    EXPECT_FALSE(CDataObjectGraphicDocument::readPackage(noXml.data(), noXml.size(), *container));
    EXPECT_EQ(container->getElementCount(), 1);

    // Eleven bytes are too few to hold a zip archive. The null pointer with length 0 below stands
    // for having no data and must be refused in the same way.
    const Bytes garbage = {'P', 'K', 3, 4, 0xff, 0xff, 0xff, 0xff, 1, 2, 3};
    EXPECT_FALSE(CDataObjectGraphicDocument::readPackage(garbage.data(), garbage.size(), *container));
    EXPECT_FALSE(CDataObjectGraphicDocument::readPackage(nullptr, 0, *container));

    // The entry exists but is no XML: true, the container unchanged.
    const Bytes badXml = zipWith([](CZipResources&, wxXmlNode&) {},
                                 [](wxZipOutputStream& zip) {
                                     zip.PutNextEntry("graphic-document.xml");
                                     zip.Write("<project", 8);
                                 });
    // The result tells whether the XML entry was found and read, not whether it could be parsed,
    // so a caller cannot take true to mean that elements were added.
    EXPECT_TRUE(CDataObjectGraphicDocument::readPackage(badXml.data(), badXml.size(), *container));
    EXPECT_EQ(container->getElementCount(), 1);

    // Nested past the XML loader's 256 levels: the same.
    std::string deep = "<graphicdocument>";
    // With the root this makes 301 levels. The XML is well formed, so depth is the only reason
    // left for it to be refused.
    for (int i = 0; i < 300; ++i) {
        deep += "<group>";
    }
    for (int i = 0; i < 300; ++i) {
        deep += "</group>";
    }
    deep += "</graphicdocument>";
    const Bytes deepXml = zipWith([](CZipResources&, wxXmlNode&) {},
                                  [&](wxZipOutputStream& zip) {
                                      zip.PutNextEntry("graphic-document.xml");
                                      zip.Write(deep.data(), deep.size());
                                  });
    EXPECT_TRUE(CDataObjectGraphicDocument::readPackage(deepXml.data(), deepXml.size(), *container));
    EXPECT_EQ(container->getElementCount(), 1);
}

TEST(DocumentPackage, DamagedCopiesOfAPackageNeverCrash)
{
    // A package whose probe element asks the stores for all three kinds.
    const Bytes picture = pictureBytes(4, 4, wxBITMAP_TYPE_PNG);
    const Bytes package = zipWith(
        [](CZipResources&, wxXmlNode&) {},
        [&](wxZipOutputStream& zip) {
            // The names and the memory size must agree with the XML written last, or the probe
            // would ask for entries that do not exist and the readers would go untested.
            zip.PutNextEntry("image0.png");
            zip.Write(picture.data(), picture.size());
            zip.PutNextEntry("text1.xml");
            const char text[] = "<?xml version=\"1.0\"?><richtext><paragraphlayout><paragraph><text>x</text>"
                                "</paragraph></paragraphlayout></richtext>";
            // The subtraction leaves out the terminating zero, which is part of the array but not
            // of the text.
            zip.Write(text, sizeof text - 1);
            zip.PutNextEntry("memory2");
            zip.Write("abcd", 4);
            zip.PutNextEntry("graphic-document.xml");
            const char xml[] =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><project><element type-name=\"fuzz-probe\">"
                "<image name=\"image0.png\"/><richtext name=\"text1.xml\"/>"
                "<memory name=\"memory2\" size=\"4\"/></element><shape shape=\"ellipse\"/>"
                "<mirror><graphic-document><paper/></graphic-document></mirror></project>";
            zip.Write(xml, sizeof xml - 1);
        });
    // The undamaged package has to read as true first, which shows that the rounds below start
    // from something the reader accepts.
    EXPECT_TRUE(fuzz::readPackageBytes(package.data(), package.size()));

    // A fixed seed gives the same damage on each run, so a failing round can be repeated. An extra
    // call of next changes everything drawn after it.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned product wraps at 2^32 by definition. The low 8 bits are dropped because in
        // a generator of this form they repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = package;
        // Each round overwrites one to four bytes. A position may be hit twice or receive the
        // value it had, so a copy can also stay intact.
        const int changes = 1 + int(next() % 4);
        for (int i = 0; i < changes; ++i) {
            damaged[next() % damaged.size()] = std::uint8_t(next());
        }
        if (next() % 8 == 0) {
            // Roughly one round in eight also cuts the package to a length from 0 to one less than
            // the whole, so truncated and empty input are covered too.
            damaged.resize(next() % damaged.size());
        }
        // The result is ignored on purpose, since a damaged copy may or may not still read. The
        // round passes if the call returns without crashing or letting an exception out.
        fuzz::readPackageBytes(damaged.data(), damaged.size());
    }
}

TEST(DocumentPackage, PhotographAndTextEntriesInWritingOrder)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicElement> photo = CGraphicImage::create();
    static_cast<CGraphicImage&>(*photo).setBitmap(opaquePicture(40, 30));
    orvo::P<CGraphicElement> text = CGraphicText::create();
    static_cast<CGraphicText&>(*text).setText("Caption", true);
    document->addElement(photo);
    document->addElement(text);
    const Bytes bytes = CDataObjectGraphicDocument::writePackage(*document);
    // The numbers follow the order of the elements in the document, photo before text. The opaque
    // photo comes out as png here, unlike in a plain store.
    const std::vector<wxString> expected = {"image0.png", "text1.xml", "graphic-document.xml"};
    EXPECT_EQ(entryNames(bytes), expected);

    orvo::P<CGraphicDocument> read = CGraphicDocument::create();
    ASSERT_TRUE(CDataObjectGraphicDocument::readPackage(bytes.data(), bytes.size(), *read));
    ASSERT_EQ(read->getElementCount(), 2);
    auto* image = dynamic_cast<CGraphicImage*>(read->getElement(0).get());
    // The cast gives null for an element of another class, so this line checks the type and the
    // presence of the bitmap before the size is read.
    ASSERT_TRUE(image && image->getBitmap());
    EXPECT_EQ(image->getBitmap()->GetSize(), wxSize(40, 30));
    auto* caption = dynamic_cast<CGraphicText*>(read->getElement(1).get());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->getPlainText(), "Caption");

    // Without forced png the same photograph would be stored as jpeg.
    const Bytes plain =
        zipWith([&](CZipResources& store, wxXmlNode& node) { photo->writeXml(&node, &store); });
    EXPECT_EQ(entryNames(plain).front(), "image0.jpg");
}

TEST(ZipStores, IconsStayIconsAndOversizedIconHeadersAreRefused)
{
    wxXmlNode node(wxXML_ELEMENT_NODE, "element");
    const Bytes bytes = zipWith([&](CZipResources& store, wxXmlNode&) {
        store.setForcePng(true);
        // The icon's name decides the kind even though png is forced just above.
        store.writeBitmap(&node, "icon", opaquePicture(16, 16), wxFileName("/x/logo.ico"), nullptr);
    });
    EXPECT_EQ(entryNames(bytes).front(), "image0.ico");
    withCatalogue(bytes, [&](CZipCatalogue& catalogue) {
        wxFileName file;
        std::unique_ptr<wxBitmap> icon = catalogue.readImageReference(&node, "icon", file, nullptr);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->GetSize(), wxSize(16, 16));
    });

    // An icon whose picture header claims 65536 x 65536 pixels.
    Bytes icon = {
        0,  0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0, // the directory of one entry
        40, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1,  0, 32, 0, // the start of the picture header
    };
    // The 16 header bytes written out above and these 24 zeros make up the 40 bytes that the
    // header states as its length. The data ends there, so no pixels back up the claimed size.
    icon.resize(icon.size() + 24, 0);
    const Bytes hostile = zipWith([](CZipResources&, wxXmlNode&) {},
                                  [&](wxZipOutputStream& zip) {
                                      // The entry bears the name that the node still holds from
                                      // the first archive, so the same reference now leads to this
                                      // icon.
                                      zip.PutNextEntry("image0.ico");
                                      zip.Write(icon.data(), icon.size());
                                  });
    withCatalogue(hostile, [&](CZipCatalogue& catalogue) {
        wxFileName file;
        // The refusal has to come before a buffer is sized from the header: 65536 * 65536 is 2^32
        // pixels, which wraps to 0 in 32 bits and takes 16 GiB at four bytes a pixel.
        EXPECT_FALSE(catalogue.readImageReference(&node, "icon", file, nullptr));
    });
}
