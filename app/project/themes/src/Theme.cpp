/*
 * Reads a theme package into settings, a thumbnail and one document per picture format.
 * CTheme::load opens the archive, parses "theme.xml" and hands its root to readSettings together
 * with the zip catalogue, through which each CThemeFormat then reads its own document. The formats
 * are made once by the constructor and keep their index; loading replaces just their documents.
 * createCopy runs load again, so it depends on the package file still being there.
 */
#include "halv/Theme.h"

#include "graphics/GraphicContainer.h"
#include "graphics/ZipResources.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

namespace halv::theme {

namespace {

// Looks at direct children only and returns the first match, or null. The node stays owned by its
// tree, and the parent passed in must not be null.
wxXmlNode* childNamed(const wxXmlNode* node, const wxString& name, bool ignoreCase)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE &&
            (ignoreCase ? child->GetName().IsSameAs(name, false) : child->GetName() == name)) {
            return child;
        }
    }
    return nullptr;
}

wxString localized(const wxString& key, const wxString& english)
{
    return wxutil::localizeToWxString(wxutil::fromWxString(key), wxutil::fromWxString(english));
}

} // namespace

CThemeFormat::~CThemeFormat() = default;

orvo::P<graphics::CGraphicDocument> CThemeFormat::newDocument() const
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->setContentBox(getPageRect());
    return document;
}

void CThemeFormat::resetDocument()
{
    m_document = newDocument();
}

void CThemeFormat::readDocument(wxXmlNode* formats, graphics::IResourceInputStore* store)
{
    // Dropped before the lookups, so a format absent from the package ends without a document and
    // hasDocument tells it apart from one that was read.
    m_document = nullptr;
    wxXmlNode* format = wxutil::findChild(formats, getName());
    if (!format) {
        return;
    }
    wxXmlNode* documentNode = wxutil::findChild(format, "graphicdocument");
    if (!documentNode) {
        return;
    }
    orvo::P<graphics::CGraphicDocument> document = newDocument();
    document->readXml(documentNode, store);
    // Stored only once readXml has returned; if that throws, no half-read document is left behind.
    m_document = document;
}

orvo::P<graphics::CGraphicDocument> CThemeFormat::getDocument()
{
    // Asking for the document therefore changes the state: hasDocument is true afterwards.
    if (!m_document) {
        m_document = newDocument();
    }
    return m_document;
}

CTheme::CTheme()
{
    createFormats();
}

CTheme::~CTheme() = default;

// The order fixes the indexes used by getFormat. It appends, so it must run once per theme.
void CTheme::createFormats()
{
    m_formats.push_back(orvo::createObject<CThemeFormat_43>());
    m_formats.push_back(orvo::createObject<CThemeFormat_169>());
}

void CTheme::resetFormats()
{
    for (const orvo::P<CThemeFormat>& format : m_formats) {
        format->resetDocument();
    }
}

bool CTheme::load(const wxFileName& packageFile)
{
    // A damaged archive raises no message window.
    wxLogNull quiet;
    wxFileInputStream file(packageFile.GetFullPath());
    if (!file.IsOk()) {
        return false;
    }
    wxZipInputStream zip(file);
    orvo::P<graphics::CZipCatalogue> catalogue = graphics::CZipCatalogue::create(zip);
    std::vector<std::uint8_t> bytes;
    if (!catalogue->openEntry("theme.xml") || !catalogue->readCurrentEntry(bytes)) {
        return false;
    }
    wxXmlDocument document;
    if (!wxutil::loadXml(document, reinterpret_cast<const char*>(bytes.data()), bytes.size()) ||
        !document.GetRoot()) {
        return false;
    }
    // The returns of false all lie above this line, which is how a refused package leaves the
    // theme untouched. The path is set afterwards, so it changes only when the settings were read
    // without an exception.
    readSettings(document.GetRoot(), catalogue.get());
    m_packageFile = packageFile;
    return true;
}

void CTheme::readSettings(wxXmlNode* root, graphics::IResourceInputStore* store)
{
    m_thumbnail.reset();
    resetFormats();
    if (wxXmlNode* settings = wxutil::findChild(root, "settings")) {
        m_fadeDuration = wxutil::getDoubleProperty(settings, "fadeduration", 1);
        m_category = wxutil::getIntProperty(settings, "category", 0);
    }
    if (wxXmlNode* thumbnail = childNamed(root, "attachment-thumbnail", true)) {
        const wxString name = thumbnail->GetAttribute("name");
        // Lower case lets "pics/Thumb.PNG" pass as "png".
        const wxString extension = wxFileName(name).GetExt().Lower();
        // Images are decoded by the zip catalogue itself, not through the store interface. With
        // another kind of store, or none, the cast gives null and the theme has no thumbnail.
        auto* catalogue = dynamic_cast<graphics::CZipCatalogue*>(store);
        if (!name.empty() && catalogue &&
            (extension == "bmp" || extension == "jpg" || extension == "png" || extension == "ico") &&
            catalogue->openEntry(name)) {
            m_thumbnail = catalogue->readImageEntry(name, wxSize(-1, -1));
            // Keeps the rule that getThumbnail gives either null or a valid bitmap.
            if (m_thumbnail && !m_thumbnail->IsOk()) {
                m_thumbnail.reset();
            }
        }
    }
    // Without a "formats" element the empty documents made by resetFormats stay; with one, each
    // format keeps just what the package holds for it.
    if (wxXmlNode* formats = wxutil::findChild(root, "formats")) {
        for (const orvo::P<CThemeFormat>& format : m_formats) {
            format->readDocument(formats, store);
        }
    }
}

wxString CTheme::getDisplayName() const
{
    // For "Wedding.halvtheme" the key is "halv.file.Wedding.halvtheme" and the fallback text
    // "Wedding".
    return localized("halv.file." + m_packageFile.GetFullName(), m_packageFile.GetName());
}

orvo::P<CTheme> CTheme::createCopy() const
{
    orvo::P<CTheme> copy = orvo::createObject<CTheme>();
    copy->load(m_packageFile);
    return copy;
}

wxString getCategoryTag(std::int32_t category)
{
    switch (category) {
    case 1:
        return "halv.CThemeCategory.logo";
    case 2:
        return "halv.CThemeCategory.tc_subtitle";
    default:
        return wxString();
    }
}

// Any number is accepted, as the category comes straight from the package: 7 or a negative value
// gives the "Unknown" title.
wxString getCategoryName(std::int32_t category)
{
    switch (category) {
    case 0:
        return localized("halv.theme.CTHemeCategories.theme", "Theme");
    case 1:
        return localized("halv.theme.CThemeCategories.logo", "Logos");
    case 2:
        return localized("halv.theme.CThemeCategories.subtitle", "Subtitle");
    default:
        return localized("halv.theme.CThemeCategories.unknown", "Unknown");
    }
}

} // namespace halv::theme
