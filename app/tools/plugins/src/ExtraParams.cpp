/*
 * Turns named, typed values into the parameter nodes of an infile filter. Each value kind builds
 * its own node, converting its name and any text from wxString, and a set walks its values in
 * insertion order to hand the nodes to the filter. Sets share values by pointer, so a changed
 * value shows in every set that holds it.
 */
#include "halv/ExtraParams.h"

#include "vantel/infilexml/InfileFilters.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

namespace halv {

using namespace vantel::infilexml;

orvo::P<CFilterParam> CExtraParamsBooleanValue::createNode() const
{
    return orvo::createObject<CBoolean>(wxutil::fromWxString(getName()), m_value);
}

orvo::P<CFilterParam> CExtraParamsFloatValue::createNode() const
{
    return orvo::createObject<CFloat>(wxutil::fromWxString(getName()), m_value);
}

orvo::P<CFilterParam> CExtraParamsIntegerValue::createNode() const
{
    return orvo::createObject<CInteger>(wxutil::fromWxString(getName()), m_value);
}

orvo::P<CFilterParam> CExtraParamsStringValue::createNode() const
{
    return orvo::createObject<CString>(wxutil::fromWxString(getName()), wxutil::fromWxString(m_value));
}

orvo::P<CFilterParam> CExtraParamsURIValue::createNode() const
{
    // The node gets the URI form of the full path, not the plain file path.
    return orvo::createObject<CUri>(wxutil::fromWxString(getName()),
                                    wxutil::fromWxString(wxutil::fileUriText(m_file.GetFullPath())));
}

void CExtraParamsImpl::addValue(CExtraParamsValue* value)
{
    m_values.emplace_back(value);
}

void CExtraParamsImpl::addValues(const CExtraParamsImpl& other)
{
    // A copy first: other may be this set.
    const std::vector<orvo::P<CExtraParamsValue>> values = other.m_values;
    m_values.insert(m_values.end(), values.begin(), values.end());
}

// Searches from the front, so of two equal names the one added earlier wins. Letter case counts.
orvo::P<CExtraParamsValue> CExtraParamsImpl::findValue(const wxString& name) const
{
    for (const orvo::P<CExtraParamsValue>& value : m_values) {
        if (value->getName() == name) {
            return value;
        }
    }
    return nullptr;
}

void CExtraParamsImpl::appendTo(CFilter* filter)
{
    for (const orvo::P<CExtraParamsValue>& value : m_values) {
        // Nodes are made anew on each call, so one set can be appended to several filters.
        filter->addParam(value->createNode().get());
    }
}

} // namespace halv
