#pragma once

// The zip stores: CZipCatalogue reads pictures and shared resources from a
// zip archive (its entries named by the XML), CZipResources writes them into
// one as "image0.png", "image1.jpg", ... A store serves one read or one
// write; the zip streams stay the caller's and must outlive the store.

#include "graphics/ResourceStore.h"
#include "graphics/SharedResources.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class wxZipEntry;
class wxZipInputStream;
class wxZipOutputStream;

namespace graphics {

class CZipCatalogue : public orvo::CObject, public virtual IResourceInputStore {
public:
    // More entries than this make the archive count as unreadable.
    static constexpr std::size_t kMaxEntries = 65536;
    // Entries larger than this (before or after inflating) are not read.
    static constexpr std::uint64_t kMaxEntryBytes = 64ull * 1024 * 1024;

    explicit CZipCatalogue(wxZipInputStream& zip);
    ~CZipCatalogue() override;
    static orvo::P<CZipCatalogue> create(wxZipInputStream& zip);

    // The entries, listed on first use.
    std::size_t getEntryCount();
    wxZipEntry* getEntry(std::size_t index);
    // Positions the stream at the entry of that internal name; false when
    // there is none.
    bool openEntry(const wxString& name);
    bool openZipEntry(wxZipEntry& entry);
    wxZipInputStream& getStream() { return m_zip; }
    // The current entry's bytes, at most kMaxEntryBytes; false when larger
    // or unreadable.
    bool readCurrentEntry(std::vector<std::uint8_t>& bytes);

    std::unique_ptr<wxRichTextBuffer> readRichText(wxXmlNode* node, const wxString& name) override;
    // The child's "name" names the entry; its extension (bmp, jpg, png, ico)
    // the decoder. None for a missing child, entry or decoder.
    std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name,
                                                 wxFileName& fileName) override;
    std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                         wxFileName& fileName) override;
    std::unique_ptr<CMemoryBlock> readMemory(wxXmlNode* node, const wxString& name) override;
    wxString getTypeName(wxXmlNode* node) override;
    void readResource(orvo::P<IReusableResource>& result, wxXmlNode* node, const wxString& typeName,
                      IReusableResource* fresh) override;

    static constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

private:
    bool index();

    wxZipInputStream& m_zip;
    bool m_indexed = false;
    bool m_indexOk = false;
    std::vector<std::unique_ptr<wxZipEntry>> m_entries;
    std::map<wxString, std::size_t> m_byName;
    CSharedResourceReader m_sharedReads;
};

class CZipResources : public orvo::CObject, public virtual IResourceOutputStore {
public:
    explicit CZipResources(wxZipOutputStream& zip);
    ~CZipResources() override;
    static orvo::P<CZipResources> create(wxZipOutputStream& zip);

    void writeRichText(wxXmlNode* node, const wxString& name, const wxRichTextBuffer& buffer) override;
    // An entry "image<N>.<ext>": "ico" for a file name ending in ico, else
    // "png" when forced or when the bitmap has a mask or alpha, else "jpg".
    void writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& fileName) override;
    void writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource) override;
    void writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block) override;
    void setForcePng(bool on) override { m_forcePng = on; }
    bool isForcePng() const override { return m_forcePng; }

private:
    wxZipOutputStream& m_zip;
    int m_counter = 0;
    bool m_forcePng = false;
    CSharedResourceWriter m_sharedWrites;
};

} // namespace graphics
