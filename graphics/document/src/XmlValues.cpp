/*
 * Converts values to and from XML nodes, with numbers, flags and text in attributes and compound
 * values in a named child element. The compound writers build on the scalar ones and add a child;
 * the matching readers look that child up, and when it is missing return false and leave the
 * caller's value alone. Once the child is found they return true, even if some of its attributes
 * are absent or unreadable. Numbers are written without regard to the locale.
 */
#include "graphics/XmlValues.h"

#include "graphics/WXError.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "wxutil/WxString.h"

#include <wx/brush.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace graphics {

// Returns the first direct child element of that name, ignoring case. A null node gives null, so
// the compound readers can be handed a missing parent.
wxXmlNode* findXmlChild(const wxXmlNode* node, const wxString& name)
{
    if (!node) {
        return nullptr;
    }
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName().IsSameAs(name, false)) {
            return child;
        }
    }
    return nullptr;
}

// The parent owns the child from AddChild on; the returned pointer serves to fill it. The parent
// must not be null.
wxXmlNode* newXmlChild(wxXmlNode* node, const wxString& name)
{
    auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    node->AddChild(child);
    return child;
}

// findXmlChild does not return this node, as it looks at elements alone.
wxXmlNode* newXmlCdataChild(wxXmlNode* node, const wxString& name)
{
    auto* child = new wxXmlNode(wxXML_CDATA_SECTION_NODE, name);
    node->AddChild(child);
    return child;
}

void setXmlAttribute(wxXmlNode* node, const wxString& name, const wxString& text)
{
    // AddAttribute appends without looking for the name, so the old value has to go first or the
    // node would hold it twice.
    node->DeleteAttribute(name);
    node->AddAttribute(name, text);
}

// Unlike findXmlChild, this compares names with case. When the attribute is missing, the text
// stays as it was.
bool getXmlAttribute(const wxXmlNode* node, const wxString& name, wxString& text)
{
    return node && node->GetAttribute(name, &text);
}

void writeXmlInt(wxXmlNode* node, const wxString& name, std::int32_t value)
{
    // The longest value, "-2147483648", takes 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", int(value));
    setXmlAttribute(node, name, wxString::FromAscii(buffer));
}

void writeXmlInt64(wxXmlNode* node, const wxString& name, std::int64_t value)
{
    // The longest value, "-9223372036854775808", takes 20 characters and the terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    setXmlAttribute(node, name, wxString::FromAscii(buffer));
}

void writeXmlBool(wxXmlNode* node, const wxString& name, bool value)
{
    setXmlAttribute(node, name, value ? "true" : "false");
}

wxString getDecimalSeparator()
{
    const lconv* conv = std::localeconv();
    const char* point = conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
    return wxString::FromUTF8(point);
}

namespace {

// Turns the locale's decimal mark and a comma into a point, so "1,5" reads as 1.5 whatever the
// locale is.
wxString toPointForm(wxString text)
{
    wxString separator = getDecimalSeparator();
    if (separator != ".") {
        text.Replace(separator, ".");
    }
    text.Replace(",", ".");
    return text;
}

} // namespace

wxString formatXmlDouble(double value)
{
    // The shortest digits that read back as the same double, with "." and
    // never the locale's mark (std::to_chars ignores the locale); plain
    // notation for the magnitudes of coordinates and times.
    char buffer[64];
    const double magnitude = std::fabs(value);
    // 1234567.5 stays in plain notation, while 1e20 or 1e-5 may be written with an exponent. Zero
    // is tested apart because it lies below the lower limit.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    const std::to_chars_result result =
        plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the length has to be passed.
    return wxString::FromAscii(buffer, std::size_t(result.ptr - buffer));
}

void writeXmlDouble(wxXmlNode* node, const wxString& name, double value)
{
    setXmlAttribute(node, name, formatXmlDouble(value));
}

// Returns true when the whole text is a number in range. The value is set even on false if the
// attribute exists: "12abc" gives 12, "abc" gives 0 and "99999999999" gives INT32_MAX. Callers
// that ignore the result therefore lose their preset for unreadable text, but not for a missing
// attribute.
bool readXmlInt(const wxXmlNode* node, const wxString& name, std::int32_t& value)
{
    wxString text;
    if (!getXmlAttribute(node, name, text)) {
        return false;
    }
    wxScopedCharBuffer utf8 = text.utf8_str();
    const char* start = utf8.data();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise count
    // against this number.
    errno = 0;
    long parsed = std::strtol(start, &end, 10);
    // Where long has 32 bits an overflow shows in errno, where it has 64 bits in the comparisons;
    // both are needed.
    bool whole = !text.empty() && end && *end == '\0' && end != start && errno == 0 && parsed >= INT32_MIN &&
                 parsed <= INT32_MAX;
    if (parsed > INT32_MAX) {
        parsed = INT32_MAX;
    } else if (parsed < INT32_MIN) {
        parsed = INT32_MIN;
    }
    value = std::int32_t(parsed);
    return whole;
}

// True says that the attribute exists, not that its text is a number.
bool readXmlInt64(const wxXmlNode* node, const wxString& name, std::int64_t& value)
{
    wxString text;
    if (!getXmlAttribute(node, name, text)) {
        return false;
    }
    value = orvo::parseInt64(wxutil::fromWxString(text), 10);
    return true;
}

// Returns the value read and not whether the attribute was found. A missing attribute also gives
// false, but leaves the value alone, so a preset of true survives. Text other than "true", in
// whatever case, counts as false.
bool readXmlBool(const wxXmlNode* node, const wxString& name, bool& value)
{
    wxString text;
    if (!getXmlAttribute(node, name, text)) {
        return false;
    }
    value = text.IsSameAs("true", false);
    return value;
}

// A limit of -1 or less means no limit. With 0 and 100, "-5" gives 0 and "250" gives 100, both
// with true. Text that does not parse sets the value to 0 and returns false.
bool parseDouble(const wxString& text, double& value, double minimum, double maximum)
{
    double parsed = 0;
    try {
        parsed = orvo::parseDouble(wxutil::fromWxString(toPointForm(text)));
    } catch (const orvo::CException&) {
        value = 0;
        return false;
    }
    if (minimum > -1 && parsed < minimum) {
        parsed = minimum;
    }
    if (maximum > -1 && parsed > maximum) {
        parsed = maximum;
    }
    value = parsed;
    return true;
}

bool readXmlDouble(const wxXmlNode* node, const wxString& name, double& value)
{
    wxString text;
    // An empty attribute counts as missing and leaves the value alone, while unreadable text sets
    // it to 0 in parseDouble.
    if (!getXmlAttribute(node, name, text) || text.empty()) {
        return false;
    }
    return parseDouble(text, value, -1, -1);
}

namespace {

bool isNameStart(wxUniChar::value_type c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-" and "." may follow but not begin a name, so "a1" is a name and "1a" is not.
bool isNameChar(wxUniChar::value_type c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool isXmlName(const wxString& text)
{
    if (text.empty()) {
        return false;
    }
    bool first = true;
    for (wxUniChar ch : text) {
        wxUniChar::value_type c = ch.GetValue();
        if (first ? !isNameStart(c) : !isNameChar(c)) {
            return false;
        }
        first = false;
    }
    return true;
}

// The use goes into the message: with "extra data" it begins "Invalid extra data name".
void checkXmlName(const wxString& text, const char* use)
{
    if (!isXmlName(text)) {
        throw wxutil::CWXError(
            wxString::Format("Invalid %s name \"%s\": it must be an XML name (a letter or \"_\" "
                             "first, then letters, digits, \"-\", \"_\" or \".\")",
                             use, text));
    }
}

// ---- compound values ----

void writeXmlColour(wxXmlNode* parent, const wxString& name, const wxColour& colour)
{
    wxXmlNode* child = newXmlChild(parent, name);
    // An invalid colour is written as four zeros, which readXmlColour turns into a valid, fully
    // transparent black. The difference is not kept.
    bool ok = colour.IsOk();
    writeXmlInt(child, "red", ok ? colour.Red() : 0);
    writeXmlInt(child, "green", ok ? colour.Green() : 0);
    writeXmlInt(child, "blue", ok ? colour.Blue() : 0);
    writeXmlInt(child, "alpha", ok ? colour.Alpha() : 0);
}

bool readXmlColour(const wxXmlNode* parent, const wxString& name, wxColour& colour)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    // A component that is missing reads as 0, alpha included, so a child without "alpha" gives a
    // transparent colour.
    std::int32_t r = 0, g = 0, b = 0, a = 0;
    readXmlInt(child, "red", r);
    readXmlInt(child, "green", g);
    readXmlInt(child, "blue", b);
    readXmlInt(child, "alpha", a);
    // The casts keep the low eight bits, so 300 becomes 44.
    colour.Set(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
               static_cast<unsigned char>(a));
    return true;
}

namespace {

// Guards the cast to wxBrushStyle: a stored number that fails here is replaced by solid in
// readXmlBrush.
bool isBrushStyle(int style)
{
    return style == wxBRUSHSTYLE_SOLID || style == wxBRUSHSTYLE_TRANSPARENT ||
           (style >= wxBRUSHSTYLE_STIPPLE_MASK_OPAQUE && style <= wxBRUSHSTYLE_STIPPLE && style != 109) ||
           (style >= wxBRUSHSTYLE_FIRST_HATCH && style <= wxBRUSHSTYLE_LAST_HATCH);
}

bool isPenStyle(int style)
{
    // A pen can also have the stipple and hatch styles, so the brush styles are accepted too.
    return (style >= wxPENSTYLE_SOLID && style <= wxPENSTYLE_TRANSPARENT) || isBrushStyle(style);
}

} // namespace

void writeXmlBrush(wxXmlNode* parent, const wxString& name, const wxBrush& brush)
{
    wxXmlNode* child = newXmlChild(parent, name);
    // An invalid brush must not be asked for its colour or style, so it is stored as transparent
    // with an invalid colour.
    writeXmlColour(child, "color", brush.IsOk() ? brush.GetColour() : wxColour());
    writeXmlInt(child, "style", brush.IsOk() ? int(brush.GetStyle()) : int(wxBRUSHSTYLE_TRANSPARENT));
}

bool readXmlBrush(const wxXmlNode* parent, const wxString& name, wxBrush& brush)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    wxColour colour;
    readXmlColour(child, "color", colour);
    // A missing or unknown style reads as solid.
    std::int32_t style = wxBRUSHSTYLE_SOLID;
    readXmlInt(child, "style", style);
    if (!isBrushStyle(style)) {
        style = wxBRUSHSTYLE_SOLID;
    }
    // The colour is still invalid when the "color" child is missing; black is used then.
    brush = wxBrush(colour.IsOk() ? colour : *wxBLACK, wxBrushStyle(style));
    return true;
}

void writeXmlPen(wxXmlNode* parent, const wxString& name, const wxPen& pen)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlColour(child, "color", pen.IsOk() ? pen.GetColour() : wxColour());
    writeXmlInt(child, "style", pen.IsOk() ? int(pen.GetStyle()) : int(wxPENSTYLE_TRANSPARENT));
    // An invalid pen is stored as transparent with width 0.
    writeXmlInt(child, "width", pen.IsOk() ? pen.GetWidth() : 0);
}

bool readXmlPen(const wxXmlNode* parent, const wxString& name, wxPen& pen)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    wxColour colour;
    readXmlColour(child, "color", colour);
    // Missing or unknown style reads as solid, a missing width as 1; widths
    // are kept within what a drawing context can take.
    std::int32_t style = wxPENSTYLE_SOLID;
    std::int32_t width = 1;
    readXmlInt(child, "style", style);
    // Unreadable text sets the width to 0; the preset of 1 holds for a missing attribute.
    readXmlInt(child, "width", width);
    if (!isPenStyle(style)) {
        style = wxPENSTYLE_SOLID;
    }
    width = width < 0 ? 0 : (width > 10000 ? 10000 : width);
    pen = wxPen(colour.IsOk() ? colour : *wxBLACK, width, wxPenStyle(style));
    return true;
}

// Reduces a numeric weight to three stored values: 300 gives 91, 400 and 500 give 90, 600 and
// above give 92. Since 92 reads back as bold, a semibold font returns as 700.
int fontWeightToStored(int weight)
{
    if (weight < wxFONTWEIGHT_NORMAL) {
        return 91;
    }
    if (weight < wxFONTWEIGHT_SEMIBOLD) {
        return 90;
    }
    return 92;
}

// Accepts the three stored values as well as numeric weights such as 400. Others, among them the 0
// that readXmlFont presets, become normal.
int fontWeightFromStored(int stored)
{
    int weight = wxFont::ConvertFromLegacyWeightIfNecessary(stored);
    if (weight < wxFONTWEIGHT_THIN || weight > wxFONTWEIGHT_MAX) {
        return wxFONTWEIGHT_NORMAL;
    }
    return weight;
}

void writeXmlFont(wxXmlNode* parent, const wxString& name, const wxFont& font)
{
    wxXmlNode* child = newXmlChild(parent, name);
    bool ok = font.IsOk();
    // An invalid font is stored with an empty name and size 0; readXmlFont skips that size and
    // keeps the one the font has.
    setXmlAttribute(child, "name", ok ? font.GetFaceName() : wxString());
    writeXmlInt(child, "pointsize", ok ? font.GetPointSize() : 0);
    writeXmlInt(child, "style", ok ? int(font.GetStyle()) : int(wxFONTSTYLE_NORMAL));
    writeXmlInt(child, "weight", fontWeightToStored(ok ? font.GetNumericWeight() : int(wxFONTWEIGHT_NORMAL)));
    writeXmlBool(child, "underlined", ok && font.GetUnderlined());
}

bool readXmlFont(const wxXmlNode* parent, const wxString& name, wxFont& font)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    wxString face;
    // These zeros mark missing attributes: size 0 and style 0 fail the checks below and keep the
    // font's own. Weight and underline have no such check, so when missing they become normal and
    // off.
    std::int32_t size = 0, style = 0, weight = 0;
    bool underlined = false;
    getXmlAttribute(child, "name", face);
    readXmlInt(child, "pointsize", size);
    readXmlInt(child, "style", style);
    readXmlInt(child, "weight", weight);
    readXmlBool(child, "underlined", underlined);
    if (!font.IsOk()) {
        font = wxFont(wxFontInfo(10)); // not the stock font: that needs a display
    }
    // Values the toolkit refuses (a size of 0 or less, an unknown style) keep
    // the font's own.
    font.SetFaceName(face);
    // The upper limit keeps a huge stored size from reaching the toolkit; beyond it the font's
    // size stays.
    if (size > 0 && size <= 4096) {
        font.SetPointSize(size);
    }
    if (style == wxFONTSTYLE_NORMAL || style == wxFONTSTYLE_ITALIC || style == wxFONTSTYLE_SLANT) {
        font.SetStyle(wxFontStyle(style));
    }
    font.SetNumericWeight(fontWeightFromStored(weight));
    font.SetUnderlined(underlined);
    return true;
}

void writeXmlFileName(wxXmlNode* parent, const wxString& name, const wxFileName& fileName)
{
    wxXmlNode* child = newXmlChild(parent, name);
    // GetPath leaves out the volume unless asked, so a drive letter would be lost without the
    // flag.
    setXmlAttribute(child, "path", fileName.GetPath(wxPATH_GET_VOLUME));
    setXmlAttribute(child, "name", fileName.GetFullName());
}

bool readXmlFileName(const wxXmlNode* parent, const wxString& name, wxFileName& fileName)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    wxString path, file;
    getXmlAttribute(child, "path", path);
    getXmlAttribute(child, "name", file);
    // Two empty parts stand for an empty file name, so the caller's former name is cleared and not
    // kept.
    if (path.empty() && file.empty()) {
        fileName.Clear();
    } else {
        fileName.Assign(path, file);
    }
    return true;
}

void writeXmlPoint(wxXmlNode* parent, const wxString& name, const wxPoint& point)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlInt(child, "x", point.x);
    writeXmlInt(child, "y", point.y);
}

bool readXmlPoint(const wxXmlNode* parent, const wxString& name, wxPoint& point)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    // Starting from the present coordinates keeps the one whose attribute is missing.
    std::int32_t x = point.x, y = point.y;
    readXmlInt(child, "x", x);
    readXmlInt(child, "y", y);
    point = wxPoint(x, y);
    return true;
}

// Uses the same layout as writeXmlPoint, so readXmlPointChild reads whole-number points too. In
// the other direction readXmlPoint cuts the fraction off: "10.5" gives 10.
void writeXmlPointChild(wxXmlNode* parent, const wxString& name, const CDoublePoint& point)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlDouble(child, "x", point.x);
    writeXmlDouble(child, "y", point.y);
}

bool readXmlPointChild(const wxXmlNode* parent, const wxString& name, CDoublePoint& point)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    // The results are ignored: a missing coordinate keeps its present value, and an unreadable one
    // becomes 0.
    readXmlDouble(child, "x", point.x);
    readXmlDouble(child, "y", point.y);
    return true;
}

void writeXmlSize(wxXmlNode* parent, const wxString& name, const CDoubleSize& size)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlDouble(child, "width", size.width);
    writeXmlDouble(child, "height", size.height);
}

bool readXmlSize(const wxXmlNode* parent, const wxString& name, CDoubleSize& size)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    // Width and height are independent, so a child with just one of them changes that one alone.
    readXmlDouble(child, "width", size.width);
    readXmlDouble(child, "height", size.height);
    return true;
}

void writeXmlRect(wxXmlNode* parent, const wxString& name, const CDoubleRect& rect)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlDouble(child, "x", rect.x);
    writeXmlDouble(child, "y", rect.y);
    writeXmlDouble(child, "width", rect.width);
    writeXmlDouble(child, "height", rect.height);
}

bool readXmlRect(const wxXmlNode* parent, const wxString& name, CDoubleRect& rect)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    // Negative widths and heights pass unchanged, since readXmlDouble sets no limits.
    readXmlDouble(child, "x", rect.x);
    readXmlDouble(child, "y", rect.y);
    readXmlDouble(child, "width", rect.width);
    readXmlDouble(child, "height", rect.height);
    return true;
}

void writeXmlMargins(wxXmlNode* parent, const wxString& name, const CScaleMargins& m)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlDouble(child, "left", m.left);
    writeXmlDouble(child, "top", m.top);
    writeXmlDouble(child, "right", m.right);
    writeXmlDouble(child, "bottom", m.bottom);
    writeXmlDouble(child, "left-factor", m.leftFactor);
    writeXmlDouble(child, "top-factor", m.topFactor);
    writeXmlDouble(child, "right-factor", m.rightFactor);
    writeXmlDouble(child, "bottom-factor", m.bottomFactor);
}

bool readXmlMargins(const wxXmlNode* parent, const wxString& name, CScaleMargins& m)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    // The attribute names must match those in writeXmlMargins exactly, case included. A missing
    // one keeps what m held before, so callers set their defaults first.
    readXmlDouble(child, "left", m.left);
    readXmlDouble(child, "top", m.top);
    readXmlDouble(child, "right", m.right);
    readXmlDouble(child, "bottom", m.bottom);
    readXmlDouble(child, "left-factor", m.leftFactor);
    readXmlDouble(child, "top-factor", m.topFactor);
    readXmlDouble(child, "right-factor", m.rightFactor);
    readXmlDouble(child, "bottom-factor", m.bottomFactor);
    return true;
}

void writeXmlGradient(wxXmlNode* parent, const wxString& name, const CGradient& gradient)
{
    wxXmlNode* child = newXmlChild(parent, name);
    writeXmlColour(child, "start", gradient.start);
    writeXmlColour(child, "end", gradient.end);
    // The flag is stored beside the colours because it cannot be told from them: an invalid colour
    // reads back as a valid one.
    writeXmlBool(child, "ok", gradient.ok);
}

bool readXmlGradient(const wxXmlNode* parent, const wxString& name, CGradient& gradient)
{
    wxXmlNode* child = findXmlChild(parent, name);
    if (!child) {
        return false;
    }
    readXmlColour(child, "start", gradient.start);
    readXmlColour(child, "end", gradient.end);
    // The result is the flag itself and no sign of success, so it is not used here; a missing "ok"
    // keeps the present flag.
    readXmlBool(child, "ok", gradient.ok);
    return true;
}

} // namespace graphics
