/*
 * Draws onto a target DC and alters what passes through: forced pens and brushes, white drawing
 * for masks, greyscale colours, and text laid character by character round a centre. CEffectDC
 * hands its calls to CImpl, which keeps the modes and overrides some calls of CForwardingDCImpl. A
 * call qualified with CForwardingDCImpl:: skips these filters and reaches the target directly.
 * Colours are converted when a pen, brush or text colour is set, not when it is used, so a mode
 * must be switched on before them.
 */
#include "graphics/EffectDC.h"

#include "graphics/ForwardingDCImpl.h"

#include <wx/image.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <numbers>

namespace graphics {

namespace {

// 2 pi - pi / 20: a turn counts as complete a little early.
constexpr double kTurnLimit = 6.126105674500097;
// Tested once per call, on the starting radius; smaller circles get no text.
constexpr double kMinimumRadius = 15;

// Luma weights for red, green and blue; they sum to 1, so the weighted mean stays within 0 to 255.
wxColour grey(const wxColour& colour)
{
    return toGreyscale(colour, 0.299, 0.587, 0.114, 255);
}

// Built on first use, so it does not depend on the order in which static objects are initialised.
const wxColour& white()
{
    static const wxColour colour(255, 255, 255, 255);
    return colour;
}

} // namespace

// Holds the state behind CEffectDC, which reads and writes the fields directly. Pen, brush, font
// and text colour themselves live in the target.
class CEffectDC::CImpl : public CForwardingDCImpl {
public:
    CImpl(wxDC* owner, wxDC& target, bool offscreen) : CForwardingDCImpl(owner, target)
    {
        if (offscreen) {
            ppi = wxSize(kDocumentPPI, kDocumentPPI);
        }
    }

    // A positive ppi.x decides for the own resolution; otherwise the target is asked each time.
    wxSize GetPPI() const override { return ppi.x > 0 ? ppi : CForwardingDCImpl::GetPPI(); }

    // A forced pen wins by dropping the call, then mask mode comes before greyscale. An invalid
    // pen is passed on as it is, because it has no colour to convert.
    void SetPen(const wxPen& pen) override
    {
        if (penForced) {
            return;
        }
        if (pen.IsOk() && maskMode) {
            CForwardingDCImpl::SetPen(wxPen(white(), pen.GetWidth(), pen.GetStyle()));
        } else if (pen.IsOk() && greyscale) {
            CForwardingDCImpl::SetPen(wxPen(grey(pen.GetColour()), pen.GetWidth(), pen.GetStyle()));
        } else {
            CForwardingDCImpl::SetPen(pen);
        }
    }

    // Same precedence as SetPen: forced, mask, greyscale, unchanged.
    void SetBrush(const wxBrush& brush) override
    {
        if (brushForced) {
            return;
        }
        if (brush.IsOk() && maskMode) {
            CForwardingDCImpl::SetBrush(wxBrush(white(), brush.GetStyle()));
        } else if (brush.IsOk() && greyscale) {
            CForwardingDCImpl::SetBrush(wxBrush(grey(brush.GetColour()), brush.GetStyle()));
        } else {
            CForwardingDCImpl::SetBrush(brush);
        }
    }

    // Without mask or greyscale the colour is made opaque: (10, 20, 30, 128) is set as (10, 20,
    // 30, 255).
    void SetTextForeground(const wxColour& colour) override
    {
        if (maskMode) {
            CForwardingDCImpl::SetTextForeground(white());
        } else if (!colour.IsOk()) {
            CForwardingDCImpl::SetTextForeground(colour);
        } else if (greyscale) {
            CForwardingDCImpl::SetTextForeground(grey(colour));
        } else {
            CForwardingDCImpl::SetTextForeground(wxColour(colour.Red(), colour.Green(), colour.Blue(), 255));
        }
    }

    // With caching on, a font whose native description equals the last one is not set again. The
    // comparison knows only fonts that came through here, so none may be set on the target
    // directly meanwhile.
    void SetFont(const wxFont& font) override
    {
        if (fontCaching && font.IsOk()) {
            const wxString description = font.GetNativeFontInfoDesc();
            if (description == fontDescription) {
                return;
            }
            fontDescription = description;
        }
        CForwardingDCImpl::SetFont(font);
    }

    // In mask mode the bitmap's coverage is drawn instead of its colours: from the alpha channel,
    // else from the mask, else as a full white rectangle.
    void DoDrawBitmap(const wxBitmap& bitmap, wxCoord x, wxCoord y, bool useMask) override
    {
        if (!maskMode || !bitmap.IsOk()) {
            CForwardingDCImpl::DoDrawBitmap(bitmap, x, y, useMask);
            return;
        }
        const wxImage image = bitmap.ConvertToImage();
        const int w = image.GetWidth();
        const int h = image.GetHeight();
        if (image.HasAlpha()) {
            wxImage coverage(w, h, false);
            coverage.SetAlpha();
            const unsigned char* alpha = image.GetAlpha();
            unsigned char* rgb = coverage.GetData();
            unsigned char* outAlpha = coverage.GetAlpha();
            for (long i = 0, n = long(w) * h; i < n; ++i) {
                rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = alpha[i];
                outAlpha[i] = alpha[i];
            }
            CForwardingDCImpl::DoDrawBitmap(wxBitmap(coverage), x, y, useMask);
        } else if (image.HasMask()) {
            wxImage coverage(w, h, false);
            unsigned char* rgb = coverage.GetData();
            for (int py = 0; py < h; ++py) {
                for (int px = 0; px < w; ++px) {
                    // The image has no alpha here, so the mask colour alone decides and the
                    // threshold has no effect.
                    const unsigned char value = image.IsTransparent(px, py, 128) ? 0 : 255;
                    unsigned char* pixel = rgb + 3 * (long(py) * w + px);
                    pixel[0] = pixel[1] = pixel[2] = value;
                }
            }
            CForwardingDCImpl::DoDrawBitmap(wxBitmap(coverage), x, y, false);
        } else {
            // These are the filtered setters, so a forced pen or brush stays in place.
            SetBrush(wxBrush(white(), wxBRUSHSTYLE_SOLID));
            SetPen(wxPen(white(), 1, wxPENSTYLE_SOLID));
            CForwardingDCImpl::DoDrawRectangle(x, y, w, h);
        }
    }

    // In text path mode x and y are ignored: the text continues where the previous call stopped,
    // so successive calls form one running line. Once the path has ended, further text is dropped
    // until setTextPathMode is called again.
    void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override
    {
        if (!textPathMode) {
            CForwardingDCImpl::DoDrawText(text, x, y);
            return;
        }
        if (textPathEnded) {
            return;
        }
        const TextPathResult result =
            drawRotatedText(text, int(textOrigin.x), int(textOrigin.y), textAdvance, textAngle, textTurn);
        textAdvance = result.radius;
        textPathEnded = result.ended;
        textAngle = result.angle;
        textTurn = result.turn;
    }

    // Sets each character at the current angle on the circle, then advances the angle; with y
    // pointing down the text runs clockwise. After nearly a full turn the radius shrinks by the
    // character's height, which winds the text inwards. The result carries radius, angle and turn,
    // so the next call can go on from there.
    TextPathResult drawRotatedText(const wxString& text, int cx, int cy, double radius, double angle,
                                   double turn)
    {
        if (radius < kMinimumRadius) {
            return {radius, angle, turn, true};
        }
        const double k = 1.0 / radius;
        bool ended = false;
        CDoublePoint p(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
            const wxString character(*it);
            wxCoord w = 0;
            wxCoord h = 0;
            CForwardingDCImpl::DoGetTextExtent(character, &w, &h);
            // The baseline follows the circle: at the top, where the angle is 270 degrees, the
            // rotation is 0 and the character stands upright.
            CForwardingDCImpl::DoDrawRotatedText(character, wxCoord(std::floor(p.x)),
                                                 wxCoord(std::floor(p.y)), 270 - radiansToDegrees(angle));
            // Arc length divided by radius, with a tenth of the width as spacing: a character 10
            // wide on radius 100 advances 0.11 radians.
            const double step = w * 1.1 * k;
            turn += step;
            angle += step;
            if (angle > 2 * std::numbers::pi) {
                angle -= 2 * std::numbers::pi;
            }
            // `angle` is the position on the circle, `turn` the distance covered on this ring.
            // Subtracting a full turn leaves a small negative rest (6.2 becomes about -0.08), so
            // the next ring ends near the same position as this one.
            if (turn > kTurnLimit) {
                turn -= 2 * std::numbers::pi;
                // No room for a further ring: the character just drawn is the last and the rest of
                // the text is left out.
                if (radius - h <= 0) {
                    ended = true;
                    break;
                }
                radius -= h;
            }
            p = CDoublePoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        }
        return {radius, angle, turn, ended};
    }

    // The flag is set first so that the setters below already see mask mode. Switching off leaves
    // the white pen, brush and text colour in the target until others are set.
    void setMaskMode(bool on)
    {
        maskMode = on;
        if (on) {
            SetTextForeground(white());
            SetBrush(wxBrush(white(), wxBRUSHSTYLE_SOLID));
            SetPen(wxPen(white(), 1, wxPENSTYLE_SOLID));
        }
    }

    bool maskMode = false;
    bool greyscale = false;
    bool penForced = false;
    bool brushForced = false;
    bool textPathMode = false;
    bool fontCaching = false;
    // Set when the rings have run out of room; DoDrawText then draws nothing.
    bool textPathEnded = false;
    double textAngle = 0;
    // The radius of the current ring, despite the name.
    double textAdvance = 0;
    // Radians covered on the current ring, compared with kTurnLimit.
    double textTurn = 0;
    CDoublePoint textOrigin;
    wxString fontDescription;
    // (0, 0): the target's.
    wxSize ppi;
};

// wxDC takes ownership of the returned object and deletes it.
wxDCImpl* CEffectDC::createImpl(wxDC* owner, wxDC& target, bool offscreen)
{
    return new CImpl(owner, target, offscreen);
}

CEffectDC::CEffectDC(wxDC& target, bool offscreen) : wxDC(createImpl(this, target, offscreen)) {}

CEffectDC::~CEffectDC() = default;

// The cast holds because the constructor installs a CImpl.
CEffectDC::CImpl& CEffectDC::impl() const
{
    return *static_cast<CImpl*>(m_pimpl);
}

bool CEffectDC::hasBrushOverride() const
{
    return impl().brushForced;
}

bool CEffectDC::hasPenOverride() const
{
    return impl().penForced;
}

// The forced brush goes past the filter, so neither mask mode nor greyscale recolours it. Null
// lifts the override, but the brush stays in the target until the next SetBrush.
void CEffectDC::setBrushOverride(const wxBrush* brush)
{
    impl().brushForced = brush != nullptr;
    if (brush) {
        impl().CForwardingDCImpl::SetBrush(*brush);
    }
}

const wxBrush& CEffectDC::getBrush() const
{
    return impl().GetBrush();
}

// Works like setBrushOverride: the pen is not recoloured, and null only reopens SetPen.
void CEffectDC::setPenOverride(const wxPen* pen)
{
    impl().penForced = pen != nullptr;
    if (pen) {
        impl().CForwardingDCImpl::SetPen(*pen);
    }
}

const wxPen& CEffectDC::getPen() const
{
    return impl().GetPen();
}

void CEffectDC::setMaskMode(bool on)
{
    impl().setMaskMode(on);
}

bool CEffectDC::isMaskMode() const
{
    return impl().maskMode;
}

void CEffectDC::setResolution(const wxSize& ppi)
{
    impl().ppi = ppi;
}

wxSize CEffectDC::getResolution() const
{
    return impl().GetPPI();
}

// Takes the target's present font as the last one set, so setting the same font next is already
// skipped.
void CEffectDC::setFontCaching(bool on)
{
    impl().fontCaching = on;
    if (on) {
        const wxFont& font = impl().GetFont();
        impl().fontDescription = font.IsOk() ? font.GetNativeFontInfoDesc() : wxString();
    }
}

bool CEffectDC::isFontCaching() const
{
    return impl().fontCaching;
}

// Affects pens, brushes and text colours set from now on; bitmaps are not converted.
void CEffectDC::setGreyscale(bool on)
{
    impl().greyscale = on;
}

bool CEffectDC::isGreyscale() const
{
    return impl().greyscale;
}

// Clears the end mark but keeps angle, radius and turn, which therefore carry over from earlier
// text.
void CEffectDC::setTextPathMode(bool on)
{
    impl().textPathMode = on;
    impl().textPathEnded = false;
}

bool CEffectDC::isTextPathMode() const
{
    return impl().textPathMode;
}

void CEffectDC::setTextAngle(double radians)
{
    impl().textAngle = radians;
}

double CEffectDC::getTextAngle() const
{
    return impl().textAngle;
}

void CEffectDC::setTextAdvance(double radius)
{
    impl().textAdvance = radius;
}

double CEffectDC::getTextAdvance() const
{
    return impl().textAdvance;
}

void CEffectDC::setTextOrigin(const CDoublePoint& centre)
{
    impl().textOrigin = centre;
}

CDoublePoint CEffectDC::getTextOrigin() const
{
    return impl().textOrigin;
}

// Starts a fresh ring and discards the result, so the running state of text path mode is
// untouched.
void CEffectDC::drawTextAt(const wxString& text, int centreX, int centreY, double radius, double angle)
{
    drawRotatedText(text, centreX, centreY, radius, angle, 0);
}

// The halo is the text drawn at the nine offsets from -1 to 1 in both directions; the text proper
// must come last to lie on top. Its colour stays set afterwards.
void CEffectDC::drawHaloText(const wxString& text, int x, int y, const wxColour& textColour,
                             const wxColour& haloColour)
{
    SetTextForeground(haloColour);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            drawTextLines(text, x + dx, y + dy);
        }
    }
    SetTextForeground(textColour);
    drawTextLines(text, x, y);
}

TextPathResult CEffectDC::drawRotatedText(const wxString& text, int centreX, int centreY, double radius,
                                          double angle, double turn)
{
    return impl().drawRotatedText(text, centreX, centreY, radius, angle, turn);
}

// The tokenizer skips empty lines, since a newline counts as white space. Each line moves y down
// by its own height.
void CEffectDC::drawTextLines(const wxString& text, int x, int y)
{
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        DrawText(line, x, y);
        y += GetTextExtent(line).GetHeight();
    }
}

wxDC& CEffectDC::getTarget() const
{
    return impl().getTarget();
}

// Follows nested effect DCs down to the first DC of another kind; a DC that is no CEffectDC is
// returned itself.
wxDC& CEffectDC::unwrap(wxDC& dc)
{
    wxDC* current = &dc;
    while (auto* effect = dynamic_cast<CEffectDC*>(current)) {
        current = &effect->getTarget();
    }
    return *current;
}

// Mask mode comes first because switching it on sets a white pen and brush, which the source's
// overrides must then replace. An override that the source lacks is not lifted here.
void CEffectDC::takeOverFrom(const IEffectDC& source)
{
    setMaskMode(source.isMaskMode());
    if (source.hasPenOverride()) {
        impl().penForced = true;
        impl().CForwardingDCImpl::SetPen(source.getPen());
    }
    if (source.hasBrushOverride()) {
        impl().brushForced = true;
        impl().CForwardingDCImpl::SetBrush(source.getBrush());
    }
}

} // namespace graphics
