#pragma once

// Filters of the infile model: a track item naming an effect description
// file, with typed parameters that each have an element of their own.
// Parameter names, "string" values, boolean texts and passthrough texts are
// written in the code page and read back as Latin-1; "uri" and the filter's
// "src" are UTF-8.

#include "vantel/infilexml/InfileXml.h"

namespace vantel::infilexml {

class CFilterParam : public orvo::CObject, public IInfileXmlNode {
public:
    virtual orvo::String getElementName() const = 0;

    orvo::String getName() const { return m_name; }
    void setName(const orvo::String& name) { m_name = name; }

protected:
    CFilterParam() = default;
    explicit CFilterParam(const orvo::String& name) : m_name(name) {}
    // Writes and reads "name".
    void writeName(TiXmlElement* element) const;
    void readName(const TiXmlElement* element);

private:
    orvo::String m_name;
};

// Shared by "boolean" and "bool": the value is written as one of two texts.
class CBooleanParamBase : public CFilterParam {
public:
    // True for "true" and "1"; "true" and "false" switch the texts to
    // "true"/"false"; other texts (or none) keep them.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    bool getValue() const { return m_value; }
    void setValue(bool value) { m_value = value; }
    orvo::String getTrueText() const { return m_trueText; }
    orvo::String getFalseText() const { return m_falseText; }

protected:
    CBooleanParamBase(const orvo::String& name, bool value, const char* trueText, const char* falseText);

private:
    bool m_value;
    orvo::String m_trueText;
    orvo::String m_falseText;
};

// "boolean": texts "1" and "0" until a "true"/"false" text is read.
class CBoolean : public CBooleanParamBase {
public:
    CBoolean();
    CBoolean(const orvo::String& name, bool value);
    orvo::String getElementName() const override;
};

// "bool": texts "true" and "false".
class CBool : public CBooleanParamBase {
public:
    CBool();
    CBool(const orvo::String& name, bool value);
    orvo::String getElementName() const override;
};

class CFloat : public CFilterParam {
public:
    CFloat() = default;
    CFloat(const orvo::String& name, double value);
    static orvo::P<CFloat> create(const orvo::String& name, double value);
    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    double getValue() const { return m_value; }
    void setValue(double value) { m_value = value; }

private:
    double m_value = 0;
};

class CInteger : public CFilterParam {
public:
    CInteger() = default;
    CInteger(const orvo::String& name, std::int32_t value);
    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    std::int32_t getValue() const { return m_value; }
    void setValue(std::int32_t value) { m_value = value; }

private:
    std::int32_t m_value = 0;
};

// A text in the code page; characters above U+00FF are written as '?'.
class CString : public CFilterParam {
public:
    CString() = default;
    CString(const orvo::String& name, const orvo::String& value);
    static orvo::P<CString> create(const orvo::String& name, const orvo::String& value);
    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::String getValue() const { return m_value; }
    void setValue(const orvo::String& value) { m_value = value; }

private:
    orvo::String m_value;
};

// The text of a URI, in UTF-8.
class CUri : public CFilterParam {
public:
    CUri() = default;
    CUri(const orvo::String& name, const orvo::String& value);
    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::String getValue() const { return m_value; }
    void setValue(const orvo::String& value) { m_value = value; }

private:
    orvo::String m_value;
};

// A text carried as the element's content (escaped by the printer). An
// empty text writes no content.
class CPassThrough : public CFilterParam {
public:
    CPassThrough() = default;
    CPassThrough(const orvo::String& name, const orvo::String& value);
    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::String getValue() const { return m_value; }
    void setValue(const orvo::String& value) { m_value = value; }

private:
    orvo::String m_value;
};

class CFilter : public CTrackItem {
public:
    CFilter() = default;
    CFilter(double duration, const orvo::String& src);

    orvo::String getElementName() const override;
    // Appends the parameters read; unknown parameter elements throw
    // orvo::CError "unknown filter param type".
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::String getSrc() const { return m_src; }
    void setSrc(const orvo::String& src) { m_src = src; }
    void addParam(CFilterParam* param);
    void addStringParam(const orvo::String& name, const orvo::String& value);
    void addFloatParam(const orvo::String& name, double value);
    int getParamCount() const { return static_cast<int>(m_params.size()); }
    // None outside 0 .. count - 1.
    orvo::P<CFilterParam> getParam(int index) const;

private:
    orvo::String m_src;
    std::vector<orvo::P<CFilterParam>> m_params;
};

// Titles and subtitles: passthrough "plugindata".
class CSubtitleFilter : public CFilter {
public:
    CSubtitleFilter();
    // Durations below 0 (and NaN) give 0.
    explicit CSubtitleFilter(double duration);
    void setPluginData(const orvo::String& data);

private:
    orvo::P<CPassThrough> m_pluginData;
};

// Disc-menu pages: string "skinpath", passthrough "plugindata", boolean
// "noalpha".
class CAuthoringFilter : public CFilter {
public:
    CAuthoringFilter();
    explicit CAuthoringFilter(double duration);
    void setPluginData(const orvo::String& data);
    void setNoAlpha(bool noAlpha);
    void setSkinPath(const orvo::String& path);

private:
    orvo::P<CString> m_skinPath;
    orvo::P<CPassThrough> m_pluginData;
    orvo::P<CBoolean> m_noAlpha;
};

class CBlackFrameFilter : public CFilter {
public:
    CBlackFrameFilter();
    explicit CBlackFrameFilter(double duration);
};

class CMergeFilter : public CFilter {
public:
    CMergeFilter();
    explicit CMergeFilter(double duration);
};

// A new default parameter for the element name; any other name throws
// orvo::CError "unknown filter param type".
orvo::P<CFilterParam> createFilterParam(const orvo::String& elementName);

orvo::P<CFilter> newFilter(double duration, const orvo::String& src);
orvo::P<CSubtitleFilter> newSubtitleFilter(double duration);
orvo::P<CAuthoringFilter> newAuthoringFilter(double duration);
orvo::P<CBlackFrameFilter> newBlackFrameFilter(double duration);
orvo::P<CMergeFilter> newMergeFilter(double duration);
orvo::P<CBoolean> newBooleanParam(const orvo::String& name, bool value);
orvo::P<CBool> newBoolParam(const orvo::String& name, bool value);
orvo::P<CFloat> newFloatParam(const orvo::String& name, double value);
orvo::P<CInteger> newIntegerParam(const orvo::String& name, std::int32_t value);
// The value null unless given.
orvo::P<CString> newStringParam(const orvo::String& name,
                                const orvo::String& value = orvo::String(orvo::null));
orvo::P<CUri> newUriParam(const orvo::String& name, const orvo::String& value);
orvo::P<CPassThrough> newPassThroughParam(const orvo::String& name, const orvo::String& value);

} // namespace vantel::infilexml
