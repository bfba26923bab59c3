#pragma once

// The value vocabulary of every graphics XML format: the only code that turns
// values into attribute text and back. Integers are "%d", booleans "true" /
// "false", doubles in the shortest form that reads back exactly, with "."
// (readers also take ","; older files hold "%g"); compound values are
// child elements with fixed attribute names, found without regard to case.
// Missing parts are never errors. Fonts, pens and brushes keep the stored
// numeric codes of the older toolkit (font weight 90/91/92, style 90/93/94,
// pen and brush styles 100..116).

#include "graphics/Geometry.h"

#include <wx/string.h>

#include <cstdint>

class wxXmlNode;
class wxBrush;
class wxColour;
class wxFileName;
class wxFont;
class wxPen;
class wxPoint;

namespace graphics {

// The first direct child whose element name equals the name ignoring case.
wxXmlNode* findXmlChild(const wxXmlNode* node, const wxString& name);
// A new element child appended last.
wxXmlNode* newXmlChild(wxXmlNode* node, const wxString& name);
// A new, empty CDATA child appended last; the caller sets its content.
wxXmlNode* newXmlCdataChild(wxXmlNode* node, const wxString& name);
// Replaces an existing attribute of that name.
void setXmlAttribute(wxXmlNode* node, const wxString& name, const wxString& text);
bool getXmlAttribute(const wxXmlNode* node, const wxString& name, wxString& text);

void writeXmlInt(wxXmlNode* node, const wxString& name, std::int32_t value);
void writeXmlInt64(wxXmlNode* node, const wxString& name, std::int64_t value);
void writeXmlBool(wxXmlNode* node, const wxString& name, bool value);
void writeXmlDouble(wxXmlNode* node, const wxString& name, double value);

// False and untouched when missing; otherwise the leading decimal number (0
// when none) and true only when the whole non-empty text is one.
bool readXmlInt(const wxXmlNode* node, const wxString& name, std::int32_t& value);
// False and untouched when missing; a text that is no integer throws
// orvo::CParseError.
bool readXmlInt64(const wxXmlNode* node, const wxString& name, std::int64_t& value);
// False and untouched when missing; otherwise value = (text is "true" in any
// case), and that value is the result.
bool readXmlBool(const wxXmlNode* node, const wxString& name, bool& value);
// False and untouched when missing or empty; otherwise parseDouble(-1, -1).
bool readXmlDouble(const wxXmlNode* node, const wxString& name, double& value);
// "." or "," as decimal point; a leading blank, a thousands separator or
// trailing characters fail with value 0. Bounds above -1 clamp the result.
bool parseDouble(const wxString& text, double& value, double minimum, double maximum);
// The shortest digits that parse back to the same value, with "." as
// separator whatever the locale: plain from 1e-4 to below 1e15 ("1742651",
// "0.1", "0.0001"), else in exponent form ("1e-07", "1e+20"); "inf", "-inf"
// and "nan" for values that are no numbers (they read as none).
wxString formatXmlDouble(double value);

// The C library's current decimal point.
wxString getDecimalSeparator();

void writeXmlColour(wxXmlNode* parent, const wxString& name, const wxColour& colour);
void writeXmlBrush(wxXmlNode* parent, const wxString& name, const wxBrush& brush);
void writeXmlPen(wxXmlNode* parent, const wxString& name, const wxPen& pen);
void writeXmlFont(wxXmlNode* parent, const wxString& name, const wxFont& font);
void writeXmlFileName(wxXmlNode* parent, const wxString& name, const wxFileName& fileName);
void writeXmlPoint(wxXmlNode* parent, const wxString& name, const wxPoint& point);
void writeXmlPointChild(wxXmlNode* parent, const wxString& name, const CDoublePoint& point);
void writeXmlSize(wxXmlNode* parent, const wxString& name, const CDoubleSize& size);
void writeXmlRect(wxXmlNode* parent, const wxString& name, const CDoubleRect& rect);
void writeXmlMargins(wxXmlNode* parent, const wxString& name, const CScaleMargins& margins);
void writeXmlGradient(wxXmlNode* parent, const wxString& name, const CGradient& gradient);

// False (value untouched) when no child of that name exists.
bool readXmlColour(const wxXmlNode* parent, const wxString& name, wxColour& colour);
bool readXmlBrush(const wxXmlNode* parent, const wxString& name, wxBrush& brush);
bool readXmlPen(const wxXmlNode* parent, const wxString& name, wxPen& pen);
bool readXmlFont(const wxXmlNode* parent, const wxString& name, wxFont& font);
bool readXmlFileName(const wxXmlNode* parent, const wxString& name, wxFileName& fileName);
bool readXmlPoint(const wxXmlNode* parent, const wxString& name, wxPoint& point);
bool readXmlPointChild(const wxXmlNode* parent, const wxString& name, CDoublePoint& point);
bool readXmlSize(const wxXmlNode* parent, const wxString& name, CDoubleSize& size);
bool readXmlRect(const wxXmlNode* parent, const wxString& name, CDoubleRect& rect);
bool readXmlMargins(const wxXmlNode* parent, const wxString& name, CScaleMargins& margins);
bool readXmlGradient(const wxXmlNode* parent, const wxString& name, CGradient& gradient);

// True when the text can stand as an XML element name (XML 1.0 Name, no
// namespace checks). Tag and extra-data names become element names.
bool isXmlName(const wxString& text);
// Throws wxutil::CWXError naming the use when the text is no XML name.
void checkXmlName(const wxString& text, const char* use);

// The stored font codes and wx's numeric weights.
int fontWeightToStored(int weight);
int fontWeightFromStored(int stored);

} // namespace graphics
