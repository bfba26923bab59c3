#include "graphics/ZipResources.h"

#include "graphics/Base64Resources.h"
#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

namespace graphics {

namespace {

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

} // namespace

CZipCatalogue::CZipCatalogue(wxZipInputStream& zip) : m_zip(zip) {}

CZipCatalogue::~CZipCatalogue() = default;

orvo::P<CZipCatalogue> CZipCatalogue::create(wxZipInputStream& zip)
{
    return orvo::createObject<CZipCatalogue>(zip);
}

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
        if (m_entries.size() >= kMaxEntries) {
            m_entries.clear();
            m_byName.clear();
            return m_indexOk = false;
        }
        m_byName.emplace(entry->GetInternalName(), m_entries.size());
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
    this->index();
    return index < m_entries.size() ? m_entries[index].get() : nullptr;
}

bool CZipCatalogue::openEntry(const wxString& name)
{
    if (!index()) {
        return false;
    }
    auto found = m_byName.find(wxZipEntry::GetInternalName(name, wxPATH_UNIX));
    if (found == m_byName.end()) {
        return false;
    }
    return openZipEntry(*m_entries[found->second]);
}

bool CZipCatalogue::openZipEntry(wxZipEntry& entry)
{
    wxLogNull quiet;
    return m_zip.OpenEntry(entry);
}

bool CZipCatalogue::readCurrentEntry(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    wxLogNull quiet;
    std::uint8_t buffer[16384];
    while (true) {
        m_zip.Read(buffer, sizeof buffer);
        const std::size_t got = m_zip.LastRead();
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > kMaxEntryBytes) {
            bytes.clear();
            return false;
        }
        if (m_zip.Eof()) {
            return true;
        }
        if (got == 0 || !m_zip.IsOk()) {
            bytes.clear();
            return false;
        }
    }
}

std::unique_ptr<wxRichTextBuffer> CZipCatalogue::readRichText(wxXmlNode*, const wxString&)
{
    // Rich text is not stored in zip archives.
    return nullptr;
}

std::unique_ptr<wxBitmap> CZipCatalogue::readImageReference(wxXmlNode* node, const wxString& name,
                                                            wxFileName& fileName)
{
    wxXmlNode* child = findXmlChild(node, name);
    wxString entry;
    if (!child || !getXmlAttribute(child, "name", entry)) {
        return nullptr;
    }
    const wxBitmapType type = typeOfExtension(entry);
    if (type == wxBITMAP_TYPE_INVALID) {
        return nullptr;
    }
    return readBitmap(node, name, type, fileName);
}

std::unique_ptr<wxBitmap> CZipCatalogue::readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                                    wxFileName& fileName)
{
    wxXmlNode* child = findXmlChild(node, name);
    wxString entry;
    std::vector<std::uint8_t> bytes;
    if (!child || !getXmlAttribute(child, "name", entry) || !openEntry(entry) || !readCurrentEntry(bytes)) {
        return nullptr;
    }
    // Bounded memory: the header's size is checked before decoding.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (type != wxBITMAP_TYPE_ICO &&
        (!readPictureDimensions(bytes.data(), bytes.size(), type, width, height) || width == 0 ||
         height == 0 || std::uint64_t(width) * height > kMaxPicturePixels)) {
        return nullptr;
    }
    wxLogNull quiet;
    wxMemoryInputStream input(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(input, type) || !image.IsOk()) {
        return nullptr;
    }
    fileName.Clear();
    auto bitmap = std::make_unique<wxBitmap>(image);
    return bitmap->IsOk() ? std::move(bitmap) : nullptr;
}

std::unique_ptr<CMemoryBlock> CZipCatalogue::readMemory(wxXmlNode* node, const wxString& name)
{
    wxXmlNode* child = findXmlChild(node, name);
    wxString entry;
    std::vector<std::uint8_t> bytes;
    if (!child || !getXmlAttribute(child, "name", entry) || !openEntry(entry) || !readCurrentEntry(bytes)) {
        return nullptr;
    }
    auto block = std::make_unique<CMemoryBlock>(bytes.size());
    block->append(bytes.data(), bytes.size());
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
    m_sharedReads.read(result, node, typeName, fresh, this);
}

CZipResources::CZipResources(wxZipOutputStream& zip) : m_zip(zip) {}

CZipResources::~CZipResources() = default;

orvo::P<CZipResources> CZipResources::create(wxZipOutputStream& zip)
{
    return orvo::createObject<CZipResources>(zip);
}

void CZipResources::writeRichText(wxXmlNode*, const wxString&, const wxRichTextBuffer&) {}

void CZipResources::writeBitmap(wxXmlNode* node, const wxString& name, const wxBitmap& bitmap,
                                const wxFileName& fileName)
{
    if (!bitmap.IsOk()) {
        return;
    }
    const wxImage image = bitmap.ConvertToImage();
    wxString extension;
    wxBitmapType type;
    if (fileName.GetExt().IsSameAs("ico", false)) {
        extension = "ico";
        type = wxBITMAP_TYPE_ICO;
    } else if (m_forcePng || image.HasMask() || image.HasAlpha()) {
        extension = "png";
        type = wxBITMAP_TYPE_PNG;
    } else {
        extension = "jpg";
        type = wxBITMAP_TYPE_JPEG;
    }
    const wxString entry = wxString::Format("image%d.%s", m_counter++, extension);
    m_zip.PutNextEntry(entry, wxDateTime::Now());
    image.SaveFile(m_zip, type);
    wxXmlNode* child = newXmlChild(node, name);
    setXmlAttribute(child, "name", entry);
}

void CZipResources::writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource)
{
    m_sharedWrites.write(node, typeName, resource, this);
}

void CZipResources::writeMemory(wxXmlNode* node, const wxString& name, const CMemoryBlock& block)
{
    const wxString entry = wxString::Format("data%d.bin", m_counter++);
    m_zip.PutNextEntry(entry, wxDateTime::Now());
    m_zip.Write(block.getData(), block.getSize());
    wxXmlNode* child = newXmlChild(node, name);
    setXmlAttribute(child, "name", entry);
}

} // namespace graphics
