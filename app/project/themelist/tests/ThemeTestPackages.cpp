/*
 * Builds theme packages on disk for the tests. writePackage streams the plain entries into a zip
 * first and "theme.xml" last, after the fill callback has built the XML tree and let documents
 * write to the same archive through the store. addShapes and addFormat take that store, so they
 * are called from inside such a callback.
 */
#include "ThemeTestPackages.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicShape.h"
#include "graphics/ZipResources.h"

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

namespace themetest {

wxString writePackage(const testsupport::TempDir& dir, const std::string& name, const Package& package)
{
    const wxString path = wxString::FromUTF8(dir.file(name));
    wxFileOutputStream file(path);
    {
        // The inner scope ends the zip stream before the file stream, because its destructor
        // writes the zip directory to the file.
        wxZipOutputStream zip(file);
        for (const auto& [entry, bytes] : package.entries) {
            zip.PutNextEntry(entry);
            zip.Write(bytes.data(), bytes.size());
        }
        if (package.withXml) {
            wxXmlDocument document;
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "halvtheme");
            document.SetRoot(root);
            orvo::P<graphics::CZipResources> store = graphics::CZipResources::create(zip);
            // Must run before the "theme.xml" entry is opened: the store writes to the same
            // stream, which holds one open entry at a time.
            if (package.fill) {
                package.fill(*root, *store);
            }
            wxString text;
            wxStringOutputStream out(&text);
            document.Save(out);
            // A non-empty rawXml replaces the saved tree, which lets a test store malformed XML.
            const std::string bytes = package.rawXml.empty() ? std::string(text.utf8_str()) : package.rawXml;
            zip.PutNextEntry("theme.xml");
            zip.Write(bytes.data(), bytes.size());
        }
    }
    return path;
}

wxXmlNode* add(wxXmlNode& parent, const wxString& name)
{
    // The constructor links the node into the parent, which then owns it; callers must not delete
    // it.
    auto* node = new wxXmlNode(&parent, wxXML_ELEMENT_NODE, name);
    return node;
}

void addShapes(wxXmlNode& formats, const char* name, graphics::CZipResources& store,
               const std::vector<Shape>& shapes)
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    for (const Shape& shape : shapes) {
        orvo::P<graphics::CGraphicElement> element =
            graphics::CGraphicShape::create(shape.rect, wxPen(shape.colour), wxBrush(shape.colour));
        element->setName(shape.name);
        for (const wxString& tag : shape.tags) {
            element->addTag(tag);
        }
        document->addElement(element);
    }
    document->writeXml(add(*add(formats, name), "graphicdocument"), &store);
}

void addFormat(wxXmlNode& formats, const char* name, graphics::CZipResources& store, int shapes)
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    // The squares overlap: two shapes lie at (0, 0) and (1, 1), each 10 by 10.
    for (int i = 0; i < shapes; ++i) {
        document->addElement(
            graphics::CGraphicShape::create(graphics::CDoubleRect(i, i, 10, 10), *wxBLACK_PEN, *wxRED_BRUSH));
    }
    document->writeXml(add(*add(formats, name), "graphicdocument"), &store);
}

std::string pngBytes(int width, int height)
{
    // The PNG handler of wxImage must be registered before this, or nothing is encoded.
    wxImage image(width, height);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace themetest
