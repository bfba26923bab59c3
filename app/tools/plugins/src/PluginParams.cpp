/*
 * Turns one "param" element into allowed values, a default and the named, typed values that an
 * effect receives. readFromXml() gathers the allowed values from the range and the list, then
 * checks the default against them, and last has updateExtraParams() translate the value in force
 * according to the kind. The value in force is the selection or else the default, and asking for
 * it when neither is set throws.
 */
#include "halv/PluginParams.h"

#include "halv/Error.h"
#include "wxutil/WxUtil.h"

#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <limits>

namespace halv {

namespace {

// The whole piece as a base-10 number within 32 bits (leading blanks and a
// sign are accepted, anything after the digits is not).
bool parseNumber(const wxString& piece, std::int32_t& value)
{
    long number = 0;
    // Where long has 64 bits, ToLong() accepts 2147483648, so the 32-bit limits are tested as
    // well.
    if (!piece.ToLong(&number, 10) || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = std::int32_t(number);
    return true;
}

} // namespace

CPluginParams::CPluginParams() : m_extraParams(orvo::createObject<CExtraParamsImpl>()) {}

orvo::P<CPluginParams> newPluginParams()
{
    return orvo::createObject<CPluginParams>();
}

bool CPluginParams::isValidValue(std::int32_t value) const
{
    return std::find(m_validValues.begin(), m_validValues.end(), value) != m_validValues.end();
}

void CPluginParams::setDefaultValue(std::int32_t value)
{
    // A value outside the allowed ones also wipes an earlier default.
    m_default = isValidValue(value) ? value : kUnset;
}

std::int32_t CPluginParams::getSelectedValue() const
{
    if (m_selected != kUnset) {
        return m_selected;
    }
    if (m_default != kUnset) {
        return m_default;
    }
    throw CError(
        CError::kAnimationError,
        wxString::Format("CPluginParams::getSelectedValue Animation %s invalid Default Parameter: %d",
                         m_pluginName, m_default));
}

void CPluginParams::setRange(const wxString& text)
{
    wxArrayString pieces;
    wxutil::tokenize(text, pieces, wxS(","));
    std::int32_t first = 0;
    std::int32_t last = 0;
    // A malformed range is ignored without an error, unlike a malformed list. Equal ends count as
    // malformed, so "3,3" adds nothing.
    if (pieces.size() != 2 || !parseNumber(pieces[0], first) || !parseNumber(pieces[1], last) ||
        first >= last) {
        return;
    }
    // Counted in 64 bits because the width can exceed 32: from -2147483648 to 2147483646 there are
    // 4294967295 values.
    if (std::int64_t(last) - std::int64_t(first) + 1 > kMaxRangeValues) {
        wxLogDebug("CPluginParams::setRange Animation %s range too wide: %s", m_pluginName, text);
        return;
    }
    // A 32-bit counter would overflow after the last step of a range ending at 2147483647.
    for (std::int64_t value = first; value <= last; ++value) {
        m_validValues.push_back(std::int32_t(value));
    }
}

void CPluginParams::setValidValues(const wxString& text)
{
    wxArrayString pieces;
    wxutil::tokenize(text, pieces, wxS(","));
    for (const wxString& piece : pieces) {
        std::int32_t value = 0;
        // Values before the bad piece stay in the list: "1,,2" keeps 1 and then throws on the
        // empty piece.
        if (!parseNumber(piece, value)) {
            throw CError(CError::kXMLError,
                         wxString::Format("CPluginParams::setValidValues Animation %s Parameterstring could "
                                          "not be converted: %s",
                                          m_pluginName, text));
        }
        m_validValues.push_back(value);
    }
    // The allowed values may have changed, so the current default is checked again.
    setDefaultValue(m_default);
}

void CPluginParams::readFromXml(const wxString& pluginName, const wxXmlNode* node)
{
    m_pluginName = pluginName;
    m_kind = node->GetNodeContent();
    setRange(node->GetAttribute(wxS("range"), wxString()));
    setValidValues(node->GetAttribute(wxS("values"), wxString()));
    // Must follow both value sources, or the default would be tested against an incomplete list. A
    // missing attribute reads as 0, so with the range "1,4" the default stays unset.
    setDefaultValue(wxutil::getIntProperty(node, "default", 0));
    updateExtraParams();
}

void CPluginParams::updateExtraParams()
{
    // Cleared first, so a throw from getSelectedValue() leaves an empty set and no old values.
    m_extraParams->clear();
    struct Pair {
        double first;
        double second;
    };
    // Rows for the values 1 to 7; index 0 holds any other value.
    static const Pair fivePoints[8] = {{0.5, 0.5}, {0, 1},     {1, 1},     {0, 0},
                                       {1, 0},     {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    static const Pair turn[8] = {{1, 0}, {1, 1}, {-1, 0}, {-1, 1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
    static const Pair move[8] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};

    // Keeps the index inside the eight rows: for "move", 3 gives {1, 0}, while 8 falls back to row
    // 0 with {1, -1}.
    const auto row = [](std::int32_t v) { return (v >= 1 && v <= 7) ? std::size_t(v) : std::size_t(0); };
    const auto addFloat = [this](const wxString& name, double value) {
        m_extraParams->addValue(orvo::createObject<CExtraParamsFloatValue>(name, value).get());
    };
    const auto addInteger = [this](const wxString& name, std::int32_t value) {
        m_extraParams->addValue(orvo::createObject<CExtraParamsIntegerValue>(name, value).get());
    };

    // Kinds are compared exactly, case and blanks included. An unknown kind adds nothing and never
    // asks for a value, so it does not throw even without a default.
    if (m_kind == wxS("fivepoints")) {
        const Pair p = fivePoints[row(getSelectedValue())];
        addFloat(wxS("OffsetX"), p.first);
        addFloat(wxS("OffsetY"), p.second);
    } else if (m_kind == wxS("turn")) {
        const Pair p = turn[row(getSelectedValue())];
        addFloat(wxS("factor_clockwise"), p.first);
        addFloat(wxS("factor_horizontal"), p.second);
    } else if (m_kind == wxS("move")) {
        const Pair p = move[row(getSelectedValue())];
        addFloat(wxS("factorX"), p.first);
        addFloat(wxS("factorY"), p.second);
    } else if (m_kind == wxS("clock")) {
        addFloat(wxS("factor_clockwise"), getSelectedValue() == 1 ? -1.0 : 1.0);
    } else if (m_kind == wxS("count")) {
        addInteger(wxS("countofitems"), getSelectedValue());
    } else if (m_kind == wxS("size")) {
        addInteger(wxS("size"), getSelectedValue());
    } else if (m_kind == wxS("forward")) {
        addInteger(wxS("forward"), getSelectedValue());
    } else if (m_kind == wxS("fadein")) {
        // Passed on as text, not as a boolean; any value other than 0 means "true".
        const std::int32_t v = getSelectedValue();
        m_extraParams->addValue(
            orvo::createObject<CExtraParamsStringValue>(wxS("fadein"), v == 0 ? wxS("false") : wxS("true"))
                .get());
    }
}

} // namespace halv
