/*
 * Breaks text into lines by measuring pieces that end at a delimiter and putting a newline before
 * a piece that no longer fits. CTextWrapper measures with a font in a memory DC, while wrapText
 * takes a width function and needs no DC.
 */
#include "graphics/TextWrapper.h"

namespace graphics {

namespace {
const wxString kDelimiters = " ,:-?.";
}

CTextWrapper::CTextWrapper(const wxFont& font) : m_bitmap(200, 200), m_dc(m_bitmap)
{
    m_dc.SetFont(font);
}

CTextWrapper::~CTextWrapper()
{
    m_dc.SelectObject(wxNullBitmap);
}

wxString CTextWrapper::wrap(const wxString& text, int maximumWidth)
{
    return wrapText(text, maximumWidth,
                    [this](const wxString& piece) { return m_dc.GetTextExtent(piece).GetWidth(); });
}

// With a limit of 10 and a width of 1 per character, "hello world" breaks after "hello ", as 6 + 5
// exceeds 10. A piece is not split, so one wider than the limit overruns it.
wxString wrapText(const wxString& text, int maximumWidth,
                  const std::function<int(const wxString&)>& textWidth)
{
    wxString result;
    size_t start = 0;
    while (start < text.length()) {
        size_t end = text.find('\n', start);
        // The newline stays with its line, so existing breaks are kept.
        end = (end == wxString::npos) ? text.length() : end + 1;
        const wxString line = text.substr(start, end - start);
        start = end;

        int running = 0;
        wxString piece;
        auto place = [&]() {
            if (piece.empty()) {
                return;
            }
            const int w = textWidth(piece);
            if (running + w > maximumWidth) {
                result += '\n';
                running = 0;
            }
            result += piece;
            running += w;
            piece.clear();
        };
        for (wxUniChar c : line) {
            piece += c;
            if (kDelimiters.Find(c) != wxNOT_FOUND) {
                place();
            }
        }
        place();
    }
    return result;
}

} // namespace graphics
