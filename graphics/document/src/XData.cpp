/*
 * Holds named extra values (strings, rectangles and integers) and stores them as XML. Each stored
 * entry becomes an element named after it, whose "type" attribute tells CXData::create on reading
 * which class to make before that object reads its own content. Entry names become element names,
 * so they must be XML names: setItem throws for others, and getItem returns null.
 */
#include "graphics/XData.h"

#include "graphics/XmlValues.h"

#include <wx/xml/xml.h>

namespace graphics {

// These names have to agree with what getTypeName returns, which CXDatas::writeXml stores; an
// entry whose type is not known here is dropped on reading.
orvo::P<CXData> CXData::create(const wxString& typeName)
{
    if (typeName == "string") {
        return orvo::createObject<CStringXData>();
    }
    if (typeName == "rect") {
        return orvo::createObject<CRectXData>();
    }
    if (typeName == "int") {
        return orvo::createObject<CIntXData>();
    }
    return nullptr;
}

orvo::P<CStringXData> CStringXData::create(const wxString& text)
{
    return orvo::createObject<CStringXData>(text);
}

void CStringXData::writeXml(wxXmlNode* element, IResourceOutputStore*) const
{
    setXmlAttribute(element, "value", m_value);
}

void CStringXData::readXml(wxXmlNode* element, IResourceInputStore*)
{
    // Without the attribute the present text stays.
    getXmlAttribute(element, "value", m_value);
}

orvo::P<CXData> CStringXData::clone() const
{
    return create(m_value);
}

orvo::P<CRectXData> CRectXData::create(const CDoubleRect& rect)
{
    return orvo::createObject<CRectXData>(rect);
}

void CRectXData::writeXml(wxXmlNode* element, IResourceOutputStore*) const
{
    // A rectangle goes into a child element called "value", whereas strings and integers use an
    // attribute of that name.
    writeXmlRect(element, "value", m_value);
}

void CRectXData::readXml(wxXmlNode* element, IResourceInputStore*)
{
    readXmlRect(element, "value", m_value);
}

orvo::P<CXData> CRectXData::clone() const
{
    return create(m_value);
}

bool CRectXData::isEmpty() const
{
    return m_value.x == 0 || m_value.y == 0 || m_value.width == 0 || m_value.height == 0;
}

orvo::P<CIntXData> CIntXData::create(std::int32_t value)
{
    return orvo::createObject<CIntXData>(value);
}

void CIntXData::writeXml(wxXmlNode* element, IResourceOutputStore*) const
{
    writeXmlInt(element, "value", m_value);
}

void CIntXData::readXml(wxXmlNode* element, IResourceInputStore*)
{
    readXmlInt(element, "value", m_value);
}

orvo::P<CXData> CIntXData::clone() const
{
    return create(m_value);
}

// ---- CXDatas ----

orvo::P<CXDatas> CXDatas::create()
{
    return orvo::createObject<CXDatas>();
}

// Null entries do not count. Both setItem and getItem can leave them in the map.
bool CXDatas::isEmpty() const
{
    for (const auto& entry : m_items) {
        if (entry.second) {
            return false;
        }
    }
    return true;
}

// Setting null or an empty value clears the entry but keeps its name with a null value.
void CXDatas::setItem(const wxString& name, const orvo::P<CXData>& item)
{
    checkXmlName(name, "extra data");
    if (!item || item->isEmpty()) {
        m_items[name] = nullptr;
    } else {
        m_items[name] = item;
    }
}

orvo::P<CXData> CXDatas::getItem(const wxString& name)
{
    if (!isXmlName(name)) {
        return nullptr;
    }
    // operator[] adds a null entry for an unknown name. isEmpty, clone and writeXml pass over such
    // entries, so the lookup does not change what is stored.
    return m_items[name];
}

void CXDatas::setString(const wxString& name, const wxString& text)
{
    setItem(name, CStringXData::create(text));
}

void CXDatas::setInt(const wxString& name, std::int32_t value)
{
    setItem(name, CIntXData::create(value));
}

// Returns 0 for a missing entry and for one of another type, so the result does not tell these
// from a stored 0.
std::int32_t CXDatas::getInt(const wxString& name)
{
    orvo::P<CXData> item = getItem(name);
    auto* value = orvo::dynamicCast<CIntXData>(item.get());
    return value ? value->getValue() : 0;
}

// The values are cloned too, so changing one in the copy leaves the original alone. Null entries
// are not carried over.
orvo::P<CXDatas> CXDatas::clone() const
{
    orvo::P<CXDatas> copy = create();
    for (const auto& [name, item] : m_items) {
        if (item) {
            copy->setItem(name, item->clone());
        }
    }
    return copy;
}

void CXDatas::writeXml(wxXmlNode* element, IResourceOutputStore* store) const
{
    for (const auto& [name, item] : m_items) {
        if (!item || !isXmlName(name)) {
            continue;
        }
        wxXmlNode* child = newXmlChild(element, name);
        setXmlAttribute(child, "type", item->getTypeName());
        item->writeXml(child, store);
    }
}

// Adds to the entries already present and does not clear them first. An element with the name of
// an existing entry replaces it, so of two equal names the later one counts.
void CXDatas::readXml(wxXmlNode* element, IResourceInputStore* store)
{
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !isXmlName(child->GetName())) {
            continue;
        }
        wxString type;
        getXmlAttribute(child, "type", type);
        orvo::P<CXData> item = CXData::create(type);
        // An unknown or missing type skips this element alone; the rest is still read.
        if (!item) {
            continue;
        }
        item->readXml(child, store);
        m_items[child->GetName()] = item;
    }
}

} // namespace graphics
