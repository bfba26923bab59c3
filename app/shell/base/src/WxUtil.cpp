/*
 * Collects stateless helpers around wx: number and list parsing, XML attributes, path clean-up,
 * Base64 and text pictures. The one value kept between calls is the locale's decimal mark. The
 * text pictures share one path: measure splits and sizes the text, drawLines paints it on a colour
 * bitmap and on a mask, and combine turns the mask into the alpha channel. Functions that return a
 * char array hand it to the caller, who releases it with delete[].
 */
#include "wxutil/WxUtil.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace wxutil {

namespace {

wxString readUserDecimalSeparator()
{
    // The user's choice, not the process's "C": ask a locale object made from
    // the environment, so setlocale of the process is never touched.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    // newlocale fails when the environment names a locale that is not installed.
    if (!user)
        return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // The mark is copied into the wxString before freelocale, because radix points into data of
    // the locale object.
    wxString result = (radix && *radix) ? wxString::FromUTF8(radix) : wxString(".");
    freelocale(user);
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so the result is tested
    // once more.
    return result.empty() ? wxString(".") : result;
}

} // namespace

wxString getLocaleDecimalSeparator()
{
    // Initialised on the first call; later changes to the environment are not seen.
    static const wxString separator = readUserDecimalSeparator();
    return separator;
}

} // namespace wxutil

// ---- the rest of the helpers

#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "orvo/Pathes.h"
#include "wxutil/WxString.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/stockitem.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <new>
#include <string>

namespace wxutil {

// The whole text must be a decimal number: "12px" gives defaultValue, not 12.
std::int32_t toLong(const wxString& text, std::int32_t defaultValue)
{
    long value = 0;
    return text.ToLong(&value, 10) ? static_cast<std::int32_t>(value) : defaultValue;
}

// Empty text is answered before parsing, and whatever parseDouble throws ends here, so malformed
// text gives defaultValue instead of an exception.
double toDouble(const wxString& text, double defaultValue)
{
    if (text.empty())
        return defaultValue;
    try {
        return orvo::parseDouble(fromWxString(text));
    } catch (...) {
        return defaultValue;
    }
}

wxString fromDouble(double value)
{
    // "%f" writes six decimals, so 0.5 becomes "0.500000". The mark it uses follows the process's
    // locale, which is why it is replaced below.
    wxString text = wxString::Format("%f", value);
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && std::strcmp(point, ".") != 0)
        text.Replace(wxString::FromUTF8(point), ".");
    text.Replace(",", ".");
    return text;
}

// The hours appear from 3600 seconds on: 125 gives "02:05" and 3725 gives "01:02:05". The minutes
// are taken modulo 60 because the hours are put in front separately.
wxString formatMinutesSeconds(std::int32_t seconds)
{
    wxString text = wxString::Format("%02d%s%02d", (seconds / 60) % 60, ":", seconds % 60);
    if (seconds >= 3600)
        text = wxString::Format("%02d%s", seconds / 3600, ":") + text;
    return text;
}

void tokenize(const wxString& text, wxArrayString& tokens, const wxString& delimiters)
{
    tokens.Clear();
    // In its default mode the tokenizer treats a run of whitespace delimiters as one, but returns
    // empty tokens between other delimiters: "a;;b" split at ";" gives "a", "" and "b".
    wxStringTokenizer tokenizer(text, delimiters);
    while (tokenizer.HasMoreTokens())
        tokens.Add(tokenizer.GetNextToken());
}

// The list is a row of null-terminated strings closed by an empty one. For "ab", "cde" and the
// closing null the pointer moves on by 3, then by 4, and then stands on the null that ends the
// loop. An empty entry therefore cannot occur inside the list.
void splitStringList(const char16_t* list, wxArrayString& strings)
{
    strings.Clear();
    if (!list)
        return;
    while (*list) {
        const orvo::String entry = orvo::String::fromUTF16Text(list);
        strings.Add(toWxString(entry));
        list += entry->getLength() + 1;
    }
}

// Builds a wildcard list: ".png" and ".jpg" give "*.png;*.jpg", and an empty array gives empty
// text.
wxString join(const wxArrayString& extensions)
{
    wxString text;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i)
            text += ";";
        text += "*" + extensions[i];
    }
    return text;
}

// The caller owns the copy and releases it with delete[]. The size includes the terminator, and a
// failed allocation throws, unlike in encodeBase64.
char* copyUtf8(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    char* copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.c_str(), bytes.size() + 1);
    return copy;
}

void setBoolProperty(wxXmlNode* node, const wxString& name, bool value)
{
    node->AddAttribute(name, value ? "true" : "false");
}

// The default counts only when the attribute is missing. A present value other than "true", in
// whatever case, is false, so "1" or "yes" gives false even with a default of true.
bool getBoolProperty(const wxXmlNode* node, const wxString& name, bool defaultValue)
{
    return node->GetAttribute(name, defaultValue ? "true" : "false").CmpNoCase("true") == 0;
}

// The default goes through text and back when the attribute is missing. atoi reads leading digits
// and stops, so "12px" gives 12, while text without a leading number gives 0 and not the default.
int getIntProperty(const wxXmlNode* node, const wxString& name, int defaultValue)
{
    return std::atoi(node->GetAttribute(name, wxString::Format("%d", defaultValue)).utf8_string().c_str());
}

double getDoubleProperty(const wxXmlNode* node, const wxString& name, double defaultValue)
{
    return orvo::parseDouble(fromWxString(node->GetAttribute(name, wxString::FromCDouble(defaultValue))));
}

// The parent owns the child from here on and deletes it together with itself.
void appendChild(wxXmlNode* node, wxXmlNode* child)
{
    node->AddChild(child);
}

// Looks at direct children only and skips text and comment nodes. The result still belongs to the
// tree, so the caller must not delete it.
wxXmlNode* findChild(const wxXmlNode* node, const wxString& name)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    }
    return nullptr;
}

// Appends to the vector without clearing it, so results of several calls can be gathered. An empty
// name matches every element.
void findChildren(const wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& children)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && (name.empty() || child->GetName() == name))
            children.push_back(child);
    }
}

// Returns true only if the path needed no change; cleaned is filled in both cases. With the home
// folder "/home/u", the path "a\b:c" becomes "/home/u/a/b_c" and the result is false.
bool isValidFileName(const wxString& path, wxFileName& cleaned)
{
    bool changed = false;
    wxString text;
    text.reserve(path.length());
    for (wxUniChar c : path) {
        switch (static_cast<wxUint32>(c.GetValue())) {
        case '\\':
            text += '/';
            changed = true;
            break;
        case '<':
        case '>':
        case '?':
        case '"':
        case '|':
        case ':':
            text += '_';
            changed = true;
            break;
        default:
            text += c;
        }
    }
    // One pass only halves a run of slashes, so "////" needs two. This comes after the backslashes
    // were turned, so that doubled backslashes collapse too, and before the test for an absolute
    // path.
    while (text.Replace("//", "/") > 0)
        changed = true;
    if (!text.StartsWith("/")) {
        wxString home = wxGetHomeDir();
        if (!home.EndsWith("/"))
            home += "/";
        text = home + text;
        changed = true;
    }
    cleaned.Assign(text, wxPATH_UNIX);
    return !changed;
}

wxString fileUriText(const wxString& path)
{
    const orvo::P<orvo::IURI> uri = orvo::pathToURI(fromWxString(path));
    return uri ? toWxString(uri->toASCIIString()) : wxString();
}

// Writes no "=" padding: "Man" gives "TWFu", "Ma" gives "TWE" and "M" gives "TQ". The caller
// releases the text with delete[]; null means that memory ran out.
char* encodeBase64(const unsigned char* bytes, std::size_t count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Bits divided by six, rounded up: 4 bytes are 32 bits and need 6 characters.
    const std::size_t length = (count * 8 + 5) / 6;
    char* text = new (std::nothrow) char[length + 1];
    if (!text)
        return nullptr;
    std::size_t out = 0;
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text[out++] = alphabet[(value >> 18) & 63];
        text[out++] = alphabet[(value >> 12) & 63];
        text[out++] = alphabet[(value >> 6) & 63];
        text[out++] = alphabet[value & 63];
    }
    // One or two bytes may be left over. Their last bits are shifted left to fill a group of six,
    // the missing low bits being zero.
    if (count - i == 1) {
        text[out++] = alphabet[bytes[i] >> 2];
        text[out++] = alphabet[(bytes[i] & 3) << 4];
    } else if (count - i == 2) {
        const unsigned value = (bytes[i] << 8) | bytes[i + 1];
        text[out++] = alphabet[(value >> 10) & 63];
        text[out++] = alphabet[(value >> 4) & 63];
        text[out++] = alphabet[(value & 15) << 2];
    }
    text[out] = '\0';
    return text;
}

void encodeStreamBase64(wxInputStream& stream, wxString& encoded)
{
    std::vector<unsigned char> bytes;
    const wxFileOffset length = stream.GetLength();
    if (length != wxInvalidOffset && length > 0) {
        bytes.assign(static_cast<std::size_t>(length), 0);
        stream.Read(bytes.data(), bytes.size());
        // A read can bring less than the announced length; without the cut the leftover zero bytes
        // would be encoded as data.
        bytes.resize(stream.LastRead());
    } else {
        unsigned char chunk[65536];
        // A stream of unknown or zero length is read in chunks until a read brings nothing.
        while (stream.Read(chunk, sizeof chunk).LastRead() > 0)
            bytes.insert(bytes.end(), chunk, chunk + stream.LastRead());
    }
    char* text = encodeBase64(bytes.data(), bytes.size());
    // A failed allocation shows as empty text, and delete[] accepts the null.
    encoded = text ? wxString::FromAscii(text) : wxString();
    delete[] text;
}

// Walks the window and its children recursively. A stock button keeps a label it already has and
// otherwise gets the stock text for its id.
void applyStockLabels(wxWindow* window)
{
    if (!window)
        return;
    if (auto* button = dynamic_cast<wxButton*>(window)) {
        const wxWindowID id = button->GetId();
        if (wxIsStockID(id)) {
            wxString label = button->GetLabel();
            if (label.empty())
                label = wxGetStockLabel(id);
            // Under a plain id wx sets the text itself; the id is given back.
            button->SetId(wxID_ANY);
            button->SetLabel(label);
            button->SetId(id);
        }
    }
    for (wxWindow* child : window->GetChildren())
        applyStockLabels(child);
}

wxFont makeNonAntialiasedFont(const wxFont& font)
{
    // The font comes back unchanged; partly covered pixels are settled later by the half-level cut
    // in combine.
    return font;
}

namespace {

// Lines of the text (empty lines dropped) and the measures of the whole.
struct TextLayout {
    wxArrayString lines;
    wxCoord width = 0;
    wxCoord height = 0;
    wxCoord lineHeight = 0;
};

TextLayout measure(const wxFont& font, const wxString& text)
{
    TextLayout layout;
    // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(font);
    dc.GetMultiLineTextExtent(text, &layout.width, &layout.height, &layout.lineHeight);
    wxStringTokenizer tokenizer(text, "\n");
    while (tokenizer.HasMoreTokens())
        layout.lines.Add(tokenizer.GetNextToken());
    return layout;
}

// Line k lies k line heights below dy: with a line height of 12 and dy 1, the third line starts at
// 25.
void drawLines(wxMemoryDC& dc, const TextLayout& layout, int dx, int dy)
{
    for (size_t k = 0; k < layout.lines.size(); ++k)
        dc.DrawText(layout.lines[k], dx, dy + static_cast<int>(k) * layout.lineHeight);
}

// The colour picture with alpha from the mask's red level, each mask pixel
// taken as drawn (255) or not (0) at the half level, capped at maxAlpha.
wxBitmap combine(const wxBitmap& colour, const wxBitmap& mask, int maxAlpha)
{
    wxImage picture = colour.ConvertToImage();
    const wxImage coverage = mask.ConvertToImage();
    // GetAlpha returns null for an image without an alpha channel, so one is created first.
    if (!picture.HasAlpha())
        picture.InitAlpha();
    unsigned char* alpha = picture.GetAlpha();
    const unsigned char* rgb = coverage.GetData();
    const int cap = std::clamp(maxAlpha, 0, 255);
    const long pixels = static_cast<long>(picture.GetWidth()) * picture.GetHeight();
    // With maxAlpha 180, a red level of 200 gives alpha 180 and a level of 100 gives 0. The mask
    // must have the picture's size, since one index runs through both.
    for (long i = 0; i < pixels; ++i) {
        const int level = rgb[3 * i] >= 128 ? 255 : 0;
        alpha[i] = static_cast<unsigned char>(std::min(cap, level));
    }
    return wxBitmap(picture, 32);
}

} // namespace

wxBitmap createTextBitmapInColours(const wxFont& font, int maxAlpha, const wxString& text,
                                   const wxColour& textColour, const wxColour& outlineColour)
{
    const wxFont plain = makeNonAntialiasedFont(font);
    const TextLayout layout = measure(plain, text);
    // One extra pixel on each side holds the outline: text of 50 by 12 gets a bitmap of 52 by 14.
    // The lower bound of 1 keeps the bitmap valid for empty text.
    const int width = std::max(1, layout.width + 2);
    const int height = std::max(1, layout.height + 2);
    wxBitmap colour(width, height, 24);
    wxBitmap mask(width, height, 24);
    {
        wxMemoryDC dc(mask);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        // A new bitmap's pixels are undefined, so the whole area is painted black first. The
        // rectangle reaches past the bitmap, and the excess is clipped.
        dc.DrawRectangle(0, 0, layout.width + 10, layout.height + 10);
        dc.SetFont(plain);
        dc.SetTextForeground(*wxWHITE);
        for (int dx = 0; dx <= 2; ++dx)
            for (int dy = 0; dy <= 2; ++dy)
                drawLines(dc, layout, dx, dy);
        drawLines(dc, layout, 1, 1);
    }
    {
        wxMemoryDC dc(colour);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(0, 0, layout.width + 10, layout.height + 10);
        dc.SetFont(plain);
        dc.SetTextForeground(outlineColour);
        // The outline is the text drawn at nine offsets around (1, 1). The text colour must follow
        // it, or the outline would cover the letters.
        for (int dx = 0; dx <= 2; ++dx)
            for (int dy = 0; dy <= 2; ++dy)
                drawLines(dc, layout, dx, dy);
        dc.SetTextForeground(textColour);
        drawLines(dc, layout, 1, 1);
    }
    return combine(colour, mask, maxAlpha);
}

wxBitmap createTextBitmap(const wxFont& font, int maxAlpha, const wxString& text)
{
    return createTextBitmapInColours(font, maxAlpha, text, wxColour(0, 0, 0), wxColour(200, 200, 200));
}

// Differs from createTextBitmapInColours in having no outline, so text and mask are drawn once, at
// the same offset.
wxBitmap createMultilineTextBitmap(const wxFont& font, const wxColour& textColour, int maxAlpha,
                                   const wxString& text)
{
    const wxFont plain = makeNonAntialiasedFont(font);
    const TextLayout layout = measure(plain, text);
    const int width = std::max(1, static_cast<int>(layout.width));
    const int height = std::max(1, static_cast<int>(layout.height));
    wxBitmap colour(width, height, 24);
    wxBitmap mask(width, height, 24);
    for (wxBitmap* target : {&mask, &colour}) {
        wxMemoryDC dc(*target);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(0, 0, width + 10, height + 10);
        dc.SetFont(plain);
        dc.SetTextForeground(target == &mask ? *wxWHITE : textColour);
        drawLines(dc, layout, 1, 1);
    }
    return combine(colour, mask, maxAlpha);
}

// Rounds the corners through the alpha channel: the shape's red level becomes the alpha, 255
// inside the magenta rectangle and 0 in the black corners. Alpha the picture already had is
// overwritten, and levels between the two are kept, unlike in combine. An empty bitmap comes back
// as it is.
wxBitmap roundBitmapCorners(const wxBitmap& bitmap, double radius)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (width <= 0 || height <= 0)
        return wxBitmap(bitmap);
    wxBitmap shape(width, height, 24);
    {
        wxMemoryDC dc(shape);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        const wxColour magenta(255, 0, 255);
        dc.SetBrush(wxBrush(magenta));
        dc.SetPen(wxPen(magenta));
        dc.DrawRoundedRectangle(0, 0, width, height, radius);
    }
    wxImage picture = bitmap.ConvertToImage();
    const wxImage coverage = shape.ConvertToImage();
    if (!picture.HasAlpha())
        picture.InitAlpha();
    unsigned char* alpha = picture.GetAlpha();
    const unsigned char* rgb = coverage.GetData();
    const long pixels = static_cast<long>(width) * height;
    for (long i = 0; i < pixels; ++i)
        alpha[i] = rgb[3 * i];
    return wxBitmap(picture, 32);
}

} // namespace wxutil
