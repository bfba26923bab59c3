// Writes the default disc-menu theme package (data/themes/menu/
// simplemenu.tovrintheme) from its readable source (simplemenu.theme.src.xml)
// through the program's own document writer: "theme.xml" with the
// thumbnail, the package's own document and the theme pages ("formats"),
// and the resources in the zip store's "unique" scheme. Skins are named by
// "skin-id" only; the skin packages of the folder given supply them while
// the thumbnail is drawn. Backgrounds are drawn here. The output is
// committed and reproducible (entries and their bytes; zip times aside).
// Needs a display (wx bitmaps).
//
//     velmora_menu_theme_writer <source.xml> <skin folder> <output.tovrintheme>

#include "DisplayTool.h"

#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/XmlValues.h"
#include "graphics/ZipResources.h"
#include "graphics/skin/Package.h"
#include "graphics/skin/SkinButton.h"
#include "wxutil/XmlLoader.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

using namespace graphics;

namespace {

// The zip store of the package: skins by id, not by content.
class CThemeResources : public CZipResources {
public:
    using CZipResources::CZipResources;

    void writeResource(wxXmlNode* node, const wxString& typeName, IReusableResource* resource) override
    {
        if (auto* skin = dynamic_cast<skin::CSkin*>(resource)) {
            setXmlAttribute(node, "type", typeName);
            setXmlAttribute(node, "skin-id", skin->getId());
            return;
        }
        CZipResources::writeResource(node, typeName, resource);
    }
};

wxString attribute(const wxXmlNode* node, const char* name, const wxString& fallback = wxString())
{
    wxString value;
    return getXmlAttribute(node, name, value) ? value : fallback;
}

double number(const wxXmlNode* node, const char* name, double fallback = 0)
{
    double value = fallback;
    readXmlDouble(node, name, value);
    return value;
}

wxColour colour(const wxXmlNode* node, const char* name, const wxColour& fallback)
{
    const wxColour value(attribute(node, name));
    return value.IsOk() ? value : fallback;
}

CDoubleRect rectOf(const wxXmlNode* node)
{
    return CDoubleRect(number(node, "x"), number(node, "y"), number(node, "w"), number(node, "h"));
}

void place(CGraphicElement& element, const wxXmlNode* node)
{
    const CDoubleRect r = rectOf(node);
    element.setSize(r.width, r.height);
    element.setCenter(r.x + r.width / 2, r.y + r.height / 2);
    element.setContentId(attribute(node, "content-id"));
    element.setContentIndex(static_cast<std::int32_t>(number(node, "index")));
    wxStringTokenizer tags(attribute(node, "tags"), ",");
    while (tags.HasMoreTokens()) {
        element.addTag(tags.GetNextToken().Trim(true).Trim(false));
    }
}

// A soft vertical gradient with a faint diagonal weave, `scale` pixels a
// page unit.
wxBitmap backgroundPicture(const wxXmlNode* node, double scale)
{
    const CDoubleRect r = rectOf(node);
    const int width = int(std::lround(r.width * scale));
    const int height = int(std::lround(r.height * scale));
    const wxColour top = colour(node, "top", wxColour(30, 60, 110));
    const wxColour bottom = colour(node, "bottom", wxColour(10, 20, 45));
    const double strength = number(node, "pattern", 0.05);
    wxImage image(width, height, false);
    for (int y = 0; y < height; ++y) {
        const double t = double(y) / std::max(1, height - 1);
        for (int x = 0; x < width; ++x) {
            // Two crossing sets of fine diagonal lines, a glow near the top.
            const double weave = (std::sin((x + y) * 0.35) + std::sin((x - y) * 0.35)) * 0.5;
            const double dx = (x - width * 0.5) / width;
            const double dy = (y - height * 0.2) / height;
            const double glow = std::max(0.0, 0.18 - (dx * dx + dy * dy) * 0.5);
            const auto channel = [&](unsigned char a, unsigned char b) {
                const double v = a + (b - a) * t;
                return static_cast<unsigned char>(
                    std::clamp(std::lround(v * (1 + strength * weave) + 255 * glow), 0L, 255L));
            };
            image.SetRGB(x, y, channel(top.Red(), bottom.Red()), channel(top.Green(), bottom.Green()),
                         channel(top.Blue(), bottom.Blue()));
        }
    }
    return wxBitmap(image);
}

orvo::P<CGraphicElement> textElement(const wxXmlNode* node)
{
    wxRichTextAttr style;
    style.SetFontFaceName(attribute(node, "font", "DejaVu Sans"));
    style.SetFontSize(int(number(node, "size", 12)));
    style.SetFontWeight(attribute(node, "bold") == "true" ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    style.SetTextColour(colour(node, "colour", *wxWHITE));
    const wxString align = attribute(node, "align", "centre");
    style.SetAlignment(align == "left"    ? wxTEXT_ALIGNMENT_LEFT
                       : align == "right" ? wxTEXT_ALIGNMENT_RIGHT
                                          : wxTEXT_ALIGNMENT_CENTRE);
    wxRichTextBuffer buffer;
    buffer.SetDefaultStyle(style);
    buffer.SetBasicStyle(style);
    buffer.AddParagraph(node->GetNodeContent().Trim(true).Trim(false), &style);
    buffer.SetStyle(wxRichTextRange(0, buffer.GetOwnRange().GetEnd()), style);

    auto text = CGraphicText::create();
    static_cast<CGraphicText&>(*text).setRichTextBuffer(&buffer);
    place(*text, node);
    return text;
}

orvo::P<CGraphicElement> buttonElement(const wxXmlNode* node, const skin::CPackages& packages)
{
    auto button = skin::CGraphicSkinButton::create(packages.findSkin(attribute(node, "skin")));
    button->setLabel(attribute(node, "label", button->getLabel()));
    place(*button, node);
    return button;
}

// A page of the source: its elements in order, laid out 160 units wide.
orvo::P<CGraphicDocument> readPage(const wxXmlNode* page, const skin::CPackages& packages)
{
    auto document = CGraphicDocument::create();
    const double height = attribute(page, "aspect", "16:9") == "4:3" ? 120 : 90;
    document->setContentBox(CDoubleRect(0, 0, 160, height));
    for (const wxXmlNode* node = page->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        const wxString kind = node->GetName();
        if (kind == "background") {
            // 4 pixels a unit: 640 x 360 for a 16:9 page.
            auto image = orvo::createObject<CGraphicImage>(rectOf(node), backgroundPicture(node, 4));
            place(*image, node);
            document->addElement(image);
        } else if (kind == "text") {
            document->addElement(textElement(node));
        } else if (kind == "button") {
            document->addElement(buttonElement(node, packages));
        } else {
            throw std::runtime_error("unknown element <" + std::string(kind.utf8_str()) + ">");
        }
    }
    return document;
}

wxBitmap thumbnail(CGraphicDocument& document, int width, int height)
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    renderContainerScaled(bitmap, &document, width, height, document.getContentBox());
    return bitmap;
}

bool writeTheme(const wxString& sourcePath, const wxString& skinFolder, const wxString& outputPath)
{
    wxXmlDocument source;
    wxString error;
    if (!wxutil::loadXmlFile(source, sourcePath, 1 << 20, &error) || !source.GetRoot()) {
        std::fprintf(stderr, "cannot read %s: %s\n", static_cast<const char*>(sourcePath.utf8_str()),
                     static_cast<const char*>(error.utf8_str()));
        return false;
    }
    const orvo::P<skin::CPackages> packages = skin::CPackages::create();
    packages->addDirectory(skinFolder, "*.grskn");

    const wxXmlNode* preview = findXmlChild(source.GetRoot(), "document");
    const wxXmlNode* pages = findXmlChild(source.GetRoot(), "formats");
    if (!preview || !pages) {
        std::fprintf(stderr, "the source needs <document> and <formats>\n");
        return false;
    }
    const orvo::P<CGraphicDocument> previewPage = readPage(preview, *packages);

    wxFileOutputStream file(outputPath);
    wxZipOutputStream zip(file, -1, wxConvLocal);
    wxXmlDocument xml;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "theme");
    xml.SetRoot(root);
    {
        const orvo::P<CThemeResources> store = orvo::createObject<CThemeResources>(zip);
        store->setForcePng(true);
        store->writeBitmap(root, "attachment-thumbnail", thumbnail(*previewPage, 192, 108), wxFileName(),
                           nullptr);
        previewPage->writeXml(newXmlChild(root, "document"), store.get());
        wxXmlNode* formats = newXmlChild(root, "formats");
        for (const wxXmlNode* page = pages->GetChildren(); page; page = page->GetNext()) {
            if (page->GetType() != wxXML_ELEMENT_NODE) {
                continue;
            }
            wxXmlNode* format = newXmlChild(formats, "format");
            setXmlAttribute(format, "aspect-ratio", attribute(page, "aspect", "16:9"));
            setXmlAttribute(format, "usage", attribute(page, "usage", "mainmenu"));
            readPage(page, *packages)->writeXml(newXmlChild(format, "graphic-document"), store.get());
        }
    }
    zip.PutNextEntry("theme.xml");
    xml.Save(zip, 1);
    return zip.Close() && file.Close();
}

} // namespace

int main(int argc, char** argv)
{
    return runDisplayTool(argc, argv, 3, "<source.xml> <skin folder> <output.tovrintheme>", [](char** args) {
        return writeTheme(wxString::FromUTF8(args[1]), wxString::FromUTF8(args[2]),
                          wxString::FromUTF8(args[3]));
    });
}
