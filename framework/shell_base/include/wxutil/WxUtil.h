#pragma once

// Small wx helpers shared by the shell, the graphics and the media layers:
// locale-independent numbers, texts, XML attributes and children, output
// paths, unpadded base64 and text bitmaps.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class wxArrayString;
class wxBitmap;
class wxColour;
class wxFileName;
class wxFont;
class wxImage;
class wxInputStream;
class wxWindow;
class wxXmlNode;

namespace wxutil {

// The decimal mark of the user's locale settings (LC_NUMERIC of the
// environment), read once; "." when the locale gives none. The process itself
// keeps LC_NUMERIC at "C": files always get ".", displays this mark.
wxString getLocaleDecimalSeparator();
namespace detail {
// For tests: the mark getLocaleDecimalSeparator answers; empty reads the
// locale again.
void overrideLocaleDecimalSeparator(const wxString& separator);
} // namespace detail

// Numbers and texts.
// Decimal integer, or the default when the text is none.
std::int32_t toLong(const wxString& text, std::int32_t defaultValue);
// "." is the decimal point whatever the locale; the default for an empty or
// unreadable text.
double toDouble(const wxString& text, double defaultValue);
// "%f" with "." as the decimal point ("2.500000").
wxString fromDouble(double value);
// "mm:ss", with "hh:" in front from one hour on.
wxString formatMinutesSeconds(std::int32_t seconds);
// Empties the array, then adds the tokens (wx's default tokenizer mode).
void tokenize(const wxString& text, wxArrayString& tokens, const wxString& delimiters);
// A list of zero-terminated UTF-16 strings ended by an empty one ("a\0b\0\0").
// Empties the array and adds each string whole; null leaves it empty.
void splitStringList(const char16_t* list, wxArrayString& strings);
// "*.jpg;*.png" from ".jpg" and ".png".
wxString join(const wxArrayString& extensions);
// A new zero-terminated UTF-8 copy; free with delete[].
char* copyUtf8(const wxString& text);

// XML attributes and children; names are compared case-sensitively.
void setBoolProperty(wxXmlNode* node, const wxString& name, bool value);
// "true" in any case is true; any other text is false.
bool getBoolProperty(const wxXmlNode* node, const wxString& name, bool defaultValue);
// atoi of the text: "12px" gives 12, a word 0.
int getIntProperty(const wxXmlNode* node, const wxString& name, int defaultValue);
// Throws orvo::CParseError when the text is no number.
double getDoubleProperty(const wxXmlNode* node, const wxString& name, double defaultValue);
// Walks every child first: for a few children only (see CXmlChildAppender).
void appendChild(wxXmlNode* node, wxXmlNode* child);
// Appends children after the last one in constant time, where AddChild and
// appendChild walk all siblings first (quadratic for long lists). Nothing
// else may add children to the parent, or remove its last, while it is used.
class CXmlChildAppender {
public:
    // The parent's current children are walked once.
    explicit CXmlChildAppender(wxXmlNode* parent);
    // The child (not yet in a tree) becomes the last; it is returned.
    wxXmlNode* append(wxXmlNode* child);
    wxXmlNode* getParent() const { return m_parent; }

private:
    wxXmlNode* m_parent;
    wxXmlNode* m_last = nullptr;
};
// The first child element of the name, or null.
wxXmlNode* findChild(const wxXmlNode* node, const wxString& name);
// Appends every child element of the name (an empty name: every element) in
// document order; the list is not emptied first.
void findChildren(const wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& children);

// Paths and encodings.
// Cleans a path for an output file: "\" becomes "/", < > ? " | : become "_",
// doubled "/" collapse, a relative path is put under the home folder. true
// when nothing had to change.
bool isValidFileName(const wxString& path, wxFileName& cleaned);
// The text of the path's file URI ("file:///home/u/a%20b.avi").
wxString fileUriText(const wxString& path);
// The absolute local path of a file URI ("file:" with no host or
// "localhost"); empty for any other URI.
wxString localPathOfFileUri(const wxString& text);
// Base64 (RFC 4648 alphabet) without padding; a new zero-terminated text to
// free with delete[], or null when it cannot be allocated.
char* encodeBase64(const unsigned char* bytes, std::size_t count);
void encodeStreamBase64(wxInputStream& stream, wxString& encoded);

// GTK draws buttons with a stock id and their stock label from its own
// catalogue, so the packs' texts would not show. Relabels every such button
// in the window and below it with its (translated) label as plain text; call
// after creating or loading a window.
void applyStockLabels(wxWindow* window);

// Text bitmaps: 32-bit with alpha, on a transparent background.
// GTK fonts carry no rendering quality: the copy is the font; the bitmaps
// below make their text pixels all-or-nothing themselves.
wxFont makeNonAntialiasedFont(const wxFont& font);
// The text with a one-pixel outline; alpha at most maxAlpha. The image forms
// draw without a window or DC and may run on any thread with a font that the
// thread owns; the bitmap forms belong to the GUI thread.
wxImage createTextImageInColours(const wxFont& font, int maxAlpha, const wxString& text,
                                 const wxColour& textColour, const wxColour& outlineColour);
wxBitmap createTextBitmapInColours(const wxFont& font, int maxAlpha, const wxString& text,
                                   const wxColour& textColour, const wxColour& outlineColour);
// Black text, outline (200, 200, 200).
wxBitmap createTextBitmap(const wxFont& font, int maxAlpha, const wxString& text);
wxBitmap createMultilineTextBitmap(const wxFont& font, const wxColour& textColour, int maxAlpha,
                                   const wxString& text);
// The picture with everything outside a rounded rectangle transparent (its
// own alpha kept inside).
wxImage roundImageCorners(const wxImage& image, double radius);
wxBitmap roundBitmapCorners(const wxBitmap& bitmap, double radius);

} // namespace wxutil
