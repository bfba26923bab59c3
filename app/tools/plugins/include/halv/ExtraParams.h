#pragma once

// Named, typed parameter sets that append themselves to an infile filter:
// the values of a plug-in's parameters and, through the same interface, a
// picture's pan-and-zoom motion.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace vantel::infilexml {
class CFilter;
class CFilterParam;
} // namespace vantel::infilexml

namespace halv {

class IExtraParams : public virtual orvo::IBase {
public:
    // Adds one filter parameter per value, in order.
    virtual void appendTo(vantel::infilexml::CFilter* filter) = 0;
};

class CExtraParamsValue : public orvo::CObject {
public:
    wxString getName() const { return m_name; }
    // A new node of the value's kind, named as the value.
    virtual orvo::P<vantel::infilexml::CFilterParam> createNode() const = 0;

protected:
    explicit CExtraParamsValue(const wxString& name) : m_name(name) {}

private:
    wxString m_name;
};

class CExtraParamsBooleanValue : public CExtraParamsValue {
public:
    CExtraParamsBooleanValue(const wxString& name, bool value) : CExtraParamsValue(name), m_value(value) {}
    bool getValue() const { return m_value; }
    orvo::P<vantel::infilexml::CFilterParam> createNode() const override;

private:
    bool m_value;
};

class CExtraParamsFloatValue : public CExtraParamsValue {
public:
    CExtraParamsFloatValue(const wxString& name, double value) : CExtraParamsValue(name), m_value(value) {}
    double getValue() const { return m_value; }
    orvo::P<vantel::infilexml::CFilterParam> createNode() const override;

private:
    double m_value;
};

class CExtraParamsIntegerValue : public CExtraParamsValue {
public:
    CExtraParamsIntegerValue(const wxString& name, std::int32_t value)
        : CExtraParamsValue(name), m_value(value)
    {
    }
    std::int32_t getValue() const { return m_value; }
    orvo::P<vantel::infilexml::CFilterParam> createNode() const override;

private:
    std::int32_t m_value;
};

class CExtraParamsStringValue : public CExtraParamsValue {
public:
    CExtraParamsStringValue(const wxString& name, const wxString& value)
        : CExtraParamsValue(name), m_value(value)
    {
    }
    wxString getValue() const { return m_value; }
    void setValue(const wxString& value) { m_value = value; }
    orvo::P<vantel::infilexml::CFilterParam> createNode() const override;

private:
    wxString m_value;
};

// Written as the URI text of the file's full path.
class CExtraParamsURIValue : public CExtraParamsValue {
public:
    CExtraParamsURIValue(const wxString& name, const wxFileName& file) : CExtraParamsValue(name), m_file(file)
    {
    }
    wxFileName getValue() const { return m_file; }
    orvo::P<vantel::infilexml::CFilterParam> createNode() const override;

private:
    wxFileName m_file;
};

// Values in insertion order; names need not be unique; values may sit in
// several sets at once.
class CExtraParamsImpl : public orvo::CObject, public IExtraParams {
public:
    CExtraParamsImpl() = default;

    void addValue(CExtraParamsValue* value);
    void addValues(const CExtraParamsImpl& other);
    // The first value of exactly that name, or null.
    orvo::P<CExtraParamsValue> findValue(const wxString& name) const;
    void clear() { m_values.clear(); }
    int getValueCount() const { return int(m_values.size()); }
    // The index must lie in the set.
    orvo::P<CExtraParamsValue> getValue(int index) const { return m_values[std::size_t(index)]; }

    void appendTo(vantel::infilexml::CFilter* filter) override;
    void exportValues(vantel::infilexml::CFilter* filter) { appendTo(filter); }

private:
    std::vector<orvo::P<CExtraParamsValue>> m_values;
};

} // namespace halv
