/*
 * Turns filters and their typed parameters into TinyXML elements and back. CFilter::write()
 * appends one child per parameter, named by the parameter's getElementName(); CFilter::read()
 * gives each child's name to createFilterParam() and lets the new object read its own element. The
 * fixed filter kinds preset the src, and some add parameters when built and keep a second pointer
 * to them, so that a setter changes the very object the list will write.
 */
#include "vantel/infilexml/InfileFilters.h"

#include "XmlValues.h"

#include "orvo/Exceptions.h"

#include <tinyxml.h>

namespace vantel::infilexml {

using namespace detail;
using orvo::P;
using orvo::String;

// ---- parameters ----

void CFilterParam::writeName(TiXmlElement* element) const
{
    setCodePageAttribute(element, "name", m_name);
}

void CFilterParam::readName(const TiXmlElement* element)
{
    m_name = readLatin1Attribute(element, "name");
}

CBooleanParamBase::CBooleanParamBase(const String& name, bool value, const char* trueText,
                                     const char* falseText)
    : CFilterParam(name), m_value(value), m_trueText(trueText), m_falseText(falseText)
{
}

// Keeps the spelling of the value as well as its truth for a later write(). Only "true" and
// "false" switch to the word spelling; any other text leaves the spelling set before and counts as
// false unless it is "1". A CBoolean that reads "false" thus writes "false" rather than "0", while
// a CBool that reads "1" writes "true".
void CBooleanParamBase::read(const TiXmlElement* element)
{
    readName(element);
    const String text = readLatin1Attribute(element, "value");
    const bool isTrue = sameText(text, "true");
    m_value = isTrue || sameText(text, "1");
    if (isTrue || sameText(text, "false")) {
        m_trueText = "true";
        m_falseText = "false";
    }
}

void CBooleanParamBase::write(TiXmlElement* element) const
{
    writeName(element);
    setCodePageAttribute(element, "value", m_value ? m_trueText : m_falseText);
}

CBoolean::CBoolean() : CBoolean(String(), false) {}
CBoolean::CBoolean(const String& name, bool value) : CBooleanParamBase(name, value, "1", "0") {}
String CBoolean::getElementName() const
{
    return "boolean";
}

CBool::CBool() : CBool(String(), false) {}
CBool::CBool(const String& name, bool value) : CBooleanParamBase(name, value, "true", "false") {}
String CBool::getElementName() const
{
    return "bool";
}

CFloat::CFloat(const String& name, double value) : CFilterParam(name), m_value(value) {}
String CFloat::getElementName() const
{
    return "float";
}
void CFloat::read(const TiXmlElement* element)
{
    readName(element);
    readDoubleAttribute(element, "value", m_value);
}
void CFloat::write(TiXmlElement* element) const
{
    writeName(element);
    setDoubleAttribute(element, "value", m_value);
}

CInteger::CInteger(const String& name, std::int32_t value) : CFilterParam(name), m_value(value) {}
String CInteger::getElementName() const
{
    return "integer";
}
void CInteger::read(const TiXmlElement* element)
{
    readName(element);
    readIntAttribute(element, "value", m_value);
}
void CInteger::write(TiXmlElement* element) const
{
    writeName(element);
    setIntAttribute(element, "value", m_value);
}

CString::CString(const String& name, const String& value) : CFilterParam(name), m_value(value) {}
String CString::getElementName() const
{
    return "string";
}
void CString::read(const TiXmlElement* element)
{
    readName(element);
    m_value = readLatin1Attribute(element, "value");
}
void CString::write(TiXmlElement* element) const
{
    writeName(element);
    setCodePageAttribute(element, "value", m_value);
}

CUri::CUri(const String& name, const String& value) : CFilterParam(name), m_value(value) {}
String CUri::getElementName() const
{
    return "uri";
}
// Same layout as CString, but the value is UTF-8, so it can hold characters above U+00FF, which a
// Latin-1 value cannot.
void CUri::read(const TiXmlElement* element)
{
    readName(element);
    m_value = readUTF8Attribute(element, "value");
}
void CUri::write(TiXmlElement* element) const
{
    writeName(element);
    setUTF8Attribute(element, "value", m_value);
}

CPassThrough::CPassThrough(const String& name, const String& value) : CFilterParam(name), m_value(value) {}
String CPassThrough::getElementName() const
{
    return "passthrough";
}
// The value is the element's text, not an attribute. TinyXML's GetText() gives null when the first
// child is not a text node, as in an empty element, and fromLatin1Bytes() turns that into the
// empty String.
void CPassThrough::read(const TiXmlElement* element)
{
    readName(element);
    m_value = fromLatin1Bytes(element->GetText());
}
void CPassThrough::write(TiXmlElement* element) const
{
    writeName(element);
    const std::string text = codePageBytes(m_value);
    if (!text.empty()) {
        // LinkEndChild() makes the element the owner of the new node, so it must not be deleted
        // here.
        element->LinkEndChild(new TiXmlText(text.c_str()));
    }
}

// Gives a new object that the caller still has to fill with read(). A name outside this list
// throws instead of giving an empty P.
P<CFilterParam> createFilterParam(const String& elementName)
{
    if (sameText(elementName, "string")) {
        return orvo::createObject<CString>();
    }
    if (sameText(elementName, "passthrough")) {
        return orvo::createObject<CPassThrough>();
    }
    if (sameText(elementName, "boolean")) {
        return orvo::createObject<CBoolean>();
    }
    if (sameText(elementName, "bool")) {
        return orvo::createObject<CBool>();
    }
    if (sameText(elementName, "uri")) {
        return orvo::createObject<CUri>();
    }
    if (sameText(elementName, "float")) {
        return orvo::createObject<CFloat>();
    }
    if (sameText(elementName, "integer")) {
        return orvo::createObject<CInteger>();
    }
    throw orvo::CError("unknown filter param type");
}

// ---- CFilter ----

CFilter::CFilter(double duration, const String& src) : m_src(src)
{
    setDuration(duration);
}

String CFilter::getElementName() const
{
    return "filter";
}

// The list holds a reference of its own, so a caller may pass a pointer from a temporary P, as
// addStringParam() does. param must not be null, because write() calls through each entry
// unchecked.
void CFilter::addParam(CFilterParam* param)
{
    m_params.emplace_back(param);
}

void CFilter::addStringParam(const String& name, const String& value)
{
    addParam(newStringParam(name, value).get());
}

void CFilter::addFloatParam(const String& name, double value)
{
    addParam(newFloatParam(name, value).get());
}

// An index outside the list gives an empty P: with three parameters, 0 to 2 are valid, and -1 or 3
// gives none.
P<CFilterParam> CFilter::getParam(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_params.size() ? m_params[static_cast<size_t>(index)]
                                                                      : P<CFilterParam>();
}

// Parameters are appended to those already present, in document order, which is also the order
// getParam() counts in. An unknown child throws from createFilterParam(); by then the duration,
// the src and the parameters before it have been taken over.
void CFilter::read(const TiXmlElement* element)
{
    double duration = getDuration();
    readDoubleAttribute(element, "duration", duration);
    setDuration(duration);
    m_src = readUTF8Attribute(element, "src");
    for (const TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        P<CFilterParam> param = createFilterParam(elementName(child));
        param->read(child);
        m_params.push_back(std::move(param));
    }
}

void CFilter::write(TiXmlElement* element) const
{
    setDoubleAttribute(element, "duration", getDuration());
    setUTF8Attribute(element, "src", m_src);
    for (const P<CFilterParam>& param : m_params) {
        param->write(appendChild(element, param->getElementName()));
    }
}

// ---- fixed kinds ----

CSubtitleFilter::CSubtitleFilter() : CSubtitleFilter(0) {}

// A negative duration becomes 0, so -2.5 gives 0 while 2.5 stays. The list entry added here and
// m_pluginData are one object, which is how setPluginData() reaches the written text.
CSubtitleFilter::CSubtitleFilter(double duration)
    : CFilter(duration >= 0 ? duration : 0, "subtitlefilter/filter_subtitle.filter"),
      m_pluginData(newPassThroughParam("plugindata", String(orvo::null)))
{
    addParam(m_pluginData.get());
}

void CSubtitleFilter::setPluginData(const String& data)
{
    m_pluginData->setValue(data);
}

CAuthoringFilter::CAuthoringFilter() : CAuthoringFilter(0) {}

// The order of the addParam() calls fixes both the written order and the indices for getParam(): 0
// for skinpath, 1 for plugindata, 2 for noalpha. The duration goes to CFilter as given, without
// the subtitle filter's lower bound.
CAuthoringFilter::CAuthoringFilter(double duration)
    : CFilter(duration, "authoringfilter/filter_authoring.filter"),
      m_skinPath(newStringParam("skinpath", String(orvo::null))),
      m_pluginData(newPassThroughParam("plugindata", String(orvo::null))),
      m_noAlpha(newBooleanParam("noalpha", false))
{
    addParam(m_skinPath.get());
    addParam(m_pluginData.get());
    addParam(m_noAlpha.get());
}

void CAuthoringFilter::setPluginData(const String& data)
{
    m_pluginData->setValue(data);
}

// The parameter is a CBoolean, which starts with the digit spelling, so true is written as "1".
void CAuthoringFilter::setNoAlpha(bool noAlpha)
{
    m_noAlpha->setValue(noAlpha);
}

void CAuthoringFilter::setSkinPath(const String& path)
{
    m_skinPath->setValue(path);
}

CBlackFrameFilter::CBlackFrameFilter() : CBlackFrameFilter(0) {}
CBlackFrameFilter::CBlackFrameFilter(double duration)
    : CFilter(duration, "blackframefilter/filter_blackframe.filter")
{
}

CMergeFilter::CMergeFilter() : CMergeFilter(0) {}
CMergeFilter::CMergeFilter(double duration) : CFilter(duration, "mergefilter/filter_merge.filter") {}

// ---- creators ----

P<CFilter> newFilter(double duration, const String& src)
{
    return orvo::createObject<CFilter>(duration, src);
}

P<CSubtitleFilter> newSubtitleFilter(double duration)
{
    return orvo::createObject<CSubtitleFilter>(duration);
}

P<CAuthoringFilter> newAuthoringFilter(double duration)
{
    return orvo::createObject<CAuthoringFilter>(duration);
}

P<CBlackFrameFilter> newBlackFrameFilter(double duration)
{
    return orvo::createObject<CBlackFrameFilter>(duration);
}

P<CMergeFilter> newMergeFilter(double duration)
{
    return orvo::createObject<CMergeFilter>(duration);
}

// Writes "1" or "0" until a read() brings in the word spelling; newBoolParam() starts with "true"
// and "false".
P<CBoolean> newBooleanParam(const String& name, bool value)
{
    return orvo::createObject<CBoolean>(name, value);
}

P<CBool> newBoolParam(const String& name, bool value)
{
    return orvo::createObject<CBool>(name, value);
}

P<CFloat> newFloatParam(const String& name, double value)
{
    return orvo::createObject<CFloat>(name, value);
}

P<CInteger> newIntegerParam(const String& name, std::int32_t value)
{
    return orvo::createObject<CInteger>(name, value);
}

P<CString> newStringParam(const String& name, const String& value)
{
    return orvo::createObject<CString>(name, value);
}

P<CFloat> CFloat::create(const String& name, double value)
{
    return newFloatParam(name, value);
}

P<CString> CString::create(const String& name, const String& value)
{
    return newStringParam(name, value);
}

P<CUri> newUriParam(const String& name, const String& value)
{
    return orvo::createObject<CUri>(name, value);
}

P<CPassThrough> newPassThroughParam(const String& name, const String& value)
{
    return orvo::createObject<CPassThrough>(name, value);
}

} // namespace vantel::infilexml
