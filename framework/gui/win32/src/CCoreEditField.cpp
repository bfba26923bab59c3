/*
 * Backs portable single-line edit fields and multi-line edit areas with native EDIT controls. The
 * field takes its read-only state, password character and listeners from the portable object, and
 * passes the control's change notifications on to those listeners. The area builds on the field
 * and converts line breaks on the way in and out, since a native multi-line control needs CR LF
 * where portable text may use a plain LF.
 */
#include "orvo/gui/win32/CCoreEditField.h"

#include "orvo/gui/win32/NativeControl.h"

#include <string>

namespace orvo::gui::win32 {

namespace {

// Copies by length and not up to a terminator, and does so while the converted string is still
// alive.
std::u16string unitsOf(const String& text)
{
    const String wide = text.toUTF16();
    const auto* data = static_cast<const char16_t*>(wide->getData());
    return std::u16string(data, data + wide->getLength());
}

String fromUnits(const std::u16string& units)
{
    return String::fromUTF16(units.data(), static_cast<int>(units.size()));
}

} // namespace

// No options or no entry means no password field. An entry without a value counts as yes;
// otherwise its boolean value decides, with true as the fallback.
bool CCoreEditField::wantsPassword(IValueList* options)
{
    if (!options || !options->has("password")) {
        return false;
    }
    return !options->get("password") || options->getBool("password", true);
}

P<CCoreEditField> CCoreEditField::create(IEditField* field, IWin32WindowSystem* system, IValueList* options,
                                         bool)
{
    winapi::DWORD style = winapi::ES_AUTOHSCROLL;
    if (wantsPassword(options)) {
        style |= winapi::ES_PASSWORD;
    }
    winapi::HWND window = createNativeControl(field, u"EDIT", style, winapi::WS_EX_CLIENTEDGE);
    return createObject<CCoreEditField>(field, system, window);
}

CCoreEditField::CCoreEditField(IEditField* field, IWin32WindowSystem* system, winapi::HWND window)
    : CCoreWindow(field, system, window, true), m_portableEditField(field)
{
    setReadOnly(field->isReadOnly());
    setPasswordChar(field->getPasswordChar());
    copyListeners(m_listeners, field->enumTextChangeListeners());
}

void CCoreEditField::setReadOnly(bool readOnly)
{
    winapi::SendMessageW(getHandle(), winapi::EM_SETREADONLY, readOnly ? 1 : 0, 0);
}

void CCoreEditField::paste()
{
    winapi::SendMessageW(getHandle(), winapi::WM_PASTE, 0, 0);
}

// Applies only to a control created with ES_PASSWORD. A character of 0 is ignored, because sending
// it would make the control show the typed text in clear.
void CCoreEditField::setPasswordChar(char16_t character)
{
    const winapi::LONG style = winapi::GetWindowLongW(getHandle(), winapi::GWL_STYLE);
    if ((style & winapi::ES_PASSWORD) && character != 0) {
        winapi::SendMessageW(getHandle(), winapi::EM_SETPASSWORDCHAR, character, 0);
    }
}

bool CCoreEditField::handleCommand(winapi::LRESULT*, std::int32_t code, std::int32_t)
{
    if (code == winapi::EN_CHANGE) {
        // A listener may release the portable field, so a reference is held until all of them have
        // been called.
        P<IEditField> keep(m_portableEditField);
        notifyListeners(m_listeners, [this](IEditFieldTextChangeListener* listener) {
            listener->onTextChanged(m_portableEditField);
        });
    }
    return false;
}

LayoutHints CCoreEditField::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    // Three wide letters give the smallest useful field. Kind 1 grows from there to fit the
    // current text, while the remaining kinds ignore the text.
    CSize size = measureTextInWindowFont("MMM");
    if (kind == 1) {
        CSize text = measureTextInWindowFont(getText());
        size = {std::max(size.width, text.width), std::max(size.height, text.height)};
    }
    size = contentToWindowSize(size);
    return {size.width, size.height, true, true};
}

// With an edge of 2 by 2, a text of 30 by 13 gives 36 by 19.
CSize CCoreEditField::contentToWindowSizeImpl(CSize size)
{
    return {size.width + 2 * winapi::GetSystemMetrics(winapi::SM_CXEDGE) + 2,
            size.height + 2 * winapi::GetSystemMetrics(winapi::SM_CYEDGE) + 2};
}

P<CCoreEditArea> CCoreEditArea::create(IEditArea* area, IWin32WindowSystem* system, IValueList*, bool)
{
    // Without ES_AUTOHSCROLL a multi-line control wraps long lines at its width, so a vertical
    // scroll bar is enough.
    winapi::HWND window =
        createNativeControl(area, u"EDIT", winapi::WS_VSCROLL | winapi::ES_AUTOVSCROLL | winapi::ES_MULTILINE,
                            winapi::WS_EX_CLIENTEDGE);
    return createObject<CCoreEditArea>(area, system, window);
}

// Virtual calls made while the base constructors run do not reach this class's setTextImpl, so
// text set by then has not been converted.
CCoreEditArea::CCoreEditArea(IEditArea* area, IWin32WindowSystem* system, winapi::HWND window)
    : CCoreEditField(area, system, window)
{
    // Again, now that the line breaks are converted.
    setText(area->getText());
}

// Puts a CR before each LF that lacks one: "a\nb" becomes "a\r\nb", and text already in that form
// is unchanged, so converting twice does no harm. A lone CR stays alone.
String CCoreEditArea::toNativeLineBreaks(const String& text)
{
    std::u16string out;
    bool afterCR = false;
    for (char16_t c : unitsOf(text)) {
        if (c == u'\n' && !afterCR) {
            out += u'\r';
        }
        out += c;
        afterCR = c == u'\r';
    }
    return fromUnits(out);
}

String CCoreEditArea::fromNativeLineBreaks(const String& text)
{
    const std::u16string in = unitsOf(text);
    std::u16string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Drops a CR only when an LF follows directly, so "a\r\nb" becomes "a\nb". The bounds test
        // keeps a CR at the very end, which has no next character to look at.
        if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n') {
            continue;
        }
        out += in[i];
    }
    return fromUnits(out);
}

// Null text skips the conversion, so that the base still sees it as null.
void CCoreEditArea::setTextImpl(const String& text)
{
    CCoreEditField::setTextImpl(text->isNull() ? text : toNativeLineBreaks(text));
}

String CCoreEditArea::getTextImpl()
{
    return fromNativeLineBreaks(CCoreEditField::getTextImpl());
}

} // namespace orvo::gui::win32
