#pragma once

// The base64 store of subtitle documents in project files, with file
// references kept: a picture whose file exists is referenced, any other is
// embedded. Reading falls back to the embedded copy when the referenced file
// is gone and keeps the element's file name, so a picture whose file went
// missing is neither lost nor renamed by a load and a save.

#include "graphics/Base64Resources.h"

namespace halv {

class CProjectResources : public graphics::CBase64Resources {
public:
    CProjectResources() { setUseFileReferences(true); }

    std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name,
                                                 wxFileName& fileName) override
    {
        if (fileName.IsOk() && !fileName.FileExists()) {
            return embedded(fileName,
                            [&] { return CBase64Resources::readImageReference(node, name, fileName); });
        }
        return CBase64Resources::readImageReference(node, name, fileName);
    }
    std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                         wxFileName& fileName) override
    {
        if (fileName.IsOk() && !fileName.FileExists()) {
            return embedded(fileName,
                            [&] { return CBase64Resources::readBitmap(node, name, type, fileName); });
        }
        return CBase64Resources::readBitmap(node, name, type, fileName);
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
};

} // namespace halv
