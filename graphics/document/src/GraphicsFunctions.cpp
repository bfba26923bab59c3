/*
 * Gathers helpers for the graphics classes: key state, menus and toolbars, text and bitmap
 * drawing, geometry tests, and lengths shown in the user's unit. Lengths are held in millimetres
 * and converted only when shown or parsed, with getMeasurementSystem choosing the unit for both
 * directions. The shared state is a replaceable key source, an override of the measurement system
 * and a cache of it per thread.
 */
#include "graphics/GraphicsFunctions.h"

#include "graphics/SkinManager.h"
#include "graphics/TransformMatrix.h"
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <utility>

namespace graphics {

namespace {

// A negative value means no override; getMeasurementSystem returns any other value as it is.
std::atomic<int> measurementOverride{-1};

bool toolkitKeyState(int keyCode)
{
    return wxGetKeyState(wxKeyCode(keyCode));
}

// Never null, since setKeyStateSource puts toolkitKeyState in place of a null source; the key
// queries therefore call it without a check.
KeyStateSource keyStateSource = toolkitKeyState;

wxString localized(const char* key, const char* defaultText)
{
    return wxutil::toWxString(orvo::localizeText(key, defaultText));
}

// wxWidgets reads the part of a menu label after a tab as its accelerator, so the tab is left out
// when there is none.
wxString labelWithAccelerator(const wxString& label, const wxString& accelerator)
{
    return accelerator.empty() ? label : label + "\t" + accelerator;
}

} // namespace

// The search begins with the window itself. The result is null for a null window or when no
// top-level window is found up the parent chain.
wxWindow* getTopLevelParent(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (w->IsTopLevel()) {
            return w;
        }
    }
    return nullptr;
}

bool isAltKeyDown()
{
    return keyStateSource(WXK_ALT);
}

bool isControlKeyDown()
{
    return keyStateSource(WXK_CONTROL);
}

bool isShiftKeyDown()
{
    return keyStateSource(WXK_SHIFT);
}

// Returns the previous source so that a caller can put it back later; null restores the toolkit's
// own.
KeyStateSource setKeyStateSource(KeyStateSource source)
{
    const KeyStateSource previous = keyStateSource;
    keyStateSource = source ? source : toolkitKeyState;
    return previous;
}

wxMenuItem* appendMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& accelerator,
                           const wxBitmap* bitmap)
{
    auto* item =
        new wxMenuItem(menu, id, labelWithAccelerator(label, accelerator), wxString(), wxITEM_NORMAL);
    // The bitmap is set before Append, because some ports build the native item at that moment. An
    // invalid bitmap leaves a plain text item.
    if (bitmap && bitmap->IsOk()) {
        item->SetBitmap(*bitmap);
    }
    return menu->Append(item);
}

wxMenuItem* appendMenuItemText(wxMenu* menu, int id, const wxString& label)
{
    return appendMenuItem(menu, id, label, wxString(), nullptr);
}

wxMenuItem* appendMenuItemBitmap(wxMenu* menu, int id, const wxString& label, const wxBitmap& bitmap)
{
    return appendMenuItem(menu, id, label, wxString(), &bitmap);
}

wxMenuItem* appendCheckMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& accelerator)
{
    auto* item = new wxMenuItem(menu, id, labelWithAccelerator(label, accelerator), wxString(), wxITEM_CHECK);
    return menu->Append(item);
}

wxMenuItem* appendSubMenu(wxMenu* menu, wxMenu* submenu, const wxString& label, const wxBitmap* bitmap)
{
    // The item takes the submenu with it, so the parent menu owns both after Append.
    auto* item = new wxMenuItem(menu, wxID_ANY, label, wxString(), wxITEM_NORMAL, submenu);
    if (bitmap && bitmap->IsOk()) {
        item->SetBitmap(*bitmap);
    }
    return menu->Append(item);
}

wxMenuItem* appendSeparator(wxMenu* menu)
{
    size_t count = menu->GetMenuItemCount();
    // Prevents two separators in a row and returns null then. The count is tested first because
    // count - 1 would wrap around for an empty menu.
    if (count > 0 && menu->FindItemByPosition(count - 1)->IsSeparator()) {
        return nullptr;
    }
    return menu->AppendSeparator();
}

wxToolBarToolBase* addToolBarTool(wxToolBar* toolbar, int id, const wxString& label,
                                  const wxString& accelerator, const wxBitmap& bitmap)
{
    // The label is passed again as the tooltip, there without the accelerator.
    return toolbar->AddTool(id, labelWithAccelerator(label, accelerator), bitmap, wxNullBitmap, wxITEM_NORMAL,
                            label, wxString());
}

wxToolBarToolBase* addToolBarItem(wxToolBar* toolbar, int id, const wxString& label, const wxBitmap& bitmap)
{
    return addToolBarTool(toolbar, id, label, wxString(), bitmap);
}

// Draws nothing unless the text is strictly smaller than the rectangle both ways. In a rectangle
// 100 wide, a text of 40 starts at 60 when right aligned and at 30 when centred; any other
// alignment value puts it at the left edge.
void drawTextInRect(wxDC& dc, const wxString& text, const wxRect& rect, int alignment)
{
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    if (!(w < rect.width && h < rect.height)) {
        return;
    }
    int y = rect.y + (rect.height - h) / 2;
    int x = rect.x;
    if (alignment == wxALIGN_RIGHT) {
        x = rect.x + rect.width - w;
    } else if (alignment == wxALIGN_CENTER) {
        x = rect.x + (rect.width - w) / 2;
    }
    dc.DrawText(text, x, y);
}

void drawMarkedText(wxDC& dc, const wxString& text, bool marked, int x, int y)
{
    wxFont font(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, marked ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_LIGHT,
                false, "Arial");
    wxString shown = marked ? text + "*" : text;
    // The font has to be set before the text is measured, or the white box would be sized for
    // another font.
    dc.SetFont(font);
    dc.SetTextForeground(marked ? *wxRED : wxColour(128, 128, 128));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(shown, &w, &h);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(*wxWHITE, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x, y, w + 4, h + 1);
    dc.DrawText(shown, x + 2, y + 1);
}

// Stacks the bitmap above the caption picture and centres the pair. In a rectangle 60 high at y 0,
// a bitmap of 22 and a text picture of 16 total 38, so the bitmap starts at 30 - 19 = 11 and the
// text at 33. A part that does not fit is left out.
void drawStyledCaption(wxDC& dc, const wxString& text, const wxRect& rect, bool highlighted,
                       const wxBitmap* bitmap)
{
    const wxBitmap* styled =
        CSkinManager::getInstance()->GetStyledText(text, highlighted ? 2 : 1, rect.width);
    const wxBitmap& textPicture = styled ? *styled : wxNullBitmap;
    // The text picture's height counts here even if the picture turns out too wide to be shown.
    bool showBitmap = bitmap && bitmap->IsOk() &&
                      (textPicture.IsOk() ? textPicture.GetHeight() : 0) + bitmap->GetHeight() < rect.height;
    bool showText = !text.empty() && textPicture.IsOk() && textPicture.GetHeight() < rect.height &&
                    textPicture.GetWidth() < rect.width;
    int total = (showBitmap ? bitmap->GetHeight() : 0) + (showText ? textPicture.GetHeight() : 0);
    int cx = rect.x + rect.width / 2;
    int cy = rect.y + rect.height / 2;
    int top = int(std::floor(cy - total / 2.0));
    if (showBitmap) {
        dc.DrawBitmap(*bitmap, cx - bitmap->GetWidth() / 2, top, true);
        top += bitmap->GetHeight();
    }
    if (showText) {
        dc.DrawBitmap(textPicture, cx - textPicture.GetWidth() / 2, top, true);
    }
}

void fillGradient(const CGradient& gradient, wxDC& dc, const wxRect& rect)
{
    switch (gradient.direction) {
    case 0:
        dc.GradientFillLinear(rect, gradient.start, gradient.end, wxSOUTH);
        break;
    case 2: {
        // Two gradients meet in the middle with a jump from start to end colour. The lower part
        // takes the remainder, so a height of 21 splits into 10 and 11 and no row stays unpainted.
        int upper = rect.height / 2;
        dc.GradientFillLinear(wxRect(rect.x, rect.y, rect.width, upper), scaleColour(gradient.start, 1.2),
                              gradient.start, wxSOUTH);
        dc.GradientFillLinear(wxRect(rect.x, rect.y + upper, rect.width, rect.height - upper), gradient.end,
                              scaleColour(gradient.end, 0.8), wxSOUTH);
        break;
    }
    default:
        // Value 1 (a checkerboard prepared off-screen) shows nothing.
        break;
    }
}

// Scales the channels, cuts off fractions and clamps: 230 times 1.2 is 276 and becomes 255. The
// result is opaque whatever alpha the colour had.
wxColour scaleColour(const wxColour& c, double factor)
{
    auto scale = [factor](unsigned char v) { return std::clamp(int(v * factor), 0, 255); };
    return wxColour(scale(c.Red()), scale(c.Green()), scale(c.Blue()), 255);
}

// Replaces the image's alpha by the mask's red channel, capped at maximum: with 200, a red of 255
// gives 200 and a red of 90 stays 90. Pixels the mask does not cover become transparent, so an
// invalid mask hides the whole image.
wxImage applyAlphaMask(wxImage image, const wxImage& mask, unsigned char maximum)
{
    if (!image.IsOk()) {
        return image;
    }
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    image.UnShare(); // its alpha is written below
    if (!image.HasAlpha()) {
        image.InitAlpha();
    }
    const int maskWidth = mask.IsOk() ? mask.GetWidth() : 0;
    const int maskHeight = mask.IsOk() ? mask.GetHeight() : 0;
    const int inside = std::min(w, maskWidth);
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < h; ++y) {
        unsigned char* row = alpha + std::size_t(y) * std::size_t(w);
        int x = 0;
        if (y < maskHeight) {
            const unsigned char* red = mask.GetData() + std::size_t(y) * std::size_t(maskWidth) * 3;
            for (; x < inside; ++x) {
                row[x] = std::min(red[std::size_t(x) * 3], maximum);
            }
        }
        // x is where the mask ended. With an image 10 wide and a mask 6 wide, pixels 6 to 9 are
        // cleared; below the mask x is still 0 and the whole row is.
        std::fill(row + x, row + w, 0);
    }
    return image;
}

wxBitmap applyAlphaMask(const wxBitmap& bitmap, const wxBitmap& mask, unsigned char maximum)
{
    if (!bitmap.IsOk()) {
        return wxBitmap();
    }
    const wxImage masked =
        applyAlphaMask(bitmap.ConvertToImage(), mask.IsOk() ? mask.ConvertToImage() : wxImage(), maximum);
    return wxBitmap(masked, 32);
}

// Pixels outside the source become opaque, as do all of them when the source has no alpha. This is
// the opposite of applyAlphaMask, which makes uncovered pixels transparent.
wxBitmap copyAlphaChannel(const wxBitmap& bitmap, const wxBitmap& source)
{
    wxImage image = bitmap.ConvertToImage();
    wxImage sourceImage = source.ConvertToImage();
    if (!image.HasAlpha()) {
        image.InitAlpha();
    }
    const bool hasAlpha = sourceImage.HasAlpha();
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            bool inside = x < sourceImage.GetWidth() && y < sourceImage.GetHeight();
            image.SetAlpha(x, y, hasAlpha && inside ? sourceImage.GetAlpha(x, y) : 255);
        }
    }
    return wxBitmap(image, 32);
}

wxFont copyFont(const wxFont& font)
{
    // Pango font descriptions carry no antialiasing quality: text pictures
    // drawn with the copy switch antialiasing off where they are drawn.
    wxFont copy(font);
    // Copied fonts share their data; this gives the copy its own.
    copy.UnShare();
    return copy;
}

// Converts millimetres to device pixels through inches and rounds to the nearest: 0.5 mm at 96 PPI
// is 1.89, so 2 pixels. A width of practically zero returns the pen unchanged.
wxPen scalePen(wxDC& dc, const wxPen& pen, double widthMillimetres)
{
    if (std::fabs(widthMillimetres) < 0.0001) {
        return pen;
    }
    double pixels = widthMillimetres * dc.GetPPI().x * 0.03937007874015748;
    return wxPen(pen.GetColour(), int(std::floor(pixels + 0.5)), pen.GetStyle());
}

// The smaller ratio wins, so the proportions are kept and both sides fit. Bounds of 100 by 50 and
// a size of 40 by 40 give 1.25 and thus 50 by 50; small sizes are enlarged too. Both sides of size
// must be non-zero.
CDoubleSize fitSize(const CDoubleSize& bounds, const CDoubleSize& size)
{
    double f = std::min(bounds.width / size.width, bounds.height / size.height);
    return CDoubleSize(size.width * f, size.height * f);
}

bool rectsIntersect(const CDoubleRect& a, const CDoubleRect& b)
{
    return a.intersects(b);
}

// The margin m is the total growth per axis: 4 widens the rectangle by 2 on each side.
bool isPointNearRect(const CDoubleRect& r, const CDoublePoint& p, double m)
{
    return CDoubleRect(r.x - m / 2, r.y - m / 2, r.width + m, r.height + m).containsPoint(p);
}

// Takes diameters, not radii. Diameters of 10 and 6 overlap at a centre distance below 8; circles
// that just touch do not count.
bool circlesOverlap(const CDoublePoint& c1, double d1, const CDoublePoint& c2, double d2)
{
    return c1.subtract(c2).length() < d1 / 2 + d2 / 2;
}

// Turns the point back by the angle about the rectangle's centre and tests it against the
// unrotated rectangle, which avoids a test against slanted edges. The two translations keep the
// centre fixed.
bool isPointInRotatedRect(const CDoubleRect& rect, double degrees, const CDoublePoint& point)
{
    CDoublePoint c = rect.getCenter();
    CMatrixStack stack;
    stack.push(CTransformMatrix::translationTo(c));
    stack.push(CTransformMatrix::rotation(degreesToRadians(-degrees)));
    stack.push(CTransformMatrix::translationTo(-c));
    return rect.containsPoint(CTransformMatrix::transformPoint(stack, point));
}

void detail::overrideMeasurementSystem(int system)
{
    measurementOverride.store(system);
}

namespace {

int readMeasurementSystem()
{
    // The user's setting, read without touching the process's own locale.
    locale_t user = newlocale(LC_MEASUREMENT_MASK, "", locale_t(0));
    if (user == locale_t(0)) {
        return 0;
    }
    const char* value = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, user);
    int result = 0;
    if (value) {
        // The locale item is a number stored in the first byte, not a digit character. Everything
        // but 1 and 2 becomes 0, which the callers show as millimetres.
        result = value[0] == 1 ? 1 : (value[0] == 2 ? 2 : 0);
    }
    // value points into the locale's data, so the locale is freed only after it has been read.
    freelocale(user);
    return result;
}

// What newlocale(LC_MEASUREMENT_MASK, "") depends on.
std::string measurementLocaleKey()
{
    std::string key;
    for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG", "LOCPATH"}) {
        const char* value = std::getenv(name);
        key += value ? value : "";
        // The line break keeps the variables apart; without it, the same value moved from LC_ALL
        // to LANG would give an equal key. Unset and empty variables are treated alike.
        key += '\n';
    }
    return key;
}

} // namespace

int getMeasurementSystem()
{
    int forced = measurementOverride.load();
    if (forced >= 0) {
        return forced;
    }
    // Rulers ask for every label; loading a locale each time cost more than
    // drawing them. Asked again when the environment changes.
    thread_local std::string cachedKey;
    // -1 forces the first reading. Readings are 0 or more, so an unknown system is cached as well.
    // Being per thread, the cache needs no lock.
    thread_local int cached = -1;
    std::string key = measurementLocaleKey();
    if (cached < 0 || key != cachedKey) {
        cached = readMeasurementSystem();
        cachedKey = std::move(key);
    }
    return cached;
}

// A width of 0 gives plain "%f" output with six decimals, ignoring decimals and the locale's
// separator. Otherwise 1.5 with width 8 and 2 decimals becomes four spaces and 1.50, with the
// separator exchanged; a negative width aligns left.
wxString formatNumber(double x, int width, int decimals)
{
    char buffer[512];
    if (width == 0) {
        std::snprintf(buffer, sizeof buffer, "%f", x);
        return wxString::FromAscii(buffer);
    }
    // The limits keep the text within the buffer: the largest double has 309 digits, which with
    // sign, point and 100 decimals makes 411 characters.
    width = std::clamp(width, -100, 100);
    decimals = std::clamp(decimals, 0, 100);
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, x);
    wxString text = wxString::FromAscii(buffer);
    wxString separator = wxutil::getLocaleDecimalSeparator();
    if (separator != ".") {
        text.Replace(".", separator);
    }
    return text;
}

void setNumberValue(double x, wxTextCtrl* control, int width, int decimals)
{
    control->SetValue(formatNumber(x, width, decimals));
}

wxString getUnitName(bool longForm)
{
    switch (getMeasurementSystem()) {
    case 1:
        return localized("graphics.Unit.cm", "cm");
    case 2:
        return longForm ? localized("graphics.Unit.Inches", "inches")
                        : localized("graphics.Unit.InchesShort", "\"");
    default:
        return localized("graphics.Unit.mm", "mm");
    }
}

// Adjusts the decimals to the unit so that the precision stays similar. With decimals 1, 123.4 mm
// is shown as 123.4 in millimetres, 12 in centimetres and 4.86 in inches.
wxString formatLength(double millimetres, bool withUnit, int width, int decimals)
{
    wxString text;
    switch (getMeasurementSystem()) {
    case 1:
        text = formatNumber(millimetres / 10, width, decimals >= 1 ? decimals - 1 : decimals);
        break;
    case 2:
        text = formatNumber(millimetres * 0.03937007874015748, width, decimals + 1);
        break;
    default:
        text = formatNumber(millimetres, width, decimals);
        break;
    }
    if (withUnit) {
        text += " " + getUnitName(false);
    }
    return text;
}

// Puts the bare number into the field and the unit's long name into the label: 25.4 mm appears as
// 25.40, 2.54 or 1.000. The width of 1 rather than 0 makes formatNumber honour the decimals.
void showValueInLocaleUnit(double millimetres, wxTextCtrl* control, wxStaticText* label)
{
    switch (getMeasurementSystem()) {
    case 1:
        control->SetValue(formatNumber(millimetres / 10, 1, 2));
        break;
    case 2:
        control->SetValue(formatNumber(millimetres * 0.03937007874015748, 1, 3));
        break;
    default:
        control->SetValue(formatNumber(millimetres, 1, 2));
        break;
    }
    label->SetLabel(getUnitName(true));
}

void showValueInPixels(double value, wxTextCtrl* control, wxStaticText* label)
{
    control->SetValue(formatNumber(value, 1, 2));
    label->SetLabel(localized("graphics.ArrangeType.Pixels", "Pixels"));
}

// Returns 0 when parsing fails, whatever the range is.
double parseNumberInRange(wxTextCtrl* control, double minimum, double maximum)
{
    double value = 0;
    if (!parseDouble(control->GetValue(), value, minimum, maximum)) {
        return 0;
    }
    return value;
}

// Reverses showValueInLocaleUnit and returns millimetres. The limits apply to the number as typed,
// before conversion: a maximum of 100 allows 2540 mm when the unit is inches.
double parseLengthInLocaleUnit(wxTextCtrl* control, double minimum, double maximum)
{
    double value = parseNumberInRange(control, minimum, maximum);
    switch (getMeasurementSystem()) {
    case 1:
        return value * 10;
    case 2:
        return value * 25.4;
    default:
        return value;
    }
}

wxString ArrangeTypeToStr(int type)
{
    static constexpr const char* kKeys[][2] = {
        {"graphics.ArrangeType.Center", "Center"},
        {"graphics.ArrangeType.CenterVertical", "Center (Vertical)"},
        {"graphics.ArrangeType.CenterHorizontal", "Center (Horizontal)"},
        {"graphics.ArrangeType.Fitto", "Fit to"},
        {"graphics.ArrangeType.FittoVertical", "Fit to (Vertical)"},
        {"graphics.ArrangeType.FittoHorizontal", "Fit to (Horizontal)"},
    };
    // The type indexes the table above, so this bound and the order of the entries must change
    // together with the type values.
    if (type < 0 || type > 5) {
        throw wxutil::CWXError("ArrangeTypeToStr. Unknwown arrange type:");
    }
    return localized(kKeys[type][0], kKeys[type][1]);
}

} // namespace graphics
