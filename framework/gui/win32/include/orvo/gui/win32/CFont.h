#pragma once

// A GDI font with its metrics, read once at construction.

#include "orvo/gui/win32/Win32Resources.h"

namespace orvo::gui::win32 {

class CFont : public CObject, public virtual IWin32Font {
public:
    // Reads the metrics on `dc`, or on the screen's context when null. An
    // owned handle is deleted with the object; stock fonts are not owned.
    CFont(winapi::HFONT font, winapi::HDC dc, bool owned);
    ~CFont() override;

    String getName() override { return m_name; }
    std::int32_t getStyle() override { return m_style; }
    std::int32_t getAntialiasing() override { return m_antialiasing; }
    std::int32_t getHeight() override { return m_height; }
    std::int32_t getAscent() override { return m_ascent; }
    std::int32_t getDescent() override { return m_descent; }
    std::int32_t getExternalLeading() override { return m_externalLeading; }
    // Throws CError when GDI cannot make the font.
    P<IFont> createDerivedFont(std::int32_t height, std::int32_t style, std::int32_t reserved1,
                               std::int32_t reserved2) override;
    winapi::HFONT getHandle() override { return m_font; }

private:
    winapi::HFONT m_font;
    bool m_owned;
    String m_name;
    std::int32_t m_style = 0;
    std::int32_t m_antialiasing = -1;
    std::int32_t m_height = 0;
    std::int32_t m_ascent = 0;
    std::int32_t m_descent = 0;
    std::int32_t m_externalLeading = 0;
};

} // namespace orvo::gui::win32
