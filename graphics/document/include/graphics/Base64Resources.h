#pragma once

// The base64 store: pictures, rich text and memory blocks go into the XML
// as unpadded base64 in CDATA; shared elements are written once per store and
// read back as one object. A store serves one write or one read.

#include "graphics/ResourceStore.h"
#include "graphics/SharedResources.h"

#include <wx/string.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class wxMemoryInputStream;
class wxMemoryOutputStream;

namespace graphics {

// RFC 4648 alphabet, no "=" written: n bytes give (8n + 5) / 6 characters.
wxString base64Encode(const std::uint8_t* bytes, std::size_t count);
// White space is skipped and trailing "=" accepted; any other character
// outside the alphabet gives none.
std::optional<std::vector<std::uint8_t>> base64Decode(const wxString& text);

class CBase64Resources : public orvo::CObject,
                         public virtual IResourceInputStore,
                         public virtual IResourceOutputStore {
public:
    CBase64Resources();
    ~CBase64Resources() override;

    static orvo::P<CBase64Resources> create();

    // Bitmaps from an existing file are then stored by reference only.
    void setUseFileReferences(bool on) { m_useFileReferences = on; }
    bool getUseFileReferences() const { return m_useFileReferences; }

    wxXmlNode* writeBase64Node(wxXmlNode* node, const wxString& name, const wxMemoryOutputStream& stream);
    wxXmlNode* writeBase64Bytes(wxXmlNode* node, const wxString& name, const std::uint8_t* bytes,
                                std::size_t count);
    // None without the child, for empty or undecodable text. The stream reads
    // a buffer the store keeps; it must be gone before the store.
    std::unique_ptr<wxMemoryInputStream> openBase64Stream(wxXmlNode* node, const wxString& name);

    std::unique_ptr<wxRichTextBuffer> readRichText(wxXmlNode* node, const wxString& name) override;
    std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name, wxFileName& fileName,
                                                 CPictureSource* source) override;
    std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                         wxFileName& fileName, CPictureSource* source) override;
    std::unique_ptr<CMemoryBlock> readMemory(wxXmlNode* node, const wxString& name) override;
    wxString getTypeName(wxXmlNode* node) override;
    void readResource(orvo::P<IReusableResource>& result, wxXmlNode* node, const wxString& typeName,
                      IReusableResource* fresh) override;

    void writeRichText(wxXmlNode* node, const wxString& name, const wxRichTextBuffer& buffer) override;
    // A set source goes in as it is, with its kind as "extension"; any other
    // bitmap is encoded: png with a mask or alpha, else jpeg.
    void writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& fileName, const CPictureSource* source) override;
    void writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource) override;
    void writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block) override;
    void setForcePng(bool) override {}
    bool isForcePng() const override { return false; }

    // Pictures larger than this many pixels are not decoded from a document.
    static constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

private:
    const std::vector<std::uint8_t>* decodeChild(wxXmlNode* node, const wxString& name);

    std::deque<std::vector<std::uint8_t>> m_decoded;
    bool m_useFileReferences = false;
    CSharedResourceReader m_sharedReads;
    CSharedResourceWriter m_sharedWrites;
};

// Turns the font weights of rich text in the older stored form (codes
// 90/91/92) into the toolkit's weights, throughout the buffer.
void convertLegacyRichText(wxRichTextBuffer& buffer);

// True when the bytes are an XML document within the loader's bounds
// (wxutil/XmlLoader.h). wx's rich-text reader loads and imports its text
// recursively, a stack frame a level, so texts are checked before it.
bool isBoundedXml(const std::vector<std::uint8_t>& bytes);

// Loads a picture file of any type the toolkit knows (at most
// kMaxPictureFileBytes); none on failure. The source, when given, gets the
// file's bytes for a png, jpeg or bmp.
inline constexpr std::uint64_t kMaxPictureFileBytes = 256ull * 1024 * 1024;
std::unique_ptr<wxBitmap> loadBitmapFile(const wxFileName& fileName, CPictureSource* source = nullptr);
// The png, jpeg, bmp and ico handlers, added once (GUI thread).
void ensureImageHandlers();
// Width and height read from a png, jpeg or bmp header; false when unknown.
bool readPictureDimensions(const std::uint8_t* bytes, std::size_t count, wxBitmapType type,
                           std::uint32_t& width, std::uint32_t& height);

} // namespace graphics
