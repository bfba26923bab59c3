#pragma once

// Static texts: "STATIC" controls that show every character literally. The
// text field is one line; the text area wraps at spaces, counts its lines
// itself and so gives a height for the width the layout hands it.

#include "orvo/gui/Controls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreTextField : public CCoreWindow, public virtual ICoreTextField {
public:
    static P<CCoreTextField> create(ITextField* field, IWin32WindowSystem* system, IValueList* options,
                                    bool skipResources);
    CCoreTextField(ITextField* field, IWin32WindowSystem* system, winapi::HWND window);

    // Left (and any unknown value) does not wrap.
    void setAlignment(std::int32_t alignment) override;
    std::int32_t getAlignment() override;

protected:
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
};

class CCoreTextArea : public CCoreWindow, public virtual ICoreTextArea {
public:
    static P<CCoreTextArea> create(ITextArea* area, IWin32WindowSystem* system, IValueList* options,
                                   bool skipResources);
    CCoreTextArea(ITextArea* area, IWin32WindowSystem* system, winapi::HWND window);

    void setAlignment(std::int32_t alignment) override;
    std::int32_t getAlignment() override;
    void resetLayoutFlags() override;
    void setFont(IFont* font) override;

    // The lines of the text wrapped at `width` in the font: at least 1.
    std::int32_t countLines(const String& text, std::int32_t width, winapi::HFONT font);

protected:
    bool refineLayoutHintsImpl() override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    void setTextImpl(const String& text) override;

private:
    void dropHeights();

    std::int32_t m_lastWidth = -1;
    bool m_hintsValid[3] = {false, false, false};
    LayoutHints m_cachedHints[3];
};

} // namespace orvo::gui::win32
