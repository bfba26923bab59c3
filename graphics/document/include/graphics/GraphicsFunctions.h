#pragma once

// Stateless helpers of the graphics library: key state, menu and tool-bar
// builders, text and gradient drawing, colour and alpha arithmetic, small
// geometric predicates and the user's length unit.

#include "graphics/Geometry.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/string.h>

class wxDC;
class wxMenu;
class wxMenuItem;
class wxTextCtrl;
class wxStaticText;
class wxToolBar;
class wxToolBarToolBase;
class wxWindow;

namespace graphics {

wxWindow* getTopLevelParent(wxWindow* window);

// The modifier keys at the moment of the call, read from one source:
// wxGetKeyState unless a test installed another (GUI thread only).
bool isAltKeyDown();
bool isControlKeyDown();
bool isShiftKeyDown();
// Answers whether WXK_ALT, WXK_CONTROL or WXK_SHIFT is held.
using KeyStateSource = bool (*)(int keyCode);
// Null puts wxGetKeyState back; returns the source it replaces.
KeyStateSource setKeyStateSource(KeyStateSource source);

wxMenuItem* appendMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& accelerator,
                           const wxBitmap* bitmap);
wxMenuItem* appendMenuItemText(wxMenu* menu, int id, const wxString& label);
wxMenuItem* appendMenuItemBitmap(wxMenu* menu, int id, const wxString& label, const wxBitmap& bitmap);
wxMenuItem* appendCheckMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& accelerator);
// Native menus: no owner drawing.
wxMenuItem* appendSubMenu(wxMenu* menu, wxMenu* submenu, const wxString& label, const wxBitmap* bitmap);
// Nothing when the last item already is a separator.
wxMenuItem* appendSeparator(wxMenu* menu);
wxToolBarToolBase* addToolBarTool(wxToolBar* toolbar, int id, const wxString& label,
                                  const wxString& accelerator, const wxBitmap& bitmap);
wxToolBarToolBase* addToolBarItem(wxToolBar* toolbar, int id, const wxString& label, const wxBitmap& bitmap);

// Vertically centred; drawn only when strictly smaller than the rectangle.
void drawTextInRect(wxDC& dc, const wxString& text, const wxRect& rect, int alignment);
void drawMarkedText(wxDC& dc, const wxString& text, bool marked, int x, int y);
// The text as the skin manager's styled text picture (style 2 highlighted).
void drawStyledCaption(wxDC& dc, const wxString& text, const wxRect& rect, bool highlighted,
                       const wxBitmap* bitmap);
void fillGradient(const CGradient& gradient, wxDC& dc, const wxRect& rect);

wxColour scaleColour(const wxColour& colour, double factor);
// A copy whose alpha is min(maximum, the mask's red) at every pixel (0 where
// the mask is smaller).
wxBitmap applyAlphaMask(const wxBitmap& bitmap, const wxBitmap& mask, unsigned char maximum);
wxImage applyAlphaMask(wxImage image, const wxImage& mask, unsigned char maximum);
// A copy with the source's alpha; a source without alpha gives opaque.
wxBitmap copyAlphaChannel(const wxBitmap& bitmap, const wxBitmap& source);
// A copy asking for rendering without antialiasing.
wxFont copyFont(const wxFont& font);
wxPen scalePen(wxDC& dc, const wxPen& pen, double widthMillimetres);

CDoubleSize fitSize(const CDoubleSize& bounds, const CDoubleSize& size);
bool rectsIntersect(const CDoubleRect& a, const CDoubleRect& b);
bool isPointNearRect(const CDoubleRect& rect, const CDoublePoint& point, double margin);
bool circlesOverlap(const CDoublePoint& c1, double d1, const CDoublePoint& c2, double d2);
bool isPointInRotatedRect(const CDoubleRect& rect, double degrees, const CDoublePoint& point);

// 1 metric, 2 U.S., 0 unknown (the locale's LC_MEASUREMENT).
int getMeasurementSystem();
wxString formatNumber(double x, int width, int decimals);
void setNumberValue(double x, wxTextCtrl* control, int width, int decimals);
wxString getUnitName(bool longForm);
wxString formatLength(double millimetres, bool withUnit, int width, int decimals);
void showValueInLocaleUnit(double millimetres, wxTextCtrl* control, wxStaticText* label);
void showValueInPixels(double value, wxTextCtrl* control, wxStaticText* label);
double parseNumberInRange(wxTextCtrl* control, double minimum, double maximum);
double parseLengthInLocaleUnit(wxTextCtrl* control, double minimum, double maximum);

// Throws wxutil::CWXError for a type outside 0..5.
wxString ArrangeTypeToStr(int type);

namespace detail {
// For tests: the measurement system the unit functions use; -1 asks the
// locale again.
void overrideMeasurementSystem(int system);
} // namespace detail

} // namespace graphics
