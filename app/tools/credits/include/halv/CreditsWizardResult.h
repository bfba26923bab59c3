#pragma once

// One set of credits: how they are shown (scrolling or fading), over which
// background, where in the show, for how long, and the pages as graphic
// documents. Carried by the project file's "credits" element and by the
// track list's credits entries. Page documents hold bitmaps: GUI thread,
// except writing, which the save thread may do.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxXmlNode;

namespace graphics {
class CGraphicDocument;
}

namespace halv {

class CCreditsWizardResult : public orvo::CObject {
public:
    enum Type : std::int32_t { kScrolling = 0, kFading = 1 };
    enum BackgroundType : std::int32_t { kImage = 0, kSingleColour = 1, kGradient = 2, kTransparent = 3 };
    enum Position : std::int32_t { kBegin = 0, kEnd = 1, kTimestamp = 2 };
    static constexpr double kDefaultDuration = 30.0;

    CCreditsWizardResult();
    ~CCreditsWizardResult() override;

    static orvo::P<CCreditsWizardResult> create();
    // Every field and a deep copy of each page, in order.
    static orvo::P<CCreditsWizardResult> clone(const CCreditsWizardResult& source);

    std::int32_t getType() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }
    std::int32_t getPosition() const { return m_position; }
    void setPosition(std::int32_t position) { m_position = position; }
    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    bool isFadeInOut() const { return m_fadeInOut; }
    void setFadeInOut(bool fadeInOut) { m_fadeInOut = fadeInOut; }
    std::int32_t getBackgroundType() const { return m_backgroundType; }
    wxFileName getBackgroundImage() const { return m_backgroundImage; }
    wxColour getColour() const { return m_colour; }
    bool isTransparent() const { return m_backgroundType == kTransparent; }

    // Each sets the background type as well.
    void setBackgroundImage(const wxFileName& file);
    void setBackgroundColour(const wxColour& colour);
    void setBackgroundGradient(const wxColour& colour, const wxFileName& file);
    // Colour and picture stay as they were.
    void setBackgroundTransparent();

    void addDocument(const orvo::P<graphics::CGraphicDocument>& document);
    void clearDocuments();
    std::int32_t getDocumentCount() const { return std::int32_t(m_pages.size()); }
    // The index must lie below the count.
    orvo::P<graphics::CGraphicDocument> getDocument(std::int32_t index) const;

    static wxString typeToString(std::int32_t type);
    static wxString backgroundTypeToString(std::int32_t type);
    static wxString positionToString(std::int32_t position);
    // Exact, case-sensitive; unknown texts give scrolling, transparent and
    // the beginning.
    static std::int32_t typeFromString(const wxString& text);
    static std::int32_t backgroundTypeFromString(const wxString& text);
    static std::int32_t positionFromString(const wxString& text);

    // Adds "type", "background", "position", "duration", "fadeinout",
    // "imageuri" (picture background), "color" (all but transparent) to the
    // element and appends "documents" with one "document" per page.
    void writeXml(wxXmlNode* element) const;
    // halv::CError kind 7 for a missing type, position or background, a
    // picture background without a local file URI and a missing
    // "documents"; the page reader's errors pass through. Pages are
    // appended. Unknown attributes are ignored.
    void readXml(wxXmlNode* element);

private:
    std::int32_t m_type = kScrolling;
    std::int32_t m_backgroundType = kTransparent;
    wxFileName m_backgroundImage;
    wxColour m_colour;
    double m_duration = kDefaultDuration;
    bool m_fadeInOut = true;
    std::int32_t m_position = kBegin;
    std::vector<orvo::P<graphics::CGraphicDocument>> m_pages;
};

} // namespace halv
