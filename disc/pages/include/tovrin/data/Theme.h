#pragma once

// A disc-menu theme package (".tovrintheme"): a zip with "theme.xml" (a
// thumbnail, a document of its own and the theme pages) and the resources
// they name. Skins are not in the package: they come from the installed
// skin packages by "skin-id". The package is outside input: entries are read
// only through the catalogue, "theme.xml" is at most kMaxThemeXmlBytes and
// each picture at most kMaxPictureSide a side. GUI thread only.

#include "tovrin/data/ThemeFormat.h"

#include "graphics/ZipResources.h"
#include "graphics/skin/Package.h"

#include <wx/bitmap.h>
#include <wx/filename.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrin::data {

class CTheme : public orvo::CObject {
public:
    static constexpr std::size_t kMaxThemeXmlBytes = 8u * 1024 * 1024;
    static constexpr int kMaxPictureSide = 4096;

    // The package's resource store: the zip catalogue, with skins taken from
    // the packages and pictures refused above kMaxPictureSide.
    class CMyZipCatalogue : public graphics::CZipCatalogue {
    public:
        CMyZipCatalogue(wxZipInputStream& zip, graphics::skin::CPackages* packages);

        // A skin: the packages' skin of the node's "skin-id" (orvo::CError
        // "Could not find skin" passes out); anything else as the catalogue.
        void readResource(orvo::P<graphics::IReusableResource>& result, wxXmlNode* node,
                          const wxString& typeName, graphics::IReusableResource* fresh) override;
        std::unique_ptr<wxBitmap> readImageReference(wxXmlNode* node, const wxString& name,
                                                     wxFileName& fileName,
                                                     graphics::CPictureSource* source) override;
        std::unique_ptr<wxBitmap> readBitmap(wxXmlNode* node, const wxString& name, wxBitmapType type,
                                             wxFileName& fileName, graphics::CPictureSource* source) override;
        // True once a picture was refused for its size.
        bool hasRefusedPicture() const { return m_refused; }

    private:
        std::unique_ptr<wxBitmap> checkSize(std::unique_ptr<wxBitmap> bitmap);

        orvo::P<graphics::skin::CPackages> m_packages;
        bool m_refused = false;
    };

    // Six default formats: 4:3 none, main menu, sub-menu, then 16:9 the same.
    CTheme();
    ~CTheme() override;

    // Reads the package with logging off. False, the theme unchanged, when
    // the file, "theme.xml" or its XML is missing, damaged or too large, or
    // a picture is too large. With thumbnailOnly only the thumbnail is read.
    bool load(graphics::skin::CPackages* packages, const wxFileName& fileName, bool thumbnailOnly);
    // The first format of the pair; usage 3 is looked up as 2.
    orvo::P<CThemeFormat> findFormat(std::int32_t screenType, std::int32_t usage) const;
    // The file's name without folder and extension.
    wxString getName() const { return m_fileName.GetName(); }

    const wxFileName& getFileName() const { return m_fileName; }
    bool isThumbnailOnly() const { return m_thumbnailOnly; }
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    orvo::P<graphics::CGraphicDocument> getDocument() const { return m_document; }
    const std::vector<orvo::P<CThemeFormat>>& getFormats() const { return m_formats; }

private:
    void readRoot(wxXmlNode* root, graphics::IResourceInputStore* store, bool thumbnailOnly);

    wxFileName m_fileName;
    bool m_thumbnailOnly = false;
    std::unique_ptr<wxBitmap> m_thumbnail;
    orvo::P<graphics::CGraphicDocument> m_document;
    std::vector<orvo::P<CThemeFormat>> m_formats;
};

} // namespace tovrin::data
