#pragma once

// The credits modules of "creditsmodules.xml": ready-made page layouts for
// one credits type (0 scrolling, 1 fading), each a name and a graphic
// document of text and picture placeholder elements placed in fractions of
// the frame at the show's aspect. Read once when made; GUI thread (rich
// text).

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/filename.h>

#include <cstdint>
#include <vector>

class wxXmlNode;

namespace graphics {
class CGraphicDocument;
class CGraphicElement;
} // namespace graphics

namespace halv {

class CCreditsWizardEditModulesListParser : public orvo::CObject {
public:
    // The aspect is the show's display aspect (16/9 or 4/3).
    CCreditsWizardEditModulesListParser(std::int32_t type, double aspect);
    ~CCreditsWizardEditModulesListParser() override;

    // Reads the file at once, with the application's aspect.
    static orvo::P<CCreditsWizardEditModulesListParser> create(const wxFileName& file, std::int32_t type);

    // A missing or malformed file gives no modules. A module whose bounds
    // are no numbers is skipped with one log line; the others stay.
    void parse(const wxFileName& file);

    std::int32_t getModuleCount() const { return std::int32_t(m_documents.size()); }
    wxString getModuleName(std::int32_t index) const { return m_names[std::size_t(index)]; }
    // The index must lie below the count.
    orvo::P<graphics::CGraphicDocument> getDocument(std::int32_t index) const;

    static orvo::P<graphics::CGraphicElement> readTextElement(const wxXmlNode* node);
    static orvo::P<graphics::CGraphicElement> readImageElement(const wxXmlNode* node);
    // Applies the first "bounds" child (fractions of the frame), or one
    // unit at the top left; orvo::CParseError for a value that is no number.
    void readBounds(graphics::CGraphicElement& element, const wxXmlNode* node) const;

private:
    std::int32_t m_type;
    double m_aspect;
    wxArrayString m_names;
    std::vector<orvo::P<graphics::CGraphicDocument>> m_documents;
};

} // namespace halv
