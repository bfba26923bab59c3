/*
 * Packs a graphic container into an in-memory zip and reads it back, so that it can travel as one
 * custom data format. For writing, the container fills an XML tree with a resource store over the
 * same zip at hand, and the tree is then saved as an entry. Reading looks for that entry first,
 * then gives the container the parsed root and the catalogue.
 */
#include "graphics/DataObjectGraphicDocument.h"

#include "graphics/GraphicContainer.h"
#include "graphics/ZipResources.h"
#include "wxutil/XmlLoader.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

namespace graphics {

namespace {
const char* const kDocumentEntry = "graphic-document.xml";
} // namespace

const char* const CDataObjectGraphicDocument::kFormatId = "corvanta.graphics.graphic-document";

CDataObjectGraphicDocument::CDataObjectGraphicDocument() : wxCustomDataObject(wxDataFormat(kFormatId)) {}

std::vector<std::uint8_t> CDataObjectGraphicDocument::writePackage(CGraphicContainer& container)
{
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory, -1, wxConvLocal);
        {
            orvo::P<CZipResources> store = CZipResources::create(zip);
            store->setForcePng(true);
            wxXmlDocument document;
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "project");
            document.SetRoot(root);
            container.writeXml(root, store.get());
            // Opened only after writeXml: the tree is complete by then, and a zip stream writes
            // one entry at a time.
            zip.PutNextEntry(kDocumentEntry, wxDateTime::Now());
            document.Save(zip, 1);
        }
        // Writes the zip's central directory into memory, so the length is taken only afterwards.
        zip.Close();
    }
    std::vector<std::uint8_t> bytes(std::size_t(memory.GetLength()));
    if (!bytes.empty()) {
        memory.CopyTo(bytes.data(), bytes.size());
    }
    return bytes;
}

bool CDataObjectGraphicDocument::readPackage(const void* bytes, std::size_t count,
                                             CGraphicContainer& container)
{
    if (!bytes || count == 0) {
        return false;
    }
    wxLogNull quiet;
    wxMemoryInputStream memory(bytes, count);
    wxZipInputStream zip(memory, wxConvLocal);
    orvo::P<CZipCatalogue> catalogue = CZipCatalogue::create(zip);
    if (!catalogue->openEntry(kDocumentEntry)) {
        return false;
    }
    std::vector<std::uint8_t> xml;
    // From here true means the entry was found, not that it was read: bytes that fail to unpack or
    // parse leave the container untouched.
    if (!catalogue->readCurrentEntry(xml)) {
        return true;
    }
    wxXmlDocument document;
    if (!wxutil::loadXml(document, reinterpret_cast<const char*>(xml.data()), xml.size()) ||
        !document.GetRoot()) {
        return true;
    }
    container.beginUpdate();
    try {
        container.readXml(document.GetRoot(), catalogue.get());
    } catch (...) {
        // Ends the update begun above before the exception reaches the caller.
        container.endUpdate();
        throw;
    }
    container.endUpdate();
    return true;
}

void CDataObjectGraphicDocument::writeDocument(CGraphicContainer& container)
{
    const std::vector<std::uint8_t> bytes = writePackage(container);
    // SetData copies the bytes, so the local vector may go.
    SetData(bytes.size(), bytes.data());
}

bool CDataObjectGraphicDocument::readDocument(CGraphicContainer& container)
{
    return readPackage(GetData(), GetSize(), container);
}

} // namespace graphics
