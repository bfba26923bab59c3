/*
 * Keeps a pan-and-zoom motion as six numbers and moves it between XML and filter parameters.
 * Writing, reading and appending all pair the numbers with one name table by position, so the
 * order start x, y, zoom, then end x, y, zoom must be the same in each of them.
 */
#include "halv/KenBurnsParams.h"

#include "vantel/infilexml/InfileFilters.h"
#include "wxutil/WxUtil.h"

#include <wx/xml/xml.h>

#include <array>

namespace halv {

namespace {

// The position is the effect type's number, so the order must follow KenBurnsEffectType.
constexpr std::array<const char*, 5> kTypeNames = {"kbet_none", "kbet_zoomnoborder", "kbet_zoomsomeborder",
                                                   "kbet_random", "kbet_custom"};
constexpr std::array<const char*, 6> kValueNames = {"startx", "starty", "startz", "endx", "endy", "endz"};

} // namespace

// Because the parameter is unsigned, a negative type such as -1 arrives as a huge number and also
// gives "kbet_none".
wxString kenBurnsEffectTypeToString(std::uint32_t type)
{
    return type < kTypeNames.size() ? kTypeNames[type] : kTypeNames[0];
}

std::int32_t kenBurnsEffectTypeFromString(const wxString& name)
{
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (name == kTypeNames[i]) {
            return std::int32_t(i);
        }
    }
    return 0;
}

orvo::P<CKenBurnsParams> CKenBurnsParams::create(std::int32_t effectType)
{
    return orvo::createObject<CKenBurnsParams>(effectType);
}

void CKenBurnsParams::setStart(double x, double y, double zoom)
{
    m_startX = x;
    m_startY = y;
    m_startZ = zoom;
}

void CKenBurnsParams::setEnd(double x, double y, double zoom)
{
    m_endX = x;
    m_endY = y;
    m_endZ = zoom;
}

void CKenBurnsParams::writeXml(wxXmlNode* parent) const
{
    const std::array<double, 6> values = {m_startX, m_startY, m_startZ, m_endX, m_endY, m_endZ};
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, "float");
        child->AddAttribute("name", kValueNames[i]);
        child->AddAttribute("value", wxutil::fromDouble(values[i]));
        wxutil::appendChild(parent, child);
    }
}

void CKenBurnsParams::readXml(const wxXmlNode* element)
{
    // All fields are cleared first, so a value the element lacks becomes 0 instead of keeping its
    // old number. If a name occurs twice, the later one wins; unknown names are ignored.
    std::array<double*, 6> fields = {&m_startX, &m_startY, &m_startZ, &m_endX, &m_endY, &m_endZ};
    for (double* field : fields) {
        *field = 0;
    }
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "float") {
            continue;
        }
        const wxString name = child->GetAttribute("name", wxString());
        for (std::size_t i = 0; i < kValueNames.size(); ++i) {
            if (!name.empty() && name == kValueNames[i]) {
                *fields[i] = wxutil::getDoubleProperty(child, "value", 0.0);
                break;
            }
        }
    }
    // Set last, so an exception from a bad value leaves the earlier type in place.
    m_effectType = kKenBurnsCustom;
}

void CKenBurnsParams::appendTo(vantel::infilexml::CFilter* filter)
{
    const std::array<double, 6> values = {m_startX, m_startY, m_startZ, m_endX, m_endY, m_endZ};
    for (std::size_t i = 0; i < values.size(); ++i) {
        filter->addFloatParam(orvo::String(kValueNames[i]), values[i]);
    }
}

} // namespace halv
