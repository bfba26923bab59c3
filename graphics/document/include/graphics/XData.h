#pragma once

// Named extra data of a document: texts, rectangles and integers that the
// document's owner stores and the model carries through XML and copies.

#include "graphics/Geometry.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>
#include <map>

class wxXmlNode;

namespace graphics {

class IResourceInputStore;
class IResourceOutputStore;

class CXData : public orvo::CObject {
public:
    virtual void writeXml(wxXmlNode* element, IResourceOutputStore* store) const = 0;
    virtual void readXml(wxXmlNode* element, IResourceInputStore* store) = 0;
    virtual wxString getTypeName() const = 0;
    virtual orvo::P<CXData> clone() const = 0;
    virtual bool isEmpty() const = 0;

    // "string", "rect" or "int" (exact); none for any other name.
    static orvo::P<CXData> create(const wxString& typeName);
};

class CStringXData : public CXData {
public:
    explicit CStringXData(const wxString& text = wxString()) : m_value(text) {}
    static orvo::P<CStringXData> create(const wxString& text);
    void writeXml(wxXmlNode* element, IResourceOutputStore* store) const override;
    void readXml(wxXmlNode* element, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "string"; }
    orvo::P<CXData> clone() const override;
    bool isEmpty() const override { return m_value.empty(); }
    const wxString& getValue() const { return m_value; }

private:
    wxString m_value;
};

class CRectXData : public CXData {
public:
    explicit CRectXData(const CDoubleRect& rect = CDoubleRect()) : m_value(rect) {}
    static orvo::P<CRectXData> create(const CDoubleRect& rect);
    void writeXml(wxXmlNode* element, IResourceOutputStore* store) const override;
    void readXml(wxXmlNode* element, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "rect"; }
    orvo::P<CXData> clone() const override;
    // Any one value exactly 0.
    bool isEmpty() const override;
    const CDoubleRect& getValue() const { return m_value; }

private:
    CDoubleRect m_value;
};

class CIntXData : public CXData {
public:
    explicit CIntXData(std::int32_t value = 0) : m_value(value) {}
    static orvo::P<CIntXData> create(std::int32_t value);
    void writeXml(wxXmlNode* element, IResourceOutputStore* store) const override;
    void readXml(wxXmlNode* element, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "int"; }
    orvo::P<CXData> clone() const override;
    bool isEmpty() const override { return false; }
    std::int32_t getValue() const { return m_value; }

private:
    std::int32_t m_value;
};

class CXDatas : public orvo::CObject {
public:
    static orvo::P<CXDatas> create();

    virtual void writeXml(wxXmlNode* element, IResourceOutputStore* store) const;
    // Adds (or replaces) the items of the element's children; names that are
    // no XML names never come from a parsed document.
    virtual void readXml(wxXmlNode* element, IResourceInputStore* store);

    bool isEmpty() const;
    // An empty item removes the entry's value. Names become XML element
    // names: one that is no XML name throws wxutil::CWXError.
    void setItem(const wxString& name, const orvo::P<CXData>& item);
    orvo::P<CXData> getItem(const wxString& name);
    void setString(const wxString& name, const wxString& text);
    void setInt(const wxString& name, std::int32_t value);
    // 0 when missing, empty or of another kind.
    std::int32_t getInt(const wxString& name);
    orvo::P<CXDatas> clone() const;

private:
    std::map<wxString, orvo::P<CXData>> m_items;
};

} // namespace graphics
