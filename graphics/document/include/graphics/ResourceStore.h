#pragma once

// The resource-store interfaces shared by every element and both store
// families: element and document writers hand pictures, rich text, memory
// blocks and shared elements to a store, which decides where the bytes go.
// Results of the read operations belong to the caller.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class wxXmlNode;
class wxFileName;
class wxRichTextBuffer;

namespace graphics {

// A positive serial number, never repeated in the process (atomic counter).
// Reusable resources take theirs at construction, so a freed object whose
// address is reused is never taken for the old one.
std::int64_t newSerialId();

class IResourceInputStore;
class IResourceOutputStore;

class IReusableResource : public virtual orvo::IBase {
public:
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
    // Positive and unique for the life of the process.
    virtual std::int64_t getUniqueId() const = 0;
};

// A shared, reference-counted, growable byte block (a handle: copies share).
class CMemoryBlock {
public:
    explicit CMemoryBlock(std::size_t capacity = 0);

    // Room for n more bytes; returns where they go. The caller writes them and
    // then adds n with grow. Grows to size + n + 1024 when short.
    std::uint8_t* reserve(std::size_t n);
    void grow(std::size_t n);
    void append(const void* bytes, std::size_t n);

    const std::uint8_t* getData() const;
    std::size_t getSize() const;
    std::size_t getCapacity() const;
    long getReferenceCount() const { return m_data.use_count(); }

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};

// A picture's bytes as they were stored (in a document, an archive or a
// file), kept beside the decoded bitmap: an unchanged picture is written
// back byte for byte, never encoded again (every jpeg encoding loses).
struct CPictureSource {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // Png, jpeg or bmp; invalid when the bytes are of no kind a store keeps.
    wxBitmapType type = wxBITMAP_TYPE_INVALID;

    bool isSet() const { return bytes && !bytes->empty() && extension(); }
    // "png", "jpg" or "bmp"; null for any other type.
    const char* extension() const;
    void clear() { *this = CPictureSource(); }
};

// The kind of picture the bytes begin with (png, jpeg or bmp), else invalid.
wxBitmapType pictureTypeOfBytes(const std::uint8_t* bytes, std::size_t count);

class IResourceStore : public virtual orvo::IBase {};

class IResourceInputStore : public virtual IResourceStore {
public:
    virtual std::unique_ptr<wxRichTextBuffer> readRichText(wxXmlNode* node, const wxString& name) = 0;
    // Finds the picture's kind itself. A source, when given, gets the bytes
    // the picture was decoded from (cleared when there are none to keep).
    virtual std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name,
                                                         wxFileName& fileName, CPictureSource* source) = 0;
    virtual std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                                 wxFileName& fileName, CPictureSource* source) = 0;
    virtual std::unique_ptr<CMemoryBlock> readMemory(wxXmlNode* node, const wxString& name) = 0;
    // The node's "type" attribute, empty when missing.
    virtual wxString getTypeName(wxXmlNode* node) = 0;
    // The shared-resource protocol: a positive "unique" met before gives the
    // resource read then; otherwise the fresh one reads itself.
    virtual void readResource(orvo::P<IReusableResource>& result, wxXmlNode* node, const wxString& typeName,
                              IReusableResource* fresh) = 0;
};

class IResourceOutputStore : public virtual IResourceStore {
public:
    virtual void writeRichText(wxXmlNode* node, const wxString& name, const wxRichTextBuffer& buffer) = 0;
    // A set source is the bitmap's own bytes, written as they are; without
    // one the bitmap is encoded.
    virtual void writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                             const wxFileName& fileName, const CPictureSource* source) = 0;
    // Writes "unique" and "type"; the content only the first time.
    virtual void writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource) = 0;
    virtual void writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block) = 0;
    virtual void setForcePng(bool on) = 0;
    virtual bool isForcePng() const = 0;
};

} // namespace graphics
