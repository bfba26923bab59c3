#pragma once

// The zip stores: CZipCatalogue reads pictures, rich texts, memory blocks and
// shared resources from a zip archive (its entries named by the XML),
// CZipResources writes them into one as "image0.png", "text1.xml",
// "memory2", ... A store serves one read or one write; the zip streams stay
// the caller's and must outlive the store. Archives are outside input: the
// catalogue reads at most kMaxEntryBytes an entry and kMaxTotalBytes in all,
// and entry names never reach the file system.

#include "graphics/ResourceStore.h"
#include "graphics/SharedResources.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class wxImage;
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
    // All entries read through one catalogue together (zip bombs).
    static constexpr std::uint64_t kMaxTotalBytes = 512ull * 1024 * 1024;

    explicit CZipCatalogue(wxZipInputStream& zip);
    ~CZipCatalogue() override;
    static orvo::P<CZipCatalogue> create(wxZipInputStream& zip);

    // The entries, listed on first use.
    std::size_t getEntryCount();
    wxZipEntry* getEntry(std::size_t index);
    // The entry of that name ("\\" taken as "/"; case matters), or null.
    wxZipEntry* findEntry(const wxString& name);
    // Positions the stream at the entry of that name; false when there is
    // none or it cannot be opened.
    bool openEntry(const wxString& name);
    bool openZipEntry(wxZipEntry& entry);
    wxZipInputStream& getStream() { return m_zip; }
    // The current entry's bytes, at most kMaxEntryBytes; false when larger,
    // unreadable or beyond the catalogue's total.
    bool readCurrentEntry(std::vector<std::uint8_t>& bytes);
    // A picture from the entry opened last, its decoder by the name's
    // extension (bmp, jpg, png; any case). A maximum size other than -1 x -1
    // fits the picture into it; with one side -1 the picture keeps its size.
    std::unique_ptr<wxBitmap> readImageEntry(const wxString& name, const wxSize& maximum);

    std::unique_ptr<wxRichTextBuffer> readRichText(wxXmlNode* node, const wxString& name) override;
    // The child's "name" names the entry; its extension (bmp, jpg, png, ico)
    // the decoder. None for a missing child, entry or decoder.
    std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name, wxFileName& fileName,
                                                 CPictureSource* source) override;
    std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                         wxFileName& fileName, CPictureSource* source) override;
    std::unique_ptr<CMemoryBlock> readMemory(wxXmlNode* node, const wxString& name) override;
    wxString getTypeName(wxXmlNode* node) override;
    void readResource(orvo::P<IReusableResource>& result, wxXmlNode* node, const wxString& typeName,
                      IReusableResource* fresh) override;

    static constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

private:
    bool index();
    // The picture of the entry opened last; its bytes go to the source
    // when one is given.
    std::unique_ptr<wxImage> readImage(wxBitmapType type, CPictureSource* source = nullptr);

    wxZipInputStream& m_zip;
    std::uint64_t m_totalRead = 0;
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
    // An entry "image<N>.<ext>": "ico" for a file name ending in ico, else a
    // set source as it is (png only when forced), else "png" when forced or
    // when the bitmap has a mask or alpha, else "jpg".
    void writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                     const wxFileName& fileName, const CPictureSource* source) override;
    void writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource) override;
    void writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block) override;
    void setForcePng(bool on) override { m_forcePng = on; }
    bool isForcePng() const override { return m_forcePng; }
    // Forgets the shared resources written so far (for the next independent
    // document in the archive); the entry counter goes on.
    void clearUnique();

private:
    wxZipOutputStream& m_zip;
    int m_counter = 0;
    bool m_forcePng = false;
    CSharedResourceWriter m_sharedWrites;
};

// Rescaled (high quality) to the largest size of the picture's aspect inside
// the maximum; pictures are enlarged as well as reduced.
void fitImageInto(wxImage& image, const wxSize& maximum);

} // namespace graphics
