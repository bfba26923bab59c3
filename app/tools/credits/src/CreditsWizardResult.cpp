/*
 * Holds the choices made for a credits sequence, together with its pages, and converts them to and
 * from XML. Each background setter changes the kind along with the values that kind uses, so the
 * two cannot drift apart. Writing and reading share the same texts for type, background and
 * position: an unknown text falls back to a default, while a missing one makes readXml() throw a
 * CError. Pages are written as children of one "documents" node and are taken over on reading only
 * after the last of them has been read.
 */
#include "halv/CreditsWizardResult.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "halv/Error.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/xml/xml.h>

namespace halv {

namespace {

// Never returns, so the checks in readXml() can go straight on to use the value they have tested.
[[noreturn]] void fail(const char* text)
{
    throw CError(CError::kXMLError, wxString::FromUTF8(text));
}

// Accepts a comma as the decimal sign: "2,5" is read as 2.5. Text that cannot be parsed gives the
// default duration and no error.
double durationFromText(wxString text)
{
    text.Replace(",", ".");
    try {
        return orvo::parseDouble(wxutil::fromWxString(text));
    } catch (const orvo::CException&) {
        return CCreditsWizardResult::kDefaultDuration;
    }
}

} // namespace

CCreditsWizardResult::CCreditsWizardResult() : m_colour(0, 0, 0) {}

CCreditsWizardResult::~CCreditsWizardResult() = default;

orvo::P<CCreditsWizardResult> CCreditsWizardResult::create()
{
    return orvo::createObject<CCreditsWizardResult>();
}

// Pages are cloned one by one, so changing a page of the copy leaves the source alone. The fields
// are copied by hand: a new one has to be added here, or the copy keeps its initial value.
orvo::P<CCreditsWizardResult> CCreditsWizardResult::clone(const CCreditsWizardResult& source)
{
    orvo::P<CCreditsWizardResult> copy = create();
    copy->m_type = source.m_type;
    copy->m_backgroundType = source.m_backgroundType;
    copy->m_backgroundImage = source.m_backgroundImage;
    copy->m_colour = source.m_colour;
    copy->m_duration = source.m_duration;
    copy->m_fadeInOut = source.m_fadeInOut;
    copy->m_position = source.m_position;
    for (const orvo::P<graphics::CGraphicDocument>& page : source.m_pages) {
        // The container's clone makes a document.
        const orvo::P<graphics::CGraphicContainer> pageCopy = page->clone();
        // The static_cast checks nothing and relies on clone() giving a document for a document.
        copy->m_pages.emplace_back(static_cast<graphics::CGraphicDocument*>(pageCopy.get()));
    }
    return copy;
}

// The colour is left as it was, and writeXml() still writes it for an image background.
void CCreditsWizardResult::setBackgroundImage(const wxFileName& file)
{
    m_backgroundType = kImage;
    m_backgroundImage = file;
}

void CCreditsWizardResult::setBackgroundColour(const wxColour& colour)
{
    m_backgroundType = kSingleColour;
    m_colour = colour;
}

void CCreditsWizardResult::setBackgroundGradient(const wxColour& colour, const wxFileName& file)
{
    m_backgroundType = kGradient;
    m_colour = colour;
    m_backgroundImage = file;
}

// Colour and file stay in memory, but writeXml() writes neither for this kind.
void CCreditsWizardResult::setBackgroundTransparent()
{
    m_backgroundType = kTransparent;
}

// The document is not cloned, so later changes to it show in the result as well.
void CCreditsWizardResult::addDocument(const orvo::P<graphics::CGraphicDocument>& document)
{
    m_pages.push_back(document);
}

void CCreditsWizardResult::clearDocuments()
{
    m_pages.clear();
}

// The index is not checked: it must be at least 0 and below the number of pages.
orvo::P<graphics::CGraphicDocument> CCreditsWizardResult::getDocument(std::int32_t index) const
{
    return m_pages[std::size_t(index)];
}

wxString CCreditsWizardResult::typeToString(std::int32_t type)
{
    return type == kFading ? "ct_fading" : "ct_scrolling";
}

// Any value not listed is written as transparent, the same kind that backgroundTypeFromString()
// gives for an unknown text.
wxString CCreditsWizardResult::backgroundTypeToString(std::int32_t type)
{
    switch (type) {
    case kImage:
        return "bt_image";
    case kSingleColour:
        return "bt_singlecolor";
    case kGradient:
        return "bt_gradient";
    default:
        return "bt_transparent";
    }
}

wxString CCreditsWizardResult::positionToString(std::int32_t position)
{
    switch (position) {
    case kEnd:
        return "cp_end";
    case kTimestamp:
        return "cp_timestamp";
    default:
        return "cp_begin";
    }
}

// Any text but "ct_fading" means scrolling, even an empty one; readXml() therefore rejects an
// empty type before it calls this.
std::int32_t CCreditsWizardResult::typeFromString(const wxString& text)
{
    return text == "ct_fading" ? kFading : kScrolling;
}

std::int32_t CCreditsWizardResult::backgroundTypeFromString(const wxString& text)
{
    if (text == "bt_image") {
        return kImage;
    }
    if (text == "bt_singlecolor") {
        return kSingleColour;
    }
    return text == "bt_gradient" ? kGradient : kTransparent;
}

std::int32_t CCreditsWizardResult::positionFromString(const wxString& text)
{
    if (text == "cp_end") {
        return kEnd;
    }
    return text == "cp_timestamp" ? kTimestamp : kBegin;
}

void CCreditsWizardResult::writeXml(wxXmlNode* element) const
{
    element->AddAttribute("type", typeToString(m_type));
    element->AddAttribute("background", backgroundTypeToString(m_backgroundType));
    element->AddAttribute("position", positionToString(m_position));
    element->AddAttribute("duration", wxutil::fromDouble(m_duration));
    element->AddAttribute("fadeinout", m_fadeInOut ? "true" : "false");
    // The file goes with an image background alone, matching readXml(), which asks for it only
    // there.
    if (m_backgroundType == kImage) {
        element->AddAttribute("imageuri", wxutil::fileUriText(m_backgroundImage.GetFullPath()));
    }
    if (m_backgroundType != kTransparent) {
        // The colour is written as #RRGGBB, so (220, 0, 0) becomes #DC0000.
        element->AddAttribute("color", m_colour.GetAsString(wxC2S_HTML_SYNTAX));
    }
    // The node is added even when there are no pages, because readXml() fails without it.
    auto* documents = new wxXmlNode(wxXML_ELEMENT_NODE, "documents");
    wxutil::CXmlChildAppender pages(documents);
    for (const orvo::P<graphics::CGraphicDocument>& page : m_pages) {
        wxXmlNode* node = pages.append(new wxXmlNode(wxXML_ELEMENT_NODE, "document"));
        // Each page gets a resource store of its own, just as readXml() makes a new one for each
        // document node.
        const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
        page->writeXml(node, store.get());
    }
    wxutil::appendChild(element, documents);
}

// Fields are set as they are read, so an exception can leave the earlier ones changed while the
// pages are still the old ones. The pages read are appended to those already held; call
// clearDocuments() first to replace them.
void CCreditsWizardResult::readXml(wxXmlNode* element)
{
    const wxString type = element->GetAttribute("type");
    if (type.empty()) {
        fail("CCreditsWizardResult: no type was set for credits page");
    }
    m_type = typeFromString(type);
    // A missing duration is an unreadable one: the default.
    m_duration = durationFromText(element->GetAttribute("duration"));
    // Only the exact text "true" switches fading on; a missing attribute means off.
    m_fadeInOut = element->GetAttribute("fadeinout", "false") == "true";
    const wxString position = element->GetAttribute("position");
    if (position.empty()) {
        fail("CCreditsWizardResult: no position for credits page");
    }
    m_position = positionFromString(position);
    const wxString background = element->GetAttribute("background");
    if (background.empty()) {
        fail("CCreditsWizardResult: no backgroundtype was set for credits page");
    }
    m_backgroundType = backgroundTypeFromString(background);
    if (m_backgroundType == kImage) {
        const wxString path = wxutil::localPathOfFileUri(element->GetAttribute("imageuri"));
        // Reached both for a missing attribute and for a URI that yields no local path.
        if (path.empty()) {
            fail("CCreditsWizardResult: no imageuri was set for imagetype");
        }
        m_backgroundImage = wxFileName(path);
    }
    if (m_backgroundType != kTransparent) {
        wxColour colour(element->GetAttribute("color", "#000000"));
        // Unlike a missing image, an unreadable colour is no error and becomes black.
        m_colour = colour.IsOk() ? colour : wxColour(0, 0, 0);
    }
    wxXmlNode* documents = wxutil::findChild(element, "documents");
    if (!documents) {
        fail("CCreditsWizardResult: no documents node found");
    }
    std::vector<wxXmlNode*> nodes;
    wxutil::findChildren(documents, "document", nodes);
    // Pages gather here first, so an exception from one of them leaves m_pages untouched.
    std::vector<orvo::P<graphics::CGraphicDocument>> pages;
    for (wxXmlNode* node : nodes) {
        const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
        const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
        page->readXml(node, store.get());
        pages.push_back(page);
    }
    // Every page read, or none kept.
    m_pages.insert(m_pages.end(), pages.begin(), pages.end());
}

} // namespace halv
