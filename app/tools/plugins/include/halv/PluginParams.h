#pragma once

// One parameter of a plug-in: its kind, its valid integer values and its
// default, and the typed values made from the value.

#include "halv/ExtraParams.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxXmlNode;

namespace halv {

class CPluginParams : public orvo::CObject {
public:
    static constexpr std::int32_t kUnset = 2147483647;

    CPluginParams();

    // Reads a "param" node; the plug-in's name goes into error texts.
    // halv::CError kind 7 for a "values" entry that is no whole integer,
    // kind 6 for a known kind without a usable default.
    void readFromXml(const wxString& pluginName, const wxXmlNode* node);

    // The selected value, else the default; halv::CError kind 6 when
    // neither is set.
    std::int32_t getSelectedValue() const;
    // Becomes the default when it is a valid value, else the default is unset.
    void setDefaultValue(std::int32_t value);
    std::int32_t getDefaultValue() const { return m_default; }
    // Rebuilds the typed values from the value, by kind.
    void updateExtraParams();

    wxString getKind() const { return m_kind; }
    // Appends a ... b for a text "a,b" with a < b; anything else adds nothing.
    // A range of more than kMaxRangeValues values adds nothing and is logged.
    void setRange(const wxString& text);
    // Appends each listed value in order, then checks the default again;
    // halv::CError kind 7 at the first piece that is no number.
    void setValidValues(const wxString& text);
    // Range values first, then the listed ones; duplicates remain.
    const std::vector<std::int32_t>& getValidValues() const { return m_validValues; }
    bool isValidValue(std::int32_t value) const;

    static constexpr std::int64_t kMaxRangeValues = 65536;
    const orvo::P<CExtraParamsImpl>& getExtraParams() const { return m_extraParams; }

private:
    wxString m_kind;
    orvo::P<CExtraParamsImpl> m_extraParams;
    std::int32_t m_default = kUnset;
    std::int32_t m_selected = kUnset;
    std::vector<std::int32_t> m_validValues;
    wxString m_pluginName;
};

// A new empty parameter, as the plug-in item creates them.
orvo::P<CPluginParams> newPluginParams();

} // namespace halv
