/*
 * Loads a theme from a zip archive and finds the page format for a screen type and usage. load()
 * unpacks theme.xml, has readRoot fill a scratch theme from it, and takes the result over only if
 * no picture was refused. During that reading the catalogue looks skins up in the installed
 * packages and turns away pictures that are too large. A theme that fails to load therefore keeps
 * its earlier content.
 */
#include "tovrin/data/Theme.h"

#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"
#include "wxutil/XmlLoader.h"

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

namespace tovrin::data {

CTheme::CMyZipCatalogue::CMyZipCatalogue(wxZipInputStream& zip, graphics::skin::CPackages* packages)
    : graphics::CZipCatalogue(zip), m_packages(packages)
{
}

void CTheme::CMyZipCatalogue::readResource(orvo::P<graphics::IReusableResource>& result, wxXmlNode* node,
                                           const wxString& typeName, graphics::IReusableResource* fresh)
{
    // The archive holds only a skin's id, so the fresh object merely tells the type and the skin
    // itself comes from the packages. Without packages the error leaves load() as an exception,
    // not as a false result.
    if (dynamic_cast<graphics::skin::CSkin*>(fresh)) {
        wxString id;
        graphics::getXmlAttribute(node, "skin-id", id);
        if (!m_packages) {
            throw orvo::CError("Could not find skin");
        }
        result = m_packages->findSkin(id);
        return;
    }
    graphics::CZipCatalogue::readResource(result, node, typeName, fresh);
}

std::unique_ptr<wxBitmap> CTheme::CMyZipCatalogue::checkSize(std::unique_ptr<wxBitmap> bitmap)
{
    // A side of exactly kMaxPictureSide is still accepted. A null bitmap passes through without
    // being marked as refused, so a picture that could not be read does not by itself reject the
    // theme.
    if (bitmap && (bitmap->GetWidth() > kMaxPictureSide || bitmap->GetHeight() > kMaxPictureSide)) {
        m_refused = true;
        return nullptr;
    }
    return bitmap;
}

std::unique_ptr<wxBitmap> CTheme::CMyZipCatalogue::readImageReference(wxXmlNode* node, const wxString& name,
                                                                      wxFileName& fileName,
                                                                      graphics::CPictureSource* source)
{
    return checkSize(graphics::CZipCatalogue::readImageReference(node, name, fileName, source));
}

std::unique_ptr<wxBitmap> CTheme::CMyZipCatalogue::readBitmap(wxXmlNode* node, const wxString& name,
                                                              wxBitmapType type, wxFileName& fileName,
                                                              graphics::CPictureSource* source)
{
    return checkSize(graphics::CZipCatalogue::readBitmap(node, name, type, fileName, source));
}

CTheme::CTheme() : m_document(graphics::CGraphicDocument::create())
{
    // Two screen types times three usages make six default formats, so each of these pairs can be
    // found even if the theme file leaves it out.
    for (std::int32_t screen : {kScreen43, kScreen169}) {
        for (std::int32_t usage : {kUsageNone, kUsageMainMenu, kUsageSubMenu}) {
            m_formats.push_back(orvo::createObject<CThemeFormat>(screen, usage));
        }
    }
}

CTheme::~CTheme() = default;

bool CTheme::load(graphics::skin::CPackages* packages, const wxFileName& fileName, bool thumbnailOnly)
{
    // Logging comes back on every way out, an exception's too.
    wxLogNull quiet;
    wxFileInputStream file(fileName.GetFullPath());
    if (!file.IsOk()) {
        return false;
    }
    wxZipInputStream zip(file, wxConvLocal);
    CMyZipCatalogue catalogue(zip, packages);
    wxZipEntry* entry = catalogue.findEntry("theme.xml");
    // The size the archive declares is tested before unpacking, and the real byte count again
    // after it, since the two need not agree.
    if (!entry || entry->GetSize() > wxFileOffset(kMaxThemeXmlBytes) || !catalogue.openZipEntry(*entry)) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!catalogue.readCurrentEntry(bytes) || bytes.size() > kMaxThemeXmlBytes) {
        return false;
    }
    wxXmlDocument xml;
    if (!wxutil::loadXml(xml, reinterpret_cast<const char*>(bytes.data()), bytes.size()) || !xml.GetRoot()) {
        return false;
    }

    // Read into a copy, kept only when every picture was accepted.
    auto read = orvo::createObject<CTheme>();
    // The scratch theme starts with the current document and formats, so whatever the file doesn't
    // mention is carried over. readRoot replaces these pointers and does not write into the shared
    // objects.
    read->m_document = m_document;
    read->m_formats = m_formats;
    read->readRoot(xml.GetRoot(), &catalogue, thumbnailOnly);
    if (catalogue.hasRefusedPicture()) {
        return false;
    }
    m_thumbnailOnly = thumbnailOnly;
    m_thumbnail = std::move(read->m_thumbnail);
    m_document = read->m_document;
    m_formats = read->m_formats;
    m_fileName = fileName;
    return true;
}

void CTheme::readRoot(wxXmlNode* root, graphics::IResourceInputStore* store, bool thumbnailOnly)
{
    wxFileName thumbnailName;
    // The thumbnail is read first, so a thumbnail-only load can stop here and leave document and
    // formats as they were.
    m_thumbnail = store->readImageReference(root, "attachment-thumbnail", thumbnailName, nullptr);
    if (thumbnailOnly) {
        return;
    }
    if (wxXmlNode* child = graphics::findXmlChild(root, "document")) {
        auto document = graphics::CGraphicDocument::create();
        document->readXml(child, store);
        m_document = document;
    }
    wxXmlNode* formats = graphics::findXmlChild(root, "formats");
    for (wxXmlNode* child = formats ? formats->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "format") {
            continue;
        }
        auto format = orvo::createObject<CThemeFormat>();
        format->readXml(child, store);
        // A format only ever replaces the one with the same screen type and usage. One whose pair
        // is not in the list is ignored, and of two with the same pair the later one stays.
        for (orvo::P<CThemeFormat>& existing : m_formats) {
            if (existing->getScreenType() == format->getScreenType() &&
                existing->getUsage() == format->getUsage()) {
                existing = format;
                break;
            }
        }
    }
}

orvo::P<CThemeFormat> CTheme::findFormat(std::int32_t screenType, std::int32_t usage) const
{
    // Chapter pages have no format of their own and share the submenu's.
    const std::int32_t wanted = usage == kUsageChapter ? kUsageSubMenu : usage;
    for (const orvo::P<CThemeFormat>& format : m_formats) {
        if (format->getScreenType() == screenType && format->getUsage() == wanted) {
            return format;
        }
    }
    return nullptr;
}

} // namespace tovrin::data
