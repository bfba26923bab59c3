#include "ThemeTestSupport.h"

#include "tovrin/data/ElementFactory.h"

#include "graphics/XmlValues.h"
#include "graphics/skin/Skin.h"
#include "graphics/skin/SkinButton.h"

#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <mutex>

namespace disctest {

namespace {

class CSkinIdResources : public graphics::CZipResources {
public:
    using graphics::CZipResources::CZipResources;

    void writeResource(wxXmlNode* node, const wxString& typeName,
                       graphics::IReusableResource* resource) override
    {
        if (auto* skin = dynamic_cast<graphics::skin::CSkin*>(resource)) {
            graphics::setXmlAttribute(node, "type", typeName);
            graphics::setXmlAttribute(node, "skin-id", skin->getId());
            return;
        }
        graphics::CZipResources::writeResource(node, typeName, resource);
    }
};

} // namespace

void registerElementFactories()
{
    static std::once_flag once;
    std::call_once(once, [] {
        graphics::registerElementFactory(
            orvo::createObject<graphics::skin::CGraphicElementSkinFactory>().get());
        graphics::registerElementFactory(orvo::createObject<tovrin::data::CGraphicElementFactory>().get());
    });
}

void writeThemePackage(const std::string& path, const RootWriter& writeRoot,
                       const std::vector<std::pair<std::string, std::string>>& extraEntries)
{
    wxFileOutputStream file(wxString::FromUTF8(path));
    wxZipOutputStream zip(file, -1, wxConvLocal);
    for (const auto& [name, bytes] : extraEntries) {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(bytes.data(), bytes.size());
    }
    wxXmlDocument xml;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "theme");
    xml.SetRoot(root);
    {
        auto store = orvo::createObject<CSkinIdResources>(zip);
        writeRoot(root, store.get());
    }
    zip.PutNextEntry("theme.xml");
    xml.Save(zip);
    zip.Close();
}

} // namespace disctest
