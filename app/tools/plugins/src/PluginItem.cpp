/*
 * Turns one XML description into a catalogue item with name, source file, icons and parameters.
 * CAnimationItem and CFilterItem pass their own root and source element names to the shared
 * read(), which returns false just for a wrong root, so the two readDescription() methods still
 * have to judge whether the item is usable and shown. Parameters compute their values while they
 * are read, and createExtraParams() later gathers them into one set.
 */
#include "halv/PluginItem.h"

#include "halv/EditingToolIds.h"
#include "halv/ExtraParams.h"
#include "halv/PluginParams.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>

namespace halv {

namespace {

// A description is a few kilobytes; longer files are refused unread.
constexpr std::size_t kMaxDescriptionBytes = 4u << 20;

// The first direct child of that exact name.
const wxXmlNode* child(const wxXmlNode* parent, const char* name)
{
    return wxutil::findChild(parent, name);
}

wxString attribute(const wxXmlNode* node, const char* name)
{
    return node ? node->GetAttribute(name, wxString()) : wxString();
}

// The picture of folder + src, or an invalid image when it is missing or
// does not decode.
wxImage loadPicture(const wxString& folder, const wxString& src)
{
    if (src.empty()) {
        return wxImage();
    }
    const wxFileName file(folder, src);
    if (!file.FileExists()) {
        return wxImage();
    }
    wxLogNull quiet;
    wxImage image;
    image.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_ANY);
    return image;
}

} // namespace

CPluginItem::CPluginItem() = default;

CPluginItem::~CPluginItem() = default;

bool CPluginItem::read(const wxString& path, const wxString& rootName, const wxString& sourceElement)
{
    m_folder = wxFileName(path).GetPath();
    m_name = "No Transition Name";
    m_source.clear();

    wxXmlDocument document;
    // A file that does not load is not reported here: read() goes on with an empty source and
    // returns true, and the caller's isUsable() test is what turns the item down.
    if (wxutil::loadXmlFile(document, path, kMaxDescriptionBytes) && document.GetRoot()) {
        const wxXmlNode* root = document.GetRoot();
        if (root->GetName() != rootName) {
            return false;
        }
        if (const wxXmlNode* name = child(root, "name")) {
            m_specialUse = wxutil::getIntProperty(name, "specialuse", 0);
            m_useOnly = wxutil::getIntProperty(name, "useonly", 0);
            m_textId = attribute(name, "textid");
            m_defaultDuration = wxutil::toDouble(name->GetAttribute("defaultduration", "4"), 4.0);
            const wxString text = attribute(name, "text");
            // A text id without a text leaves the placeholder name; with both, the text is what
            // shows when the id has no translation.
            if (!m_textId.empty() && !text.empty()) {
                m_name =
                    wxutil::localizeToWxString(wxutil::fromWxString(m_textId), wxutil::fromWxString(text));
            } else if (m_textId.empty() && !text.empty()) {
                m_name = text;
            }
        }
        m_source = attribute(child(root, sourceElement.utf8_str()), "src");

        if (const wxXmlNode* icon = child(root, "icon")) {
            wxImage image = loadPicture(m_folder, attribute(icon, "src"));
            if (image.IsOk()) {
                // The opaque bitmap has to be made before the alpha values of the same image are
                // lowered below.
                m_icon = std::make_unique<wxBitmap>(image);
                // GetAlpha() gives null for an image without an alpha channel, so one is created
                // first.
                if (!image.HasAlpha()) {
                    image.InitAlpha();
                }
                unsigned char* alpha = image.GetAlpha();
                const long count = long(image.GetWidth()) * image.GetHeight();
                // This caps alpha and does not scale it: 50 stays 50, while 255 becomes 120.
                std::transform(alpha, alpha + count, alpha,
                               [](unsigned char a) { return std::min<unsigned char>(a, 120); });
                m_fadedIcon = std::make_unique<wxBitmap>(image);
            }
        }
        if (const wxXmlNode* menu = child(root, "icon-menu")) {
            const wxImage image = loadPicture(m_folder, attribute(menu, "src"));
            if (image.IsOk()) {
                m_menuIcon = std::make_unique<wxBitmap>(image);
            }
        } else {
            // Blank only when the element is absent; a named picture that fails to load leaves no
            // menu icon.
            m_menuIcon = std::make_unique<wxBitmap>(24, 24, wxBITMAP_SCREEN_DEPTH);
        }

        if (const wxXmlNode* params = child(root, "params")) {
            // A missing hide attribute means hidden, and a hidden item gets no parameters.
            m_hidden = wxutil::getBoolProperty(params, "hide", true);
            if (!m_hidden) {
                for (const wxXmlNode* node = params->GetChildren(); node; node = node->GetNext()) {
                    if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "param") {
                        continue;
                    }
                    const orvo::P<CPluginParams> parameter = newPluginParams();
                    // Throws CError for a value list that is not numeric; the name must be settled
                    // by now because it goes into the message.
                    parameter->readFromXml(m_name, node);
                    m_parameters.push_back(parameter);
                }
            }
        }
    }
    m_sourceFile = wxFileName(m_folder, m_source);
    return true;
}

orvo::P<IExtraParams> CPluginItem::createExtraParams() const
{
    const orvo::P<CExtraParamsImpl> set = orvo::createObject<CExtraParamsImpl>();
    for (const orvo::P<CPluginParams>& parameter : m_parameters) {
        set->addValues(*parameter->getExtraParams());
    }
    return orvo::P<IExtraParams>(set.get());
}

bool CAnimationItem::readDescription(const wxString& path)
{
    return read(path, toolids::kTransitionRoot, "sequence") && isUsable() && !isHidden();
}

bool CFilterItem::readDescription(const wxString& path)
{
    // Special use 100 is let through even without source or params; the manager then checks
    // whether it is usable.
    return read(path, toolids::kFilterRoot, "filter") &&
           ((isUsable() && !isHidden()) || getSpecialUse() == 100);
}

} // namespace halv
