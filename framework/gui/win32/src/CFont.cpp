/*
 * Wraps a GDI font handle, reading its properties once and then serving as the template for
 * derived fonts. The constructor selects the font into a device context, copies the face name,
 * style flags and text metrics into members and puts the context back as it was. createDerivedFont
 * reads the description back from GDI, changes height and style, and wraps the new handle in an
 * owned CFont that measures itself the same way.
 */
#include "orvo/gui/win32/CFont.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"

#include <vector>

namespace orvo::gui::win32 {

namespace {

// Gives 1 or 0 only for the two explicit settings; other qualities, DEFAULT_QUALITY for one, give
// -1.
std::int32_t antialiasingOf(winapi::BYTE quality)
{
    if (quality == winapi::ANTIALIASED_QUALITY) {
        return 1;
    }
    return quality == winapi::NONANTIALIASED_QUALITY ? 0 : -1;
}

} // namespace

CFont::CFont(winapi::HFONT font, winapi::HDC dc, bool owned) : m_font(font), m_owned(owned), m_name("")
{
    // Stays null when the caller passed a context, so that only one obtained here is released
    // below.
    winapi::HDC screen = nullptr;
    if (!dc) {
        screen = winapi::GetWindowDC(nullptr);
        dc = screen;
    }
    if (!dc) {
        return;
    }
    winapi::LOGFONTW logFont{};
    winapi::GetObjectW(font, sizeof(logFont), &logFont);
    winapi::HGDIOBJ previous = winapi::SelectObject(dc, font);
    winapi::TEXTMETRICW metrics{};
    winapi::GetTextMetricsW(dc, &metrics);
    int length = winapi::GetTextFaceW(dc, 0, nullptr);
    if (length > 0) {
        // The first call returned the length with its terminator. "Arial" gives 6, so 18 zeroed
        // units are allocated and 16 offered, which leaves the text terminated.
        std::vector<char16_t> face(static_cast<std::size_t>(length) + 12, u'\0');
        winapi::GetTextFaceW(dc, length + 10, face.data());
        m_name = String::fromUTF16Text(face.data());
    }
    winapi::SelectObject(dc, previous);
    if (screen) {
        winapi::ReleaseDC(nullptr, screen);
    }
    if (metrics.tmWeight >= 700) {
        m_style |= kBold;
    }
    if (metrics.tmUnderlined) {
        m_style |= kUnderline;
    }
    if (metrics.tmItalic) {
        m_style |= kItalic;
    }
    if (metrics.tmStruckOut) {
        m_style |= kStrikeOut;
    }
    m_antialiasing = antialiasingOf(logFont.lfQuality);
    m_height = metrics.tmHeight;
    m_ascent = metrics.tmAscent;
    m_descent = metrics.tmDescent;
    m_externalLeading = metrics.tmExternalLeading;
}

CFont::~CFont()
{
    if (m_owned && m_font) {
        winapi::DeleteObject(m_font);
    }
}

P<IFont> CFont::createDerivedFont(std::int32_t height, std::int32_t style, std::int32_t, std::int32_t)
{
    if (height == -1) {
        height = m_height;
    }
    if (style == -1) {
        style = m_style;
    }
    winapi::LOGFONTW logFont{};
    winapi::HFONT derived = nullptr;
    if (winapi::GetObjectW(m_font, sizeof(logFont), &logFont)) {
        // A positive lfHeight is a cell height, the same measure as tmHeight, so m_height can be
        // passed on unchanged. Width 0 lets GDI pick the matching width.
        logFont.lfHeight = height;
        logFont.lfWidth = 0;
        logFont.lfWeight = (style & kBold) ? 700 : 400;
        logFont.lfItalic = (style & kItalic) ? 1 : 0;
        logFont.lfUnderline = (style & kUnderline) ? 1 : 0;
        logFont.lfStrikeOut = (style & kStrikeOut) ? 1 : 0;
        derived = winapi::CreateFontIndirectW(&logFont);
    }
    if (!derived) {
        String text = localizeText("orvo.gui.win32.CFont.createDerivedFont",
                                   "Error creating a derived font from '%NAME%'.");
        throw CError(text.replace("%NAME%", m_name));
    }
    return createObject<CFont>(derived, nullptr, true);
}

} // namespace orvo::gui::win32
