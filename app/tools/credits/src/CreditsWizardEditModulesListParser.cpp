/*
 * Reads the credits modules of one type from an XML file and builds a graphic document of text and
 * image elements for each. create() parses at once, and afterwards names and documents are fetched
 * by index; the two lists grow together, so one index means the same module in both. A missing or
 * unreadable file leaves both lists empty, and a module with bad numbers is left out with a
 * warning. Positions in the file are fractions of the page and are converted to a page 100 units
 * wide.
 */
#include "halv/CreditsWizardEditModulesListParser.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "orvo/Exceptions.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/font.h>
#include <wx/log.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>

namespace halv {

namespace {

// A skin file; larger ones are not read.
constexpr std::size_t kMaxModulesFileBytes = 16u * 1024 * 1024;

wxString localized(const wxString& key, const wxString& english)
{
    return wxutil::localizeToWxString(wxutil::fromWxString(key), wxutil::fromWxString(english));
}

// Any text other than "center" and "right" means left.
wxTextAttrAlignment alignmentOf(const wxString& text)
{
    if (text == "center") {
        return wxTEXT_ALIGNMENT_CENTRE;
    }
    return text == "right" ? wxTEXT_ALIGNMENT_RIGHT : wxTEXT_ALIGNMENT_LEFT;
}

} // namespace

// An aspect of zero or below is replaced by 16:9, because readBounds() divides by it.
CCreditsWizardEditModulesListParser::CCreditsWizardEditModulesListParser(std::int32_t type, double aspect)
    : m_type(type), m_aspect(aspect > 0 ? aspect : 16.0 / 9.0)
{
}

CCreditsWizardEditModulesListParser::~CCreditsWizardEditModulesListParser() = default;

orvo::P<CCreditsWizardEditModulesListParser>
CCreditsWizardEditModulesListParser::create(const wxFileName& file, std::int32_t type)
{
    orvo::P<CCreditsWizardEditModulesListParser> parser =
        orvo::createObject<CCreditsWizardEditModulesListParser>(type, getApp()->getAspectRatioValue());
    parser->parse(file);
    return parser;
}

// The index is not checked here: it must be at least 0 and below the module count.
orvo::P<graphics::CGraphicDocument> CCreditsWizardEditModulesListParser::getDocument(std::int32_t index) const
{
    return m_documents[std::size_t(index)];
}

void CCreditsWizardEditModulesListParser::parse(const wxFileName& file)
{
    const wxString typeText = CCreditsWizardResult::typeToString(m_type);
    wxXmlDocument xml;
    if (!file.FileExists() || !wxutil::loadXmlFile(xml, file.GetFullPath(), kMaxModulesFileBytes) ||
        !xml.GetRoot()) {
        return;
    }
    wxXmlNode* modules = wxutil::findChild(xml.GetRoot(), "creditsmodules");
    if (!modules) {
        return;
    }
    std::vector<wxXmlNode*> entries;
    wxutil::findChildren(modules, "module", entries);
    // The index counts all module entries from zero, including those of other types, so the
    // warning below names the place in the file and not in the list.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const wxXmlNode* module = entries[index];
        if (module->GetAttribute("type") != typeText) {
            continue;
        }
        const wxString textId = module->GetAttribute("textid");
        const wxString text = module->GetAttribute("text");
        // A module needs both the key of its name and the English text; with either missing it is
        // skipped without a warning.
        if (textId.empty() || text.empty()) {
            continue;
        }
        const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
        try {
            for (const wxXmlNode* child = module->GetChildren(); child; child = child->GetNext()) {
                if (child->GetType() != wxXML_ELEMENT_NODE) {
                    continue;
                }
                orvo::P<graphics::CGraphicElement> element;
                if (child->GetName() == "text") {
                    element = readTextElement(child);
                } else if (child->GetName() == "image") {
                    element = readImageElement(child);
                } else {
                    // Unknown elements are passed over, and the rest of the module is still read.
                    continue;
                }
                readBounds(*element, child);
                document->addElement(element);
            }
        } catch (const orvo::CParseError&) {
            // One bad skin entry must not keep the wizard from opening.
            wxLogWarning("%s: module %d has bounds that are no numbers; left out", file.GetFullPath(),
                         int(index));
            continue;
        }
        // Name and document are stored only once all elements have been read, so a module given up
        // halfway leaves no trace in either list.
        m_names.Add(localized(textId, text));
        m_documents.push_back(document);
    }
}

// Turns the node's attributes into a rich text with one style for the whole text. Absent
// attributes mean left-aligned, upright, normal weight and black; the bounds are left to
// readBounds().
orvo::P<graphics::CGraphicElement> CCreditsWizardEditModulesListParser::readTextElement(const wxXmlNode* node)
{
    const int size = wxutil::getIntProperty(node, "size", 20);
    const wxTextAttrAlignment alignment = alignmentOf(node->GetAttribute("align", "left"));
    const bool bold = node->GetAttribute("weight", "normal") == "bold";
    const bool italic = node->GetAttribute("style", "normal") == "italic";
    wxColour colour(node->GetAttribute("color", "#000000"));
    // A colour that cannot be parsed becomes black and does not cost the module its place.
    if (!colour.IsOk()) {
        colour = *wxBLACK;
    }
    const wxString textId = node->GetAttribute("textid");
    const wxString english = node->GetAttribute("text");
    // The skin's text counts only when key and English wording are both there; otherwise the user
    // sees the "Edit me" text.
    const wxString text = textId.empty() || english.empty()
                              ? localized("halv.CCreditsWizardEditModulesListParser.editme", "Edit me")
                              : localized(textId, english);

    wxRichTextBuffer buffer;
    buffer.BeginTextColour(colour);
    buffer.BeginAlignment(alignment);
    // A size of zero or below is raised to 1, so the font always gets a positive point size.
    buffer.BeginFont(wxFont(size > 0 ? size : 1, wxFONTFAMILY_DEFAULT,
                            italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                            bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false));
    // One paragraph a line: a line break inside one paragraph would be
    // measured as one line and drawn over the next.
    buffer.AddParagraphs(text);
    // The buffer keeps its styles on a stack, so they are ended in the reverse order of their
    // beginning.
    buffer.EndFont();
    buffer.EndAlignment();
    buffer.EndTextColour();

    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    orvo::checkedCast<graphics::CGraphicText>(element.get())->setRichTextBuffer(&buffer);
    return element;
}

// The node is not read: the element comes without a picture, for the user to choose one later, and
// gets only its bounds from parse().
orvo::P<graphics::CGraphicElement> CCreditsWizardEditModulesListParser::readImageElement(const wxXmlNode*)
{
    return graphics::CGraphicImage::create();
}

// Horizontal fractions are multiplied by 100 and vertical ones by 100 / aspect, which is 56.25 at
// 16:9. There x 0.25, y 0.5, width 0.5 and height 0.1 become 25, 28.125, 50 and 5.625.
void CCreditsWizardEditModulesListParser::readBounds(graphics::CGraphicElement& element,
                                                     const wxXmlNode* node) const
{
    double x = 0;
    double y = 0;
    // These values stay when the node has no bounds child: one unit by one unit at the page's top
    // left corner.
    double width = 1;
    double height = 1;
    if (const wxXmlNode* bounds = wxutil::findChild(node, "bounds")) {
        const double screen = 100 / m_aspect;
        x = wxutil::getDoubleProperty(bounds, "x", 0) * 100;
        y = wxutil::getDoubleProperty(bounds, "y", 0) * screen;
        width = wxutil::getDoubleProperty(bounds, "width", 1) * 100;
        height = wxutil::getDoubleProperty(bounds, "height", 1) * screen;
    }
    element.setSize(graphics::CDoubleSize(width, height));
    element.setTopLeft(graphics::CDoublePoint(x, y));
}

} // namespace halv
