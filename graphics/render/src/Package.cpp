/*
 * Saves skins to a zip archive with a package.xml entry, loads them back, and gathers loaded
 * packages into one searchable collection. When saving, each skin fills its own XML element while
 * a store on the same zip stream takes its resources, and package.xml is written last. Loading
 * goes the other way: package.xml is parsed first, then each skin reads itself from its element
 * with the archive's catalogue at hand. Load failures leave the package without new skins instead
 * of raising an error, while the collection throws on repeated ids and on failed lookups.
 */
#include "graphics/skin/Package.h"

#include "graphics/WXError.h"
#include "graphics/ZipResources.h"
#include "orvo/Exceptions.h"
#include "wxutil/XmlLoader.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <vector>

namespace graphics::skin {

namespace {

// Switches wx's log output off for its lifetime, also when an error passes.
class QuietLog {
public:
    // EnableLogging returns the former setting, so guards can nest: when load(fileName) calls
    // load(stream), the inner guard restores "off" and the outer one restores the caller's
    // setting.
    QuietLog() : m_previous(wxLog::EnableLogging(false)) {}
    ~QuietLog() { wxLog::EnableLogging(m_previous); }

private:
    bool m_previous;
};

} // namespace

orvo::P<CPackage> CPackage::create()
{
    return orvo::createObject<CPackage>();
}

void CPackage::writeSkins(wxXmlNode* root, IResourceOutputStore* store)
{
    for (const orvo::P<CSkin>& skin : m_skins) {
        // The type name becomes the element name because readSkins passes that name to createSkin
        // to pick the class.
        wxXmlNode* child = new wxXmlNode(wxXML_ELEMENT_NODE, skin->getTypeName());
        root->AddChild(child);
        skin->writeXml(child, store);
    }
}

void CPackage::readSkins(wxXmlNode* root, IResourceInputStore* store)
{
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        // An unknown element name gives null and is skipped, so the remaining skins still load.
        // Skins are appended, so loading twice adds to the list.
        if (orvo::P<CSkin> skin = createSkin(child->GetName())) {
            skin->readXml(child, store);
            m_skins.push_back(skin);
        }
    }
}

void CPackage::load(const wxString& fileName)
{
    QuietLog quiet;
    wxFileInputStream file(fileName);
    if (!file.IsOk()) {
        return;
    }
    load(file);
}

void CPackage::load(wxInputStream& stream)
{
    QuietLog quiet;
    wxZipInputStream zip(stream, wxConvISO8859_1);
    orvo::P<CZipCatalogue> catalogue = CZipCatalogue::create(zip);
    std::vector<std::uint8_t> bytes;
    if (!catalogue->openEntry("package.xml") || !catalogue->readCurrentEntry(bytes)) {
        return;
    }
    wxXmlDocument document;
    if (!wxutil::loadXml(document, reinterpret_cast<const char*>(bytes.data()), bytes.size()) ||
        !document.GetRoot()) {
        return;
    }
    // The skins get a bare pointer to the catalogue, which has to live until they have all been
    // read.
    readSkins(document.GetRoot(), catalogue.get());
}

bool CPackage::save(const wxString& fileName)
{
    QuietLog quiet;
    wxFileOutputStream file(fileName);
    if (!file.IsOk()) {
        return false;
    }
    bool written = false;
    {
        wxZipOutputStream zip(file, -1, wxConvISO8859_1);
        {
            orvo::P<CZipResources> store = CZipResources::create(zip);
            wxXmlDocument document;
            auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "project");
            root->AddAttribute("version", "1");
            // The document now owns root and deletes it with all its children.
            document.SetRoot(root);
            // Skins come before PutNextEntry because a zip stream has one open entry at a time,
            // and the store may need entries of its own in the same zip.
            writeSkins(root, store.get());
            zip.PutNextEntry("package.xml", wxDateTime::Now());
            written = document.Save(zip, 1);
        }
        // Close stands left of && so that it runs even when the document was not written; the same
        // holds for the file below.
        written = zip.Close() && written;
    }
    return file.Close() && written;
}

orvo::P<CSkin> CPackage::findSkin(const wxString& id) const
{
    for (const orvo::P<CSkin>& skin : m_skins) {
        // The comparison ignores case, and the first match in list order wins.
        if (skin->getId().IsSameAs(id, false)) {
            return skin;
        }
    }
    return nullptr;
}

orvo::P<CPackages> CPackages::create()
{
    return orvo::createObject<CPackages>();
}

void CPackages::addDirectory(const wxString& folder, const wxString& pattern)
{
    QuietLog quiet;
    wxDir dir(folder);
    if (!dir.IsOpened()) {
        return;
    }
    std::vector<wxString> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES); more; more = dir.GetNext(&name)) {
        names.push_back(name);
    }
    for (const wxString& file : names) {
        orvo::P<CPackage> package = CPackage::create();
        package->load(wxFileName(folder, file).GetFullPath());
        addPackage(package);
    }
}

void CPackages::addPackage(const orvo::P<CPackage>& package)
{
    // All ids are checked before any is recorded: a refused package leaves
    // the collection as it was.
    std::set<wxString> ids;
    for (std::size_t i = 0; i < package->getSkinCount(); ++i) {
        const wxString id = package->getSkin(i)->getId();
        // The first test finds ids of packages added earlier, the second finds an id repeated
        // inside this package.
        if (m_ids.count(id) || !ids.insert(id).second) {
            throw wxutil::CWXError("Could not add package. Skin added twice? : " + id);
        }
    }
    m_ids.insert(ids.begin(), ids.end());
    m_packages.push_back(package);
}

orvo::P<CSkin> CPackages::findSkin(const wxString& id) const
{
    for (const orvo::P<CPackage>& package : m_packages) {
        if (orvo::P<CSkin> skin = package->findSkin(id)) {
            return skin;
        }
    }
    throw orvo::CError("Could not find skin");
}

} // namespace graphics::skin
