/*
 * Stores pictures, rich text and raw memory as entries of a zip archive and reads them back, with
 * XML nodes carrying the entry names. The reading side indexes the archive once, looks an entry up
 * by name, opens it in the stream and pulls it through readCurrentEntry, which enforces the size
 * limits. The stream has a single current entry, so an entry must be opened and read to its end
 * before another is opened. The writing side numbers its entries with one counter and puts each
 * entry's name into the "name" attribute of a child node, where the reading methods look for it.
 */
#include "graphics/ZipResources.h"

#include "RichTextInput.h"
#include "graphics/Base64Resources.h"
#include "graphics/SkinManager.h"
#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

namespace graphics {

namespace {

// Case is ignored and just the last extension counts, so "pics/a.b.PNG" gives PNG. The spelling
// "jpeg" is not in the list and gives wxBITMAP_TYPE_INVALID, as does a name without an extension.
wxBitmapType typeOfExtension(const wxString& name)
{
    wxString extension;
    wxFileName::SplitPath(name, nullptr, nullptr, &extension, wxPATH_UNIX);
    if (extension.IsSameAs("bmp", false)) {
        return wxBITMAP_TYPE_BMP;
    }
    if (extension.IsSameAs("jpg", false)) {
        return wxBITMAP_TYPE_JPEG;
    }
    if (extension.IsSameAs("png", false)) {
        return wxBITMAP_TYPE_PNG;
    }
    if (extension.IsSameAs("ico", false)) {
        return wxBITMAP_TYPE_ICO;
    }
    return wxBITMAP_TYPE_INVALID;
}

// Assembles the value byte by byte, so it depends neither on the machine's byte order nor on
// alignment: 10 27 00 00 in hex gives 0x2710, or 10000. The caller must make sure that four bytes
// are there.
std::uint32_t readLittle32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Every picture of an icon file within the pixel limit, checked on the
// headers before the toolkit decodes (it trusts the sizes they claim).
bool iconPicturesFit(const std::vector<std::uint8_t>& bytes, std::uint64_t maxPixels)
{
    // An icon file starts with six bytes, the first two of them zero; the picture count sits in
    // the last two.
    if (bytes.size() < 6 || bytes[0] != 0 || bytes[1] != 0) {
        return false;
    }
    const std::size_t count = std::size_t(bytes[4]) | std::size_t(bytes[5]) << 8;
    // Each directory entry takes 16 bytes, so two pictures need at least 6 + 32 = 38 bytes. Once
    // this holds, the loop can read any directory entry without a further check.
    if (count == 0 || 6 + 16 * count > bytes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes.data() + 6 + 16 * i;
        const std::uint32_t offset = readLittle32(entry + 12);
        // The offset comes from the file. Subtracting after the first comparison cannot wrap
        // around, whereas adding 16 to the offset could. Sixteen bytes cover the header fields
        // read below, which end at byte 12.
        if (offset >= bytes.size() || bytes.size() - offset < 16) {
            return false;
        }
        const std::uint8_t* image = bytes.data() + offset;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // A picture inside an icon is either a whole PNG file, known by its first bytes, or a
        // bitmap header with width and height at offsets 4 and 8.
        if (image[0] == 0x89 && image[1] == 'P') {
            if (!readPictureDimensions(image, bytes.size() - offset, wxBITMAP_TYPE_PNG, width, height)) {
                return false;
            }
        } else {
            width = readLittle32(image + 4);
            height = readLittle32(image + 8);
            // The fields are signed in the file, and a negative height means rows stored from the
            // top down. Unsigned negation gives the magnitude: 0xfffffff0 becomes 16.
            width = width > 0x7fffffffu ? 0u - width : width;
            height = height > 0x7fffffffu ? 0u - height : height;
        }
        // Widening before the multiplication keeps the product exact; in 32 bits, 65536 x 65536
        // would wrap to 0 and pass the limit.
        if (std::uint64_t(width) * height > maxPixels) {
            return false;
        }
    }
    return true;
}

} // namespace

// The catalogue reads from the caller's stream and does not own it, so the stream has to outlive
// the catalogue.
CZipCatalogue::CZipCatalogue(wxZipInputStream& zip) : m_zip(zip) {}

CZipCatalogue::~CZipCatalogue() = default;

orvo::P<CZipCatalogue> CZipCatalogue::create(wxZipInputStream& zip)
{
    return orvo::createObject<CZipCatalogue>(zip);
}

// Walks the archive once and remembers the outcome, because the stream is moved by the walk and by
// later reads. Further calls just return the stored result, also after a failure.
bool CZipCatalogue::index()
{
    if (m_indexed) {
        return m_indexOk;
    }
    m_indexed = true;
    wxLogNull quiet;
    while (true) {
        std::unique_ptr<wxZipEntry> entry(m_zip.GetNextEntry());
        if (!entry) {
            break;
        }
        // Too many entries make the whole archive unusable: both tables are emptied, so
        // getEntryCount gives 0 and findEntry gives null from then on.
        if (m_entries.size() >= kMaxEntries) {
            m_entries.clear();
            m_byName.clear();
            return m_indexOk = false;
        }
        // The position is taken before the push, so it is the index the entry is about to get. If
        // two entries share a name, the later one wins the lookup, while the earlier stays
        // reachable by number.
        m_byName[entry->GetInternalName()] = m_entries.size();
        m_entries.push_back(std::move(entry));
    }
    return m_indexOk = true;
}

std::size_t CZipCatalogue::getEntryCount()
{
    index();
    return m_entries.size();
}

wxZipEntry* CZipCatalogue::getEntry(std::size_t index)
{
    // The parameter hides the method of the same name, hence the explicit "this". The returned
    // pointer still belongs to the catalogue, and an index past the end gives null.
    this->index();
    return index < m_entries.size() ? m_entries[index].get() : nullptr;
}

wxZipEntry* CZipCatalogue::findEntry(const wxString& name)
{
    if (!index()) {
        return nullptr;
    }
    // Archives made on Windows may name entries with backslashes.
    wxString unix = name;
    // The name goes through the same normalisation as the keys made in index(), otherwise equal
    // paths could miss each other: "pics\a.png" is looked up as "pics/a.png".
    unix.Replace("\\", "/");
    auto found = m_byName.find(wxZipEntry::GetInternalName(unix, wxPATH_UNIX));
    return found == m_byName.end() ? nullptr : m_entries[found->second].get();
}

// On success the stream stands at the start of the entry's data, ready for readCurrentEntry or one
// of the methods built on it.
bool CZipCatalogue::openEntry(const wxString& name)
{
    wxZipEntry* entry = findEntry(name);
    return entry && openZipEntry(*entry);
}

bool CZipCatalogue::openZipEntry(wxZipEntry& entry)
{
    wxLogNull quiet;
    return m_zip.OpenEntry(entry);
}

// Reads the open entry to its end in pieces of 16384 bytes. On failure the vector is left empty,
// so a caller never sees half an entry.
bool CZipCatalogue::readCurrentEntry(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    wxLogNull quiet;
    std::uint8_t buffer[16384];
    while (true) {
        m_zip.Read(buffer, sizeof buffer);
        const std::size_t got = m_zip.LastRead();
        bytes.insert(bytes.end(), buffer, buffer + got);
        // The total runs over the catalogue's lifetime and is not reset, so reading one entry
        // twice counts twice. Once it is over the limit, later reads fail too.
        m_totalRead += got;
        // Checked after each piece and not against the size the archive claims, so an entry that
        // unpacks to more than it announced is stopped at most one buffer past the limit.
        if (bytes.size() > kMaxEntryBytes || m_totalRead > kMaxTotalBytes) {
            bytes.clear();
            return false;
        }
        // The end is tested before the zero-byte case below, so an empty entry succeeds with an
        // empty vector.
        if (m_zip.Eof()) {
            return true;
        }
        // No progress without reaching the end means a damaged stream; leaving here also keeps the
        // loop from running forever.
        if (got == 0 || !m_zip.IsOk()) {
            bytes.clear();
            return false;
        }
    }
}

// Decodes the entry that is already open; the caller opens it first. The type comes from the
// caller, and any failure gives null.
std::unique_ptr<wxImage> CZipCatalogue::readImage(wxBitmapType type, CPictureSource* source)
{
    std::vector<std::uint8_t> bytes;
    if (!readCurrentEntry(bytes)) {
        return nullptr;
    }
    // Bounded memory: the header's size is checked before decoding.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Icons may hold several pictures and have their own check. For the other types a header that
    // cannot be read, a zero side or too many pixels ends the read here.
    if (type == wxBITMAP_TYPE_ICO
            ? !iconPicturesFit(bytes, kMaxPicturePixels)
            : (!readPictureDimensions(bytes.data(), bytes.size(), type, width, height) || width == 0 ||
               height == 0 || std::uint64_t(width) * height > kMaxPicturePixels)) {
        return nullptr;
    }
    ensureImageHandlers();
    wxLogNull quiet;
    wxMemoryInputStream input(bytes.data(), bytes.size());
    auto image = std::make_unique<wxImage>();
    if (!image->LoadFile(input, type) || !image->IsOk()) {
        return nullptr;
    }
    // The original bytes are kept only when their content really is of the claimed type, so that
    // writeBitmap can store them again unchanged under the right extension. The move has to come
    // after decoding, because the input stream reads from this vector.
    if (source && pictureTypeOfBytes(bytes.data(), bytes.size()) == type) {
        source->bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        source->type = type;
    }
    return image;
}

// Reads the entry that is already open; the name serves just to choose the type and is not looked
// up. Icons are refused here, unlike in readImageReference.
std::unique_ptr<wxBitmap> CZipCatalogue::readImageEntry(const wxString& name, const wxSize& maximum)
{
    const wxBitmapType type = typeOfExtension(name);
    if (type != wxBITMAP_TYPE_BMP && type != wxBITMAP_TYPE_JPEG && type != wxBITMAP_TYPE_PNG) {
        return nullptr;
    }
    std::unique_ptr<wxImage> image = readImage(type);
    if (!image) {
        return nullptr;
    }
    // A -1 in either direction switches the fitting off, so wxSize(-1, 100) leaves the picture at
    // its own size.
    if (maximum.x != -1 && maximum.y != -1) {
        fitImageInto(*image, maximum);
    }
    auto bitmap = std::make_unique<wxBitmap>(*image);
    return bitmap->IsOk() ? std::move(bitmap) : nullptr;
}

std::unique_ptr<wxRichTextBuffer> CZipCatalogue::readRichText(wxXmlNode* node, const wxString& name)
{
    wxXmlNode* child = findXmlChild(node, name);
    wxString entry;
    std::vector<std::uint8_t> bytes;
    if (!child || !getXmlAttribute(child, "name", entry) || !openEntry(entry) || !readCurrentEntry(bytes)) {
        return nullptr;
    }
    std::unique_ptr<wxRichTextBuffer> buffer = CSkinManager::getInstance()->newDefaultRichTextBuffer(nullptr);
    // Text that fails this check is not loaded, yet the caller still gets a buffer with the
    // default settings. Null means that the node, its name or the entry could not be read.
    if (isBoundedXml(bytes)) {
        loadRichTextXml(*buffer, bytes.data(), bytes.size());
    }
    convertLegacyRichText(*buffer);
    buffer->Modify(true);
    return buffer;
}

// Like readBitmap, but takes the type from the entry's extension. Without the child node, fileName
// keeps its value; with it, the name is cleared even if the picture then fails to load.
std::unique_ptr<wxBitmap> CZipCatalogue::readImageReference(wxXmlNode* node, const wxString& name,
                                                            wxFileName& fileName, CPictureSource* source)
{
    if (source) {
        source->clear();
    }
    wxXmlNode* child = findXmlChild(node, name);
    wxString entry;
    if (!child) {
        return nullptr;
    }
    // A picture of an archive never refers to a file.
    fileName.Clear();
    if (!getXmlAttribute(child, "name", entry)) {
        return nullptr;
    }
    const wxBitmapType type = typeOfExtension(entry);
    if (type == wxBITMAP_TYPE_INVALID) {
        return nullptr;
    }
    return readBitmap(node, name, type, fileName, source);
}

std::unique_ptr<wxBitmap> CZipCatalogue::readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                                    wxFileName& fileName, CPictureSource* source)
{
    if (source) {
        source->clear();
    }
    wxXmlNode* child = findXmlChild(node, name);
    wxString entry;
    // Unlike readImageReference, fileName is cleared only after the entry has been opened, so a
    // missing entry leaves it alone.
    if (!child || !getXmlAttribute(child, "name", entry) || !openEntry(entry)) {
        return nullptr;
    }
    fileName.Clear();
    std::unique_ptr<wxImage> image = readImage(type, source);
    auto bitmap = image ? std::make_unique<wxBitmap>(*image) : nullptr;
    if (!bitmap || !bitmap->IsOk()) {
        // The image may have decoded and filled the source before the bitmap failed; without this
        // the source would describe a picture that the caller does not get.
        if (source) {
            source->clear();
        }
        return nullptr;
    }
    return bitmap;
}

std::unique_ptr<CMemoryBlock> CZipCatalogue::readMemory(wxXmlNode* node, const wxString& name)
{
    wxXmlNode* child = findXmlChild(node, name);
    wxString entryName;
    std::int64_t size = 0;
    if (!child || !getXmlAttribute(child, "name", entryName)) {
        return nullptr;
    }
    readXmlInt64(child, "size", size);
    wxZipEntry* entry = findEntry(entryName);
    // The claimed size is checked against the entry before anything is
    // reserved.
    if (!entry || size <= 0 || std::uint64_t(size) > kMaxEntryBytes || entry->GetSize() < 0 ||
        size > entry->GetSize() || !openZipEntry(*entry)) {
        return nullptr;
    }
    // The entry's size is itself just a claim of the archive, so the bytes really read are
    // compared again. With size 80 and an entry of 100 bytes, the first 80 are taken; with size
    // 100 and an entry of 80, the result is null.
    std::vector<std::uint8_t> bytes;
    if (!readCurrentEntry(bytes) || bytes.size() < std::size_t(size)) {
        return nullptr;
    }
    auto block = std::make_unique<CMemoryBlock>(std::size_t(size));
    block->append(bytes.data(), std::size_t(size));
    return block;
}

wxString CZipCatalogue::getTypeName(wxXmlNode* node)
{
    wxString type;
    getXmlAttribute(node, "type", type);
    return type;
}

void CZipCatalogue::readResource(orvo::P<IReusableResource>& result, wxXmlNode* node,
                                 const wxString& typeName, IReusableResource* fresh)
{
    // One reader serves the whole catalogue, so references met in separate calls can resolve to
    // the same object.
    m_sharedReads.read(result, node, typeName, fresh, this);
}

CZipResources::CZipResources(wxZipOutputStream& zip) : m_zip(zip) {}

CZipResources::~CZipResources() = default;

orvo::P<CZipResources> CZipResources::create(wxZipOutputStream& zip)
{
    return orvo::createObject<CZipResources>(zip);
}

void CZipResources::clearUnique()
{
    // Forgets which resources were already written. The entry counter runs on, so new entries
    // cannot take the name of an old one in the archive.
    m_sharedWrites = CSharedResourceWriter();
}

void CZipResources::writeRichText(wxXmlNode* node, const wxString& name, const wxRichTextBuffer& buffer)
{
    // Text, pictures and memory share the counter, giving names such as text0.xml, image1.png and
    // memory2. PutNextEntry closes the previous entry, so this one must be filled before any other
    // method starts its own.
    const wxString entry = wxString::Format("text%d.xml", m_counter++);
    m_zip.PutNextEntry(entry, wxDateTime::Now());
    wxXmlNode* child = newXmlChild(node, name);
    setXmlAttribute(child, "name", entry);
    wxRichTextXMLHandler handler;
    // The handler's save does not change the buffer; its interface is not const.
    handler.SaveFile(const_cast<wxRichTextBuffer*>(&buffer), m_zip);
}

void CZipResources::writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                                const wxFileName& fileName, const CPictureSource* source)
{
    // An invalid bitmap leaves no child node and no entry, which the reading methods answer with
    // null.
    if (!bitmap.IsOk()) {
        return;
    }
    const bool ico = fileName.GetExt().IsSameAs("ico", false);
    // Writing the original bytes avoids another lossy encoding. An icon file name rules this out,
    // and so does m_forcePng unless the source already is PNG: a JPEG source is then encoded anew
    // as PNG.
    if (!ico && source && source->isSet() && (!m_forcePng || source->type == wxBITMAP_TYPE_PNG)) {
        const wxString entry = wxString::Format("image%d.%s", m_counter++, source->extension());
        m_zip.PutNextEntry(entry, wxDateTime::Now());
        wxXmlNode* child = newXmlChild(node, name);
        setXmlAttribute(child, "name", entry);
        m_zip.Write(source->bytes->data(), source->bytes->size());
        return;
    }
    const wxImage image = bitmap.ConvertToImage();
    wxString extension;
    wxBitmapType type;
    if (ico) {
        extension = "ico";
        type = wxBITMAP_TYPE_ICO;
    } else if (m_forcePng || image.HasMask() || image.HasAlpha()) {
        // JPEG can hold neither a mask nor an alpha channel, so a picture with either goes to PNG
        // even when PNG is not forced.
        extension = "png";
        type = wxBITMAP_TYPE_PNG;
    } else {
        extension = "jpg";
        type = wxBITMAP_TYPE_JPEG;
    }
    ensureImageHandlers();
    const wxString entry = wxString::Format("image%d.%s", m_counter++, extension);
    m_zip.PutNextEntry(entry, wxDateTime::Now());
    wxXmlNode* child = newXmlChild(node, name);
    setXmlAttribute(child, "name", entry);
    image.SaveFile(m_zip, type);
}

void CZipResources::writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource)
{
    m_sharedWrites.write(node, typeName, resource, this);
}

void CZipResources::writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block)
{
    const wxString entry = wxString::Format("memory%d", m_counter++);
    m_zip.PutNextEntry(entry, wxDateTime::Now());
    m_zip.Write(block.getData(), block.getSize());
    wxXmlNode* child = newXmlChild(node, name);
    setXmlAttribute(child, "name", entry);
    // readMemory refuses a size of zero or less, so an empty block is written as an entry but
    // reads back as null.
    writeXmlInt64(child, "size", std::int64_t(block.getSize()));
}

// Scales the image up or down to the largest size inside the maximum that keeps its proportions. A
// picture of 400 x 200 put into 100 x 100 has aspect 2; 100 is not less than 100 / 2, so the
// height becomes 50 and the result is 100 x 50.
void fitImageInto(wxImage& image, const wxSize& maximum)
{
    if (!image.IsOk() || image.GetHeight() <= 0) {
        return;
    }
    const double aspect = double(image.GetWidth()) / double(image.GetHeight());
    double width = maximum.x;
    double height = maximum.y;
    if (height < width / aspect) {
        width = aspect * height;
    } else {
        height = width / aspect;
    }
    const int w = int(width + 0.5);
    const int h = int(height + 0.5);
    // Very flat or narrow pictures can round to zero on one side: 1000 x 1 into 100 x 100 gives a
    // height of 0.1. Such an image keeps its size.
    if (w > 0 && h > 0) {
        image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    }
}

} // namespace graphics
