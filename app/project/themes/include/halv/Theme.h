#pragma once

// An installed theme: a ".halvtheme" zip archive whose "theme.xml" holds one
// graphic document per picture format (4:3 and 16:9), their pictures as
// entries of the same archive, the fade length of the subtitle item the
// elements form, a category and a thumbnail. Archives are outside input:
// the zip catalogue bounds what is read; no message is shown while reading.
// GUI thread (documents hold bitmaps).

#include "graphics/Geometry.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxBitmap;
class wxXmlNode;

namespace graphics {
class CGraphicDocument;
class IResourceInputStore;
} // namespace graphics

namespace halv::theme {

class CThemeFormat : public orvo::CObject {
public:
    ~CThemeFormat() override;

    virtual wxString getDisplayName() const = 0;
    virtual graphics::CDoubleRect getPageRect() const = 0;
    // The element of this format in "theme.xml".
    virtual wxString getName() const = 0;

    // Drops the document, then reads the child getName() / "graphicdocument"
    // of the "formats" element, when there is one, into a new document whose
    // content box is the page rectangle (the document's own replaces it).
    void readDocument(wxXmlNode* formats, graphics::IResourceInputStore* store);
    // A fresh empty document is made first when there is none.
    orvo::P<graphics::CGraphicDocument> getDocument();
    bool hasDocument() const { return bool(m_document); }
    // A new empty document with the page rectangle as content box.
    void resetDocument();

private:
    orvo::P<graphics::CGraphicDocument> newDocument() const;

    orvo::P<graphics::CGraphicDocument> m_document;
};

class CThemeFormat_43 : public CThemeFormat {
public:
    wxString getDisplayName() const override { return "4:3"; }
    graphics::CDoubleRect getPageRect() const override { return graphics::CDoubleRect(0, 0, 160, 120); }
    wxString getName() const override { return "format_43"; }
};

class CThemeFormat_169 : public CThemeFormat {
public:
    wxString getDisplayName() const override { return "16:9"; }
    graphics::CDoubleRect getPageRect() const override { return graphics::CDoubleRect(0, 0, 160, 90); }
    wxString getName() const override { return "format_169"; }
};

class CTheme : public orvo::CObject {
public:
    CTheme();
    ~CTheme() override;

    // True when "theme.xml" was found and parsed. A missing or damaged
    // archive gives false and leaves the theme as it was. A "fadeduration"
    // that is not a number throws orvo::CParseError.
    bool load(const wxFileName& packageFile);
    void readSettings(wxXmlNode* root, graphics::IResourceInputStore* store);
    void resetFormats();

    std::size_t getFormatCount() const { return m_formats.size(); }
    // 0 is 4:3, 1 is 16:9.
    orvo::P<CThemeFormat> getFormat(std::size_t index) const { return m_formats.at(index); }
    double getDuration() const { return m_duration; }
    double getFadeDuration() const { return m_fadeDuration; }
    std::int32_t getCategory() const { return m_category; }
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    const wxFileName& getPackageFile() const { return m_packageFile; }
    // The localised "halv.file.<name.ext>", the name without extension by
    // default.
    wxString getDisplayName() const;
    // The theme read again from its package: elements of its own.
    orvo::P<CTheme> createCopy() const;

private:
    void createFormats();

    wxFileName m_packageFile;
    std::unique_ptr<wxBitmap> m_thumbnail;
    std::vector<orvo::P<CThemeFormat>> m_formats;
    double m_duration = 30;
    double m_fadeDuration = 1;
    std::int32_t m_category = 0;
};

// 1 "halv.CThemeCategory.logo", 2 "halv.CThemeCategory.tc_subtitle", else
// empty.
wxString getCategoryTag(std::int32_t category);
// The localised title of the category's page.
wxString getCategoryName(std::int32_t category);

} // namespace halv::theme
