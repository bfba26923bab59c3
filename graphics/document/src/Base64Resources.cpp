/*
 * Keeps pictures, rich text and memory blocks inside the XML itself, as base64 text in a CDATA
 * section under a named child element, and turns them back into objects. Reads of embedded content
 * go through decodeChild, which finds the child, decodes its text and holds the bytes in
 * m_decoded; writes meet in writeBase64Bytes. When m_useFileReferences is on and a file name is
 * set, pictures are loaded from that file, and a picture whose file exists is not embedded. Shared
 * resources pass through one reader and one writer per store. The free functions check, decode and
 * convert the bytes.
 */
#include "graphics/Base64Resources.h"

#include "RichTextInput.h"
#include "graphics/SkinManager.h"
#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>
#include <wx/xml/xml.h>

#include <memory>
#include <new>

namespace graphics {

namespace {

// Gives the 6-bit value of a base64 character, or -1 for one outside the alphabet. Blanks and "="
// also give -1, so base64Decode must deal with them before it calls this.
int decodeChar(wxUniChar::value_type c)
{
    if (c >= 'A' && c <= 'Z') {
        return int(c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return int(c - 'a') + 26;
    }
    if (c >= '0' && c <= '9') {
        return int(c - '0') + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

bool isSpace(wxUniChar::value_type c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text of the first text or CDATA child.
wxString nodeText(const wxXmlNode* node)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
            return child->GetContent();
        }
    }
    return wxString();
}

} // namespace

// Parses the bytes into a document that is thrown away; only success or failure counts.
// readRichText uses it as a gate, so rich text is parsed a second time by its own loader
// afterwards.
bool isBoundedXml(const std::vector<std::uint8_t>& bytes)
{
    wxXmlDocument document;
    return wxutil::loadXml(document, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

namespace {

// Most significant byte first, as png headers store numbers: 00 00 01 00 gives 256. Each byte is
// widened before its shift, so a top byte of 0x80 or more never reaches the sign bit of an int.
std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The reverse order, for bmp headers: 00 01 00 00 gives 256.
std::uint32_t le32(const std::uint8_t* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

} // namespace

wxString base64Encode(const std::uint8_t* bytes, std::size_t count)
{
    // encodeBase64 hands over an array that must be freed with delete[], hence the unique_ptr of
    // char[]. A null result is reported as lack of memory.
    std::unique_ptr<char[]> text(wxutil::encodeBase64(bytes, count));
    if (!text) {
        throw std::bad_alloc();
    }
    return wxString::FromAscii(text.get());
}

// Collects 6 bits per character and emits a byte as soon as 8 are held. For "TWFu", T is 19 and W
// is 22, so bits is 19 * 64 + 22 = 1238 with 12 held; shifting right by 4 gives 77, the letter
// "M", and 4 bits stay for the next round. An empty text gives an empty vector, not a failure.
std::optional<std::vector<std::uint8_t>> base64Decode(const wxString& text)
{
    std::vector<std::uint8_t> out;
    // An upper bound, since blanks and "=" are counted too, so the vector never reallocates while
    // it fills.
    out.reserve(text.length() * 6 / 8);
    std::uint32_t bits = 0;
    int held = 0;
    bool padding = false;
    for (wxUniChar ch : text) {
        wxUniChar::value_type c = ch.GetValue();
        if (isSpace(c)) {
            continue;
        }
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = decodeChar(c);
        if (v < 0 || padding) {
            return std::nullopt; // outside the alphabet, or data after "="
        }
        // Bits already emitted are not cleared. They move up and fall off the top, which does no
        // harm because only the lowest held bits, at most 12, are ever used.
        bits = (bits << 6) | std::uint32_t(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(std::uint8_t((bits >> held) & 0xff));
        }
    }
    // Fewer than 8 bits may be left and are dropped: "TQ==" carries 12 bits, of which 8 make "M"
    // and 4 are padding.
    return out;
}

// Registers a handler only when none exists for its type, so repeated calls add no duplicates.
// wxImage takes ownership of each handler, so they must not be deleted here.
void ensureImageHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) {
        wxImage::AddHandler(new wxJPEGHandler);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) {
        wxImage::AddHandler(new wxBMPHandler);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) {
        wxImage::AddHandler(new wxICOHandler);
    }
}

// Reads the size from the header alone, without decoding any pixels, so that a caller can refuse a
// huge picture cheaply. Width and height are untouched when the result is false, and may be 0 when
// it is true, so callers must check for that themselves.
bool readPictureDimensions(const std::uint8_t* p, std::size_t n, wxBitmapType type, std::uint32_t& width,
                           std::uint32_t& height)
{
    switch (type) {
    case wxBITMAP_TYPE_PNG:
        if (n >= 24 && p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G' && p[12] == 'I' &&
            p[13] == 'H' && p[14] == 'D' && p[15] == 'R') {
            width = be32(p + 16);
            height = be32(p + 20);
            return true;
        }
        return false;
    case wxBITMAP_TYPE_BMP:
        if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
            width = le32(p + 18);
            // A negative bmp height means the rows are stored from the top down; the size is its
            // absolute value. Negating in 64 bits keeps the lowest 32-bit value from overflowing.
            std::int32_t h = std::int32_t(le32(p + 22));
            height = std::uint32_t(h < 0 ? -std::int64_t(h) : h);
            return true;
        }
        return false;
    case wxBITMAP_TYPE_JPEG: {
        if (n < 4 || p[0] != 0xff || p[1] != 0xd8) {
            return false;
        }
        // Walks the jpeg segments from just after the two-byte start marker until a frame header
        // turns up. The loop condition guarantees that the marker and its two length bytes can be
        // read.
        std::size_t i = 2;
        while (i + 4 <= n) {
            if (p[i] != 0xff) {
                return false;
            }
            std::uint8_t marker = p[i + 1];
            // A marker may be preceded by any number of 0xff fill bytes; stepping one byte keeps
            // the last of them as the marker's prefix.
            if (marker == 0xff) {
                ++i;
                continue;
            }
            // These markers stand alone with no length field, so the two bytes after them must not
            // be read as one.
            if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
                i += 2;
                continue;
            }
            std::size_t length = (std::size_t(p[i + 2]) << 8) | p[i + 3];
            if (length < 2) {
                return false;
            }
            // The range 0xc0 to 0xcf holds the frame headers, except for 0xc4, 0xc8 and 0xcc,
            // which do not describe a frame and would yield a false size.
            bool frame =
                marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (frame) {
                // After marker (2 bytes), length (2) and precision (1) come height and width, 2
                // bytes each, so 9 bytes must be present. Height comes first.
                if (i + 9 > n) {
                    return false;
                }
                height = (std::uint32_t(p[i + 5]) << 8) | p[i + 6];
                width = (std::uint32_t(p[i + 7]) << 8) | p[i + 8];
                return true;
            }
            // The length counts its own two bytes but not the marker: a segment at 2 with length
            // 16 is followed by the next one at 20.
            i += 2 + length;
        }
        return false;
    }
    default:
        return false;
    }
}

namespace {

// Maps the stored weight codes to wx's numeric weights. An attribute without a weight is left
// alone, so it goes on inheriting one instead of gaining an explicit value.
void convertLegacyAttributes(wxRichTextAttr& attr)
{
    if (attr.HasFontWeight()) {
        attr.SetFontWeight(wxFontWeight(fontWeightFromStored(attr.GetFontWeight())));
    }
}

// Converts the object's own attributes, then descends into its children if it is a composite, so
// nested content is reached at any depth.
void convertLegacyObject(wxRichTextObject* object)
{
    convertLegacyAttributes(object->GetAttributes());
    if (auto* composite = dynamic_cast<wxRichTextCompositeObject*>(object)) {
        for (wxRichTextObjectList::compatibility_iterator node = composite->GetChildren().GetFirst(); node;
             node = node->GetNext()) {
            convertLegacyObject(node->GetData());
        }
    }
}

} // namespace

void convertLegacyRichText(wxRichTextBuffer& buffer)
{
    // The basic style is changed on a copy, which has to be set back to take effect. The buffer is
    // itself a composite object, so the walk starts from it.
    wxRichTextAttr basic = buffer.GetBasicStyle();
    convertLegacyAttributes(basic);
    buffer.SetBasicStyle(basic);
    convertLegacyObject(&buffer);
}

std::unique_ptr<wxBitmap> loadBitmapFile(const wxFileName& fileName, CPictureSource* source)
{
    // Cleared before anything can fail, so that no early return leaves the bytes of a former
    // picture beside a missing bitmap.
    if (source) {
        source->clear();
    }
    ensureImageHandlers();
    wxLogNull quiet;
    wxFile file;
    if (!fileName.FileExists() || !file.Open(fileName.GetFullPath())) {
        return nullptr;
    }
    const wxFileOffset length = file.Length();
    // Checked before the allocation, so the file's size cannot demand more memory than the limit.
    // The test for zero or less also catches the negative length wxFile gives on error.
    if (length <= 0 || std::uint64_t(length) > kMaxPictureFileBytes) {
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(length));
    if (file.Read(bytes->data(), bytes->size()) != ssize_t(bytes->size())) {
        return nullptr;
    }
    // The kind comes from the bytes, not from the file's extension. Bytes of an unrecognised kind
    // are still offered to every registered handler, but the source then stays unset and a later
    // write has to encode the bitmap.
    const wxBitmapType type = pictureTypeOfBytes(bytes->data(), bytes->size());
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    wxImage image;
    if (!image.LoadFile(stream, type == wxBITMAP_TYPE_INVALID ? wxBITMAP_TYPE_ANY : type) || !image.IsOk()) {
        return nullptr;
    }
    auto bitmap = std::make_unique<wxBitmap>(image);
    if (!bitmap->IsOk()) {
        return nullptr;
    }
    if (source && type != wxBITMAP_TYPE_INVALID) {
        source->bytes = std::move(bytes);
        source->type = type;
    }
    return bitmap;
}

// ---- CBase64Resources ----

CBase64Resources::CBase64Resources()
{
    ensureImageHandlers();
}

CBase64Resources::~CBase64Resources() = default;

orvo::P<CBase64Resources> CBase64Resources::create()
{
    return orvo::createObject<CBase64Resources>();
}

// Returns the new child rather than the CDATA node, so that picture writers can put their
// "extension" attribute on it.
wxXmlNode* CBase64Resources::writeBase64Bytes(wxXmlNode* node, const wxString& name,
                                              const std::uint8_t* bytes, std::size_t count)
{
    wxXmlNode* child = newXmlChild(node, name);
    wxXmlNode* cdata = newXmlCdataChild(child, "base64");
    cdata->SetContent(base64Encode(bytes, count));
    return child;
}

wxXmlNode* CBase64Resources::writeBase64Node(wxXmlNode* node, const wxString& name,
                                             const wxMemoryOutputStream& stream)
{
    const wxStreamBuffer* buffer = stream.GetOutputStreamBuffer();
    std::size_t count = std::size_t(stream.GetLength());
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->GetBufferStart());
    return writeBase64Bytes(node, name, bytes, count);
}

// Gives null alike for a missing child, blank text, malformed base64 and zero decoded bytes; an
// empty memory block therefore reads back as none. The store owns the result.
const std::vector<std::uint8_t>* CBase64Resources::decodeChild(wxXmlNode* node, const wxString& name)
{
    wxXmlNode* child = findXmlChild(node, name);
    if (!child) {
        return nullptr;
    }
    wxString text = nodeText(child);
    text.Trim(true);
    if (text.empty()) {
        return nullptr;
    }
    std::optional<std::vector<std::uint8_t>> bytes = base64Decode(text);
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    // Held by the store because wxMemoryInputStream does not copy its data: the stream from
    // openBase64Stream reads these bytes after this call has returned, so it must not outlive the
    // store.
    m_decoded.push_back(std::move(*bytes));
    return &m_decoded.back();
}

std::unique_ptr<wxMemoryInputStream> CBase64Resources::openBase64Stream(wxXmlNode* node, const wxString& name)
{
    const std::vector<std::uint8_t>* bytes = decodeChild(node, name);
    if (!bytes) {
        return nullptr;
    }
    return std::make_unique<wxMemoryInputStream>(bytes->data(), bytes->size());
}

std::unique_ptr<wxRichTextBuffer> CBase64Resources::readRichText(wxXmlNode* node, const wxString& name)
{
    const std::vector<std::uint8_t>* bytes = decodeChild(node, name);
    if (!bytes || !isBoundedXml(*bytes)) {
        return nullptr;
    }
    // Loading starts from the default buffer, so the text has the normal basic style and style
    // sheet setup to build on. Weights can be converted only after the load has filled the buffer.
    std::unique_ptr<wxRichTextBuffer> buffer = CSkinManager::getInstance()->newDefaultRichTextBuffer(nullptr);
    // A text that does not parse leaves its element empty, never half-built.
    if (!loadRichTextXml(*buffer, bytes->data(), bytes->size())) {
        return nullptr;
    }
    convertLegacyRichText(*buffer);
    buffer->Modify(true);
    return buffer;
}

std::unique_ptr<CMemoryBlock> CBase64Resources::readMemory(wxXmlNode* node, const wxString& name)
{
    const std::vector<std::uint8_t>* bytes = decodeChild(node, name);
    if (!bytes) {
        return nullptr;
    }
    auto block = std::make_unique<CMemoryBlock>(0);
    block->append(bytes->data(), bytes->size());
    return block;
}

namespace {
bool isFileNameSet(const wxFileName& fileName)
{
    return fileName.IsOk() && !fileName.GetFullName().empty();
}
} // namespace

std::unique_ptr<wxBitmap> CBase64Resources::readImageReference(wxXmlNode* node, const wxString& name,
                                                               wxFileName& fileName, CPictureSource* source)
{
    // A set file name wins over the node: if that file cannot be loaded the result is null, with
    // no fallback to embedded data.
    if (m_useFileReferences && isFileNameSet(fileName)) {
        return loadBitmapFile(fileName, source);
    }
    if (source) {
        source->clear();
    }
    wxXmlNode* child = findXmlChild(node, name);
    if (!child) {
        return nullptr;
    }
    wxString extension;
    getXmlAttribute(child, "extension", extension);
    // The "extension" attribute written by writeBitmap picks the decoder, in any case of letters.
    // A missing or other value gives no picture.
    wxBitmapType type;
    if (extension.IsSameAs("jpg", false)) {
        type = wxBITMAP_TYPE_JPEG;
    } else if (extension.IsSameAs("bmp", false)) {
        type = wxBITMAP_TYPE_BMP;
    } else if (extension.IsSameAs("png", false)) {
        type = wxBITMAP_TYPE_PNG;
    } else {
        return nullptr;
    }
    return readBitmap(node, name, type, fileName, source);
}

std::unique_ptr<wxBitmap> CBase64Resources::readBitmap(wxXmlNode* node, const wxString& name,
                                                       wxBitmapType type, wxFileName& fileName,
                                                       CPictureSource* source)
{
    if (m_useFileReferences && isFileNameSet(fileName)) {
        return loadBitmapFile(fileName, source);
    }
    if (source) {
        source->clear();
    }
    const std::vector<std::uint8_t>* bytes = decodeChild(node, name);
    if (!bytes) {
        return nullptr;
    }
    // Bounded memory: the header's size is checked before anything is decoded.
    std::uint32_t width = 0, height = 0;
    // The product is formed in 64 bits; in 32 bits a size of 65536 x 65536 would wrap to 0 and
    // pass the limit.
    if (!readPictureDimensions(bytes->data(), bytes->size(), type, width, height) || width == 0 ||
        height == 0 || std::uint64_t(width) * height > kMaxPicturePixels) {
        return nullptr;
    }
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    wxLogNull quiet;
    wxImage image;
    bool loaded = image.LoadFile(stream, type) && image.IsOk();
    // The picture came from the document, so it is no longer tied to a file. The name is cleared
    // even when decoding fails, but the earlier returns leave it as it was.
    fileName.Clear();
    if (!loaded) {
        return nullptr;
    }
    auto bitmap = std::make_unique<wxBitmap>(image);
    if (!bitmap->IsOk()) {
        return nullptr;
    }
    // The bytes are kept only if their real kind matches the requested type, because the source's
    // type becomes the "extension" on the next write. The source gets its own copy, independent of
    // the store's lifetime.
    if (source && pictureTypeOfBytes(bytes->data(), bytes->size()) == type) {
        source->bytes = std::make_shared<const std::vector<std::uint8_t>>(*bytes);
        source->type = type;
    }
    return bitmap;
}

wxString CBase64Resources::getTypeName(wxXmlNode* node)
{
    wxString type;
    getXmlAttribute(node, "type", type);
    return type;
}

void CBase64Resources::readResource(orvo::P<IReusableResource>& result, wxXmlNode* node,
                                    const wxString& typeName, IReusableResource* fresh)
{
    // Passing this store lets a resource read its own content, and any shared resources within it,
    // through the same table of ids.
    m_sharedReads.read(result, node, typeName, fresh, this);
}

void CBase64Resources::writeRichText(wxXmlNode* node, const wxString& name, const wxRichTextBuffer& buffer)
{
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream stream;
    // The handler's save does not change the buffer; its interface is not const.
    handler.SaveFile(const_cast<wxRichTextBuffer*>(&buffer), stream);
    writeBase64Node(node, name, stream);
}

void CBase64Resources::writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                                   const wxFileName& fileName, const CPictureSource* source)
{
    if (m_useFileReferences && isFileNameSet(fileName) && fileName.FileExists()) {
        return;
    }
    if (!bitmap.IsOk()) {
        return;
    }
    // The original bytes are preferred, so an unchanged jpeg loses nothing by being saved again.
    if (source && source->isSet()) {
        wxXmlNode* child = writeBase64Bytes(node, name, source->bytes->data(), source->bytes->size());
        setXmlAttribute(child, "extension", source->extension());
        return;
    }
    wxImage image = bitmap.ConvertToImage();
    // Jpeg can hold neither mask nor alpha, so such pictures become png and the rest jpeg.
    const bool png = image.HasMask() || image.HasAlpha();
    wxMemoryOutputStream stream;
    // The child is created only after encoding succeeds, so a failure leaves no empty element
    // behind.
    if (!image.SaveFile(stream, png ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG)) {
        return;
    }
    wxXmlNode* child = writeBase64Node(node, name, stream);
    setXmlAttribute(child, "extension", png ? "png" : "jpg");
}

void CBase64Resources::writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource)
{
    m_sharedWrites.write(node, typeName, resource, this);
}

void CBase64Resources::writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block)
{
    writeBase64Bytes(node, name, block.getData(), block.getSize());
}

} // namespace graphics
