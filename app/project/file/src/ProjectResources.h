#pragma once

// The base64 store of subtitle documents in project files, with file
// references kept: a picture whose file exists is referenced, any other is
// embedded. Reading falls back to the embedded copy when the referenced file
// is gone and keeps the element's file name, so a picture whose file went
// missing is neither lost nor renamed by a load and a save. Shared elements
// are numbered 1, 2, ... in the order of writing instead of by their process
// serial numbers, so that saving what was loaded gives the same text.

#include "graphics/Base64Resources.h"

#include <wx/xml/xml.h>

#include <map>

namespace halv {

class CProjectResources : public graphics::CBase64Resources {
public:
    CProjectResources() { setUseFileReferences(true); }

    std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name, wxFileName& fileName,
                                                 graphics::CPictureSource* source) override
    {
        if (fileName.IsOk() && !fileName.FileExists()) {
            return embedded(
                fileName, [&] { return CBase64Resources::readImageReference(node, name, fileName, source); });
        }
        return CBase64Resources::readImageReference(node, name, fileName, source);
    }
    std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                         wxFileName& fileName, graphics::CPictureSource* source) override
    {
        if (fileName.IsOk() && !fileName.FileExists()) {
            return embedded(fileName,
                            [&] { return CBase64Resources::readBitmap(node, name, type, fileName, source); });
        }
        return CBase64Resources::readBitmap(node, name, type, fileName, source);
    }

    void writeResource(wxXmlNode* node, const wxString& typeName,
                       graphics::IReusableResource* resource) override
    {
        CBase64Resources::writeResource(node, typeName, resource);
        for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext()) {
            long serial = 0;
            if (attribute->GetName() == "unique" && attribute->GetValue().ToLong(&serial) && serial > 0) {
                const auto [at, fresh] = m_ordinals.emplace(serial, long(m_ordinals.size()) + 1);
                attribute->SetValue(wxString::Format("%ld", at->second));
                break;
            }
        }
    }

private:
    template <class Read> std::unique_ptr<wxBitmap> embedded(wxFileName& fileName, Read read)
    {
        const wxFileName kept = fileName;
        setUseFileReferences(false);
        std::unique_ptr<wxBitmap> bitmap = read();
        setUseFileReferences(true);
        fileName = kept;
        return bitmap;
    }

    std::map<long, long> m_ordinals;
};

} // namespace halv
