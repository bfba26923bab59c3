#pragma once

// A picture's pan-and-zoom motion: start and end window (x, y, zoom) and
// the effect type it was made with.

#include "halv/ExtraParams.h"

#include <wx/string.h>

#include <cstdint>

class wxXmlNode;

namespace halv {

// 0 none, 1 zoom with no border, 2 zoom with some border, 3 random, 4 custom.
enum KenBurnsEffectType : std::int32_t {
    kKenBurnsNone = 0,
    kKenBurnsZoomNoBorder = 1,
    kKenBurnsZoomSomeBorder = 2,
    kKenBurnsRandom = 3,
    kKenBurnsCustom = 4,
};

// "kbet_none" for numbers outside 1 to 4.
wxString kenBurnsEffectTypeToString(std::uint32_t type);
// Exact names; anything else is 0.
std::int32_t kenBurnsEffectTypeFromString(const wxString& name);

class CKenBurnsParams : public orvo::CObject, public IExtraParams {
public:
    explicit CKenBurnsParams(std::int32_t effectType) : m_effectType(effectType) {}

    static orvo::P<CKenBurnsParams> create(std::int32_t effectType);

    void setStart(double x, double y, double zoom);
    void setEnd(double x, double y, double zoom);
    double getStartX() const { return m_startX; }
    double getStartY() const { return m_startY; }
    double getStartZ() const { return m_startZ; }
    double getEndX() const { return m_endX; }
    double getEndY() const { return m_endY; }
    double getEndZ() const { return m_endZ; }
    std::int32_t getEffectType() const { return m_effectType; }

    // Appends six "float" children (name, value with "%f").
    virtual void writeXml(wxXmlNode* parent) const;
    // From the element's "float" children; the type becomes custom.
    // orvo::CParseError for a value that is no number (values read before
    // it stay).
    virtual void readXml(const wxXmlNode* element);
    // Six float parameters, startx to endz.
    void appendTo(vantel::infilexml::CFilter* filter) override;

private:
    double m_startX = 0;
    double m_startY = 0;
    double m_startZ = 0;
    double m_endX = 0;
    double m_endY = 0;
    double m_endZ = 0;
    std::int32_t m_effectType;
};

} // namespace halv
