/*
 * Holds helpers around wx for number texts, string lists, XML properties and children, file names
 * and file URIs, base64, button labels and text pictures. They are largely independent, and the
 * one changing state they share is the override of the decimal separator. Text pictures take a
 * fixed path: measure lays out the lines, drawText draws a coloured picture and a white mask of
 * the same size, and combine turns the mask into the picture's alpha.
 */
#include "wxutil/WxUtil.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace wxutil {

namespace {

wxString readUserDecimalSeparator()
{
    // The user's choice, not the process's "C": ask a locale object made from
    // the environment, so setlocale of the process is never touched.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user)
        return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // The radix text belongs to the locale object, so it is copied before freelocale.
    wxString result = (radix && *radix) ? wxString::FromUTF8(radix) : wxString(".");
    freelocale(user);
    // Text that is not valid UTF-8 converts to an empty string and falls back to the point as
    // well.
    return result.empty() ? wxString(".") : result;
}

// Guards the string below. The atomic flag says whether taking the lock is worthwhile.
std::mutex separatorOverrideLock;
wxString separatorOverride;
// Keeps the lock off the common path: no override set.
std::atomic<bool> separatorOverridden{false};

} // namespace

// An empty separator removes the override.
void detail::overrideLocaleDecimalSeparator(const wxString& separator)
{
    const std::lock_guard<std::mutex> lock(separatorOverrideLock);
    separatorOverride = separator;
    separatorOverridden = !separator.empty();
}

wxString getLocaleDecimalSeparator()
{
    // Read from the environment at the first call and kept, so a later change of the environment
    // has no effect.
    static const wxString separator = readUserDecimalSeparator();
    if (separatorOverridden) {
        const std::lock_guard<std::mutex> lock(separatorOverrideLock);
        // Tested again under the lock, because the override may have been removed after the flag
        // was read.
        if (!separatorOverride.empty()) {
            return separatorOverride;
        }
    }
    return separator;
}

} // namespace wxutil

// ---- the rest of the helpers

#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"
#include "wxutil/WxString.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/stockitem.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace wxutil {

std::int32_t toLong(const wxString& text, std::int32_t defaultValue)
{
    long value = 0;
    // The whole text must be a decimal number: "12px" gives the default and not 12.
    return text.ToLong(&value, 10) ? static_cast<std::int32_t>(value) : defaultValue;
}

double toDouble(const wxString& text, double defaultValue)
{
    if (text.empty())
        return defaultValue;
    // Whatever parseDouble throws for a malformed text ends here as the default value.
    try {
        return orvo::parseDouble(fromWxString(text));
    } catch (...) {
        return defaultValue;
    }
}

// Gives six decimals and a point in every C locale: 0.5 becomes "0.500000" even where the process
// locale writes a comma.
wxString fromDouble(double value)
{
    wxString text = wxString::Format("%f", value);
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && std::strcmp(point, ".") != 0)
        text.Replace(wxString::FromUTF8(point), ".");
    // %f writes no thousands separators, so a comma still in the text can only be the decimal one.
    text.Replace(",", ".");
    return text;
}

wxString formatMinutesSeconds(std::int32_t seconds)
{
    // 3725 seconds give 62 % 60 = 2 minutes and 5 seconds, so "02:05" here and "01:02:05" once the
    // hour is put in front. Below 3600 the hour is left out.
    wxString text = wxString::Format("%02d%s%02d", (seconds / 60) % 60, ":", seconds % 60);
    if (seconds >= 3600)
        text = wxString::Format("%02d%s", seconds / 3600, ":") + text;
    return text;
}

void tokenize(const wxString& text, wxArrayString& tokens, const wxString& delimiters)
{
    tokens.Clear();
    // In wx's default mode the delimiters decide about empty tokens: with white space alone they
    // are dropped, with others those in between are kept, so "a,,b" split at "," gives three
    // tokens.
    wxStringTokenizer tokenizer(text, delimiters);
    while (tokenizer.HasMoreTokens())
        tokens.Add(tokenizer.GetNextToken());
}

// Reads zero-terminated strings laid end to end and closed by an empty one. "ab", "cd" and the
// empty end give two entries; the step after "ab" is 2 + 1 units. An empty entry inside the list
// would therefore end it.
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

wxString join(const wxArrayString& extensions)
{
    wxString text;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i)
            text += ";";
        // Extensions bring their own dot: ".png" and ".jpg" become "*.png;*.jpg".
        text += "*" + extensions[i];
    }
    return text;
}

// The caller owns the array and releases it with delete[]. The extra byte takes the closing zero.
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

bool getBoolProperty(const wxXmlNode* node, const wxString& name, bool defaultValue)
{
    // The default applies only when the attribute is missing. A present value other than "true" in
    // some letter case, such as "1" or "yes", counts as false.
    return node->GetAttribute(name, defaultValue ? "true" : "false").CmpNoCase("true") == 0;
}

int getIntProperty(const wxXmlNode* node, const wxString& name, int defaultValue)
{
    // A missing attribute yields the default printed as text and read back. One that is present
    // but does not start with a number yields 0, not the default.
    return std::atoi(node->GetAttribute(name, wxString::Format("%d", defaultValue)).utf8_string().c_str());
}

double getDoubleProperty(const wxXmlNode* node, const wxString& name, double defaultValue)
{
    return orvo::parseDouble(fromWxString(node->GetAttribute(name, wxString::FromCDouble(defaultValue))));
}

void appendChild(wxXmlNode* node, wxXmlNode* child)
{
    node->AddChild(child);
}

// Finds the last child once and remembers it, so an append need not walk the list as AddChild
// does. While the appender is in use, children must not be added behind its back or the remembered
// one removed.
CXmlChildAppender::CXmlChildAppender(wxXmlNode* parent) : m_parent(parent)
{
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext()) {
        m_last = child;
    }
}

wxXmlNode* CXmlChildAppender::append(wxXmlNode* child)
{
    m_parent->InsertChildAfter(child, m_last);
    m_last = child;
    return child;
}

// Looks at direct children only and gives the first match, or null when there is none.
wxXmlNode* findChild(const wxXmlNode* node, const wxString& name)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    }
    return nullptr;
}

// An empty name takes every element child. Matches are added after what the vector already holds;
// it is not cleared.
void findChildren(const wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& children)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && (name.empty() || child->GetName() == name))
            children.push_back(child);
    }
}

// Fills cleaned in either case and returns true only if the path needed no change. With the home
// folder "/h", "docs\a?.txt" becomes "/h/docs/a_.txt" and the result is false.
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
    // One pass can leave pairs behind, hence the loop: "////" becomes "//" and then "/". It
    // follows the character loop, so doubled backslashes are joined too.
    while (text.Replace("//", "/") > 0)
        changed = true;
    // Tested once backslashes are slashes, so "\tmp" counts as absolute. A relative path is placed
    // under the home folder and reported as changed.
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

wxString localPathOfFileUri(const wxString& text)
{
    const orvo::P<orvo::CURI> uri = orvo::createObject<orvo::CURI>(fromWxString(text));
    if (!uri->hasScheme(orvo::String(u"file")) || !uri->hasPath())
        return wxString();
    if (uri->hasHost()) {
        // Lowered first, so "LOCALHOST" is accepted too.
        const wxString host = toWxString(uri->getHost()).Lower();
        if (!host.empty() && host != "localhost")
            return wxString();
    }
    const wxString path = toWxString(uri->getPath());
    return path.StartsWith("/") ? path : wxString();
}

// Writes base64 without '=' padding. The caller releases the result with delete[]; null means that
// memory ran out.
char* encodeBase64(const unsigned char* bytes, std::size_t count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The number of bits divided by six, rounded up: 4 bytes give (32 + 5) / 6 = 6 characters,
    // four for the first three bytes and two for the last.
    const std::size_t length = (count * 8 + 5) / 6;
    char* text = new (std::nothrow) char[length + 1];
    if (!text)
        return nullptr;
    std::size_t out = 0;
    std::size_t i = 0;
    // Three bytes make 24 bits and so four characters: "Man" becomes "TWFu".
    for (; i + 3 <= count; i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text[out++] = alphabet[(value >> 18) & 63];
        text[out++] = alphabet[(value >> 12) & 63];
        text[out++] = alphabet[(value >> 6) & 63];
        text[out++] = alphabet[value & 63];
    }
    // Left-over bits are filled up with zero bits on the right: a last "M" becomes "TQ" and a last
    // "Ma" becomes "TWE".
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
    // A known length allows one read into a buffer of that size. An unknown length, or one
    // reported as zero, takes the loop below instead.
    if (length != wxInvalidOffset && length > 0) {
        bytes.assign(static_cast<std::size_t>(length), 0);
        stream.Read(bytes.data(), bytes.size());
        // Cut to what was really read, so a short read does not encode the zero filling.
        bytes.resize(stream.LastRead());
    } else {
        unsigned char chunk[65536];
        while (stream.Read(chunk, sizeof chunk).LastRead() > 0)
            bytes.insert(bytes.end(), chunk, chunk + stream.LastRead());
    }
    char* text = encodeBase64(bytes.data(), bytes.size());
    encoded = text ? wxString::FromAscii(text) : wxString();
    delete[] text;
}

void applyStockLabels(wxWindow* window)
{
    if (!window)
        return;
    // Of all windows in the tree only buttons with a stock id are touched; the recursion below
    // still enters the children of the others.
    if (auto* button = dynamic_cast<wxButton*>(window)) {
        const wxWindowID id = button->GetId();
        if (wxIsStockID(id)) {
            // A label that has been set is kept, and wx's stock text is used only for an empty
            // one.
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
    // The font comes back as it is. Hard edges come from the half-level threshold in combine.
    return font;
}

namespace {

// A graphics context over the image (cairo on GTK: no window, any thread;
// callers use colours, pens and brushes of their own, not the shared stock
// objects).
std::unique_ptr<wxGraphicsContext> imageContext(wxImage& image)
{
    std::unique_ptr<wxGraphicsContext> gc(
        wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromImage(image));
    return gc;
}

// Lines of the text (empty lines dropped) and the measures of the whole.
struct TextLayout {
    wxArrayString lines;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
};

TextLayout measure(const wxFont& font, const wxString& text)
{
    TextLayout layout;
    // One pixel is enough, since this picture only supplies a context to measure with.
    wxImage scratch(1, 1);
    const auto gc = imageContext(scratch);
    gc->SetFont(font, wxColour(0, 0, 0));
    double w = 0, h = 0;
    // Gives one height for all lines, taken from a tall letter and one that reaches below the
    // baseline, so the spacing does not depend on the text.
    gc->GetTextExtent("Hg", &w, &h);
    layout.lineHeight = static_cast<int>(std::ceil(h));
    int count = 0;
    wxStringTokenizer all(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (all.HasMoreTokens()) {
        const wxString line = all.GetNextToken();
        // Counted before the test for empty lines: "a\n\nb" keeps two lines but gets the height of
        // three.
        ++count;
        if (line.empty())
            continue;
        gc->GetTextExtent(line, &w, &h);
        // Rounded up, so a fractional width does not cut off the last column.
        layout.width = std::max(layout.width, static_cast<int>(std::ceil(w)));
        layout.lines.Add(line);
    }
    layout.height = count * layout.lineHeight;
    return layout;
}

// Rows follow the index of the kept lines, so these are stacked from the top without gaps for
// dropped ones.
void drawLines(wxGraphicsContext& gc, const TextLayout& layout, int dx, int dy)
{
    for (size_t k = 0; k < layout.lines.size(); ++k)
        gc.DrawText(layout.lines[k], dx, dy + static_cast<int>(k) * layout.lineHeight);
}

// Draws the text on black: in the colour, surrounded by the outline colour
// one pixel wide when `outlined`.
wxImage drawText(const wxFont& font, const TextLayout& layout, int width, int height,
                 const wxColour& textColour, const wxColour* outlineColour, int offset)
{
    wxImage image(width, height); // black
    {
        // The block ends the context before the image is returned, because wx carries the drawing
        // over into the image when the context is destroyed.
        const auto gc = imageContext(image);
        if (outlineColour) {
            gc->SetFont(font, *outlineColour);
            // Nine copies at shifts 0 to 2 surround the text proper, which lies at shift 1 and is
            // drawn afterwards so that it covers their middle.
            for (int dx = 0; dx <= 2; ++dx)
                for (int dy = 0; dy <= 2; ++dy)
                    drawLines(*gc, layout, dx, dy);
        }
        gc->SetFont(font, textColour);
        drawLines(*gc, layout, offset, offset);
    }
    return image;
}

// The colour picture with alpha from the mask's red level, each mask pixel
// taken as drawn (255) or not (0) at the half level, capped at maxAlpha.
wxImage combine(wxImage picture, const wxImage& coverage, int maxAlpha)
{
    if (!picture.HasAlpha())
        picture.InitAlpha();
    unsigned char* alpha = picture.GetAlpha();
    const unsigned char* rgb = coverage.GetData();
    const int cap = std::clamp(maxAlpha, 0, 255);
    const long pixels = static_cast<long>(picture.GetWidth()) * picture.GetHeight();
    for (long i = 0; i < pixels; ++i) {
        // Image data has three bytes a pixel and alpha one. A red level of 127 gives 0 and 128
        // gives 255, which a maxAlpha of 200 then lowers to 200.
        const int level = rgb[3 * i] >= 128 ? 255 : 0;
        alpha[i] = static_cast<unsigned char>(std::min(cap, level));
    }
    return picture;
}

} // namespace

wxImage createTextImageInColours(const wxFont& font, int maxAlpha, const wxString& text,
                                 const wxColour& textColour, const wxColour& outlineColour)
{
    const wxFont plain = makeNonAntialiasedFont(font);
    const TextLayout layout = measure(plain, text);
    // Two pixels more each way make room for the outline on both sides.
    const int width = std::max(1, layout.width + 2);
    const int height = std::max(1, layout.height + 2);
    const wxColour white(255, 255, 255);
    // The outline is white in the mask as well, so it becomes visible along with the letters.
    const wxImage mask = drawText(plain, layout, width, height, white, &white, 1);
    return combine(drawText(plain, layout, width, height, textColour, &outlineColour, 1), mask, maxAlpha);
}

wxBitmap createTextBitmapInColours(const wxFont& font, int maxAlpha, const wxString& text,
                                   const wxColour& textColour, const wxColour& outlineColour)
{
    return wxBitmap(createTextImageInColours(font, maxAlpha, text, textColour, outlineColour), 32);
}

wxBitmap createTextBitmap(const wxFont& font, int maxAlpha, const wxString& text)
{
    return createTextBitmapInColours(font, maxAlpha, text, wxColour(0, 0, 0), wxColour(200, 200, 200));
}

wxBitmap createMultilineTextBitmap(const wxFont& font, const wxColour& textColour, int maxAlpha,
                                   const wxString& text)
{
    const wxFont plain = makeNonAntialiasedFont(font);
    const TextLayout layout = measure(plain, text);
    // Empty text has no width, but an image needs at least one pixel.
    const int width = std::max(1, layout.width);
    const int height = std::max(1, layout.height);
    const wxImage mask = drawText(plain, layout, width, height, wxColour(255, 255, 255), nullptr, 1);
    return wxBitmap(combine(drawText(plain, layout, width, height, textColour, nullptr, 1), mask, maxAlpha),
                    32);
}

wxImage roundImageCorners(const wxImage& image, double radius)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // An empty picture has nothing to draw on, so it is copied before a context is made for it.
    if (width <= 0 || height <= 0)
        return image.Copy();
    wxImage shape(width, height); // black
    {
        const auto gc = imageContext(shape);
        // Not the stock brush and pen: they are shared between threads.
        gc->SetBrush(wxBrush(wxColour(255, 255, 255)));
        gc->SetPen(wxPen(wxColour(0, 0, 0), 1, wxPENSTYLE_TRANSPARENT));
        // White inside and black outside, so the red level serves below as the share of each pixel
        // to keep.
        gc->DrawRoundedRectangle(0, 0, width, height, radius);
    }
    wxImage picture = image.Copy();
    if (!picture.HasAlpha())
        picture.InitAlpha();
    unsigned char* alpha = picture.GetAlpha();
    const unsigned char* rgb = shape.GetData();
    const long pixels = static_cast<long>(width) * height;
    // Multiplied and not replaced, so transparency the picture already had stays and soft corner
    // edges work: alpha 200 at level 128 gives 200 * 128 / 255 = 100.
    for (long i = 0; i < pixels; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] * rgb[3 * i] / 255);
    return picture;
}

wxBitmap roundBitmapCorners(const wxBitmap& bitmap, double radius)
{
    // Handled before the conversion, which needs a bitmap with contents.
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        return wxBitmap(bitmap);
    return wxBitmap(roundImageCorners(bitmap.ConvertToImage(), radius), 32);
}

} // namespace wxutil
