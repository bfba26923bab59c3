#pragma once

// Effect drawing contexts: wx DCs that can turn everything drawn on them white
// (mask mode), into greys, force a pen or brush, skip re-selecting an equal
// font, and lay text on a spiral. Effects act when a pen, brush, text colour or
// font is selected and when text or a bitmap is drawn; switching a mode off
// restores nothing. Lines, shapes and rotated text use what was selected.
//
// wx 3.2 DCs are facades over a wxDCImpl, so the effects live in an
// implementation that decorates the implementation of a wrapped DC; the
// effect DC itself is a plain wxDC built over it. IEffectDC is reached from
// the wxDC by dynamic_cast. GUI thread only.

#include "graphics/Geometry.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include <type_traits>

namespace graphics {

class IEffectDC {
public:
    virtual ~IEffectDC() = default;
    virtual bool hasBrushOverride() const = 0;
    virtual bool hasPenOverride() const = 0;
    // Forces the brush (selected at once, bypassing mask and greyscale mode),
    // or with null releases it; the forced brush stays selected until the next
    // SetBrush.
    virtual void setBrushOverride(const wxBrush* brush) = 0;
    virtual const wxBrush& getBrush() const = 0;
    virtual void setPenOverride(const wxPen* pen) = 0;
    virtual const wxPen& getPen() const = 0;
    // On: selects white text, a white brush and a white pen through the
    // effects (a forced pen or brush stays). Off restores nothing.
    virtual void setMaskMode(bool on) = 0;
    virtual bool isMaskMode() const = 0;
    // What GetPPI reports; offscreen effect DCs start at 96 x 96, the others
    // report the wrapped DC's resolution until set.
    virtual void setResolution(const wxSize& ppi) = 0;
    virtual wxSize getResolution() const = 0;
};

struct TextPathResult {
    double radius = 0;
    double angle = 0;
    double turn = 0;
    bool ended = false;
};

// An effect DC over any wx DC (not owned; it must outlive this one). The
// instances below build their own wrapped DC.
class CEffectDC : public wxDC, public virtual IEffectDC {
public:
    static constexpr int kDocumentPPI = 96;

    // `offscreen`: the resolution starts at 96 ppi instead of the target's.
    explicit CEffectDC(wxDC& target, bool offscreen = true);
    ~CEffectDC() override;
    CEffectDC(const CEffectDC&) = delete;
    CEffectDC& operator=(const CEffectDC&) = delete;

    bool hasBrushOverride() const override;
    bool hasPenOverride() const override;
    void setBrushOverride(const wxBrush* brush) override;
    const wxBrush& getBrush() const override;
    void setPenOverride(const wxPen* pen) override;
    const wxPen& getPen() const override;
    void setMaskMode(bool on) override;
    bool isMaskMode() const override;
    void setResolution(const wxSize& ppi) override;
    wxSize getResolution() const override;

    // On: remembers the native description of the font selected now.
    virtual void setFontCaching(bool on);
    virtual bool isFontCaching() const;
    virtual void setGreyscale(bool on);
    virtual bool isGreyscale() const;
    // Also clears the ended state, in both directions.
    virtual void setTextPathMode(bool on);
    virtual bool isTextPathMode() const;
    virtual void setTextAngle(double radians);
    virtual double getTextAngle() const;
    // The radius of the text circle in pixels.
    virtual void setTextAdvance(double radius);
    virtual double getTextAdvance() const;
    virtual void setTextOrigin(const CDoublePoint& centre);
    virtual CDoublePoint getTextOrigin() const;
    // drawRotatedText with a turn of 0; the text-path state is not touched.
    virtual void drawTextAt(const wxString& text, int centreX, int centreY, double radius, double angle);
    // Nine times in the halo colour around (x, y), then once in the text
    // colour, which stays selected.
    virtual void drawHaloText(const wxString& text, int x, int y, const wxColour& textColour,
                              const wxColour& haloColour);
    // Characters tangential on a circle that spirals one character height
    // inwards with each completed turn. A radius below 15 draws nothing.
    virtual TextPathResult drawRotatedText(const wxString& text, int centreX, int centreY, double radius,
                                           double angle, double turn);
    // Line by line through DrawText; empty lines produce nothing.
    void drawTextLines(const wxString& text, int x, int y);

    // The DC drawn on.
    wxDC& getTarget() const;
    // The innermost DC that is no effect DC.
    static wxDC& unwrap(wxDC& dc);

protected:
    // Takes over mask mode and the forced pen and brush of a source.
    void takeOverFrom(const IEffectDC& source);

private:
    class CImpl;
    static wxDCImpl* createImpl(wxDC* owner, wxDC& target, bool offscreen);
    CImpl& impl() const;
};

namespace detail {

// The DC an instance wraps, built before the effect DC so that it outlives it.
template <class DC, class Arg> struct TWrappedDC;

template <> struct TWrappedDC<wxMemoryDC, wxBitmap&> {
    static constexpr bool offscreen = true;
    explicit TWrappedDC(wxBitmap& bitmap) : dc(bitmap) {}
    wxMemoryDC dc;
};

template <> struct TWrappedDC<wxGCDC, wxMemoryDC&> {
    static constexpr bool offscreen = true;
    explicit TWrappedDC(wxMemoryDC& target) : dc(target) {}
    // A memory DC or an effect DC over one (std::bad_cast otherwise).
    explicit TWrappedDC(wxDC& target) : dc(dynamic_cast<wxMemoryDC&>(CEffectDC::unwrap(target))) {}
    wxGCDC dc;
};

template <> struct TWrappedDC<wxGCDC, wxWindowDC&> {
    static constexpr bool offscreen = false;
    explicit TWrappedDC(wxWindowDC& target) : dc(target) {}
    // A window DC or an effect DC over one (std::bad_cast otherwise).
    explicit TWrappedDC(wxDC& target) : dc(dynamic_cast<wxWindowDC&>(CEffectDC::unwrap(target))) {}
    wxGCDC dc;
};

// The memory DC stays alive beside the graphics DC, so that the drawing keeps
// reaching the bitmap.
template <> struct TWrappedDC<wxGCDC, wxBitmap&> {
    static constexpr bool offscreen = true;
    explicit TWrappedDC(wxBitmap& bitmap) : memory(bitmap), dc(memory) {}
    wxMemoryDC memory;
    wxGCDC dc;
};

template <> struct TWrappedDC<wxPaintDC, wxWindow*> {
    static constexpr bool offscreen = false;
    explicit TWrappedDC(wxWindow* window) : dc(window) {}
    wxPaintDC dc;
};

} // namespace detail

template <class DC, class Arg> class TEffectDCBase : private detail::TWrappedDC<DC, Arg>, public CEffectDC {
    using Wrapped = detail::TWrappedDC<DC, Arg>;

public:
    explicit TEffectDCBase(Arg arg) : Wrapped(arg), CEffectDC(Wrapped::dc, Wrapped::offscreen) {}
    // An effect DC (or plain DC) standing for the argument's kind of DC.
    explicit TEffectDCBase(wxDC& target) requires std::is_constructible_v<Wrapped, wxDC&> &&
        (!std::is_same_v<std::remove_cvref_t<Arg>, wxDC>)
        : Wrapped(target), CEffectDC(Wrapped::dc, Wrapped::offscreen)
    {
    }

    // The wrapped wx DC; drawing on it directly bypasses the effects.
    DC& getWrappedDC() { return Wrapped::dc; }
};

// Takes over mask mode and the forced pen and brush when the argument is an
// effect DC.
template <class DC, class Arg> class TEffectDC : public TEffectDCBase<DC, Arg> {
    using Base = TEffectDCBase<DC, Arg>;

public:
    explicit TEffectDC(Arg arg) : Base(arg)
    {
        using Target = std::remove_pointer_t<std::remove_reference_t<Arg>>;
        if constexpr (std::is_polymorphic_v<Target>) {
            if (const auto* source = dynamic_cast<const IEffectDC*>(&arg)) {
                this->takeOverFrom(*source);
            }
        }
    }
    explicit TEffectDC(wxDC& target) requires std::is_constructible_v<Base, wxDC&> : Base(target)
    {
        if (const auto* source = dynamic_cast<const IEffectDC*>(&target)) {
            this->takeOverFrom(*source);
        }
    }
};

using CMemoryEffectDC = TEffectDC<wxMemoryDC, wxBitmap&>;
using CMemoryGCEffectDC = TEffectDC<wxGCDC, wxMemoryDC&>;
using CWindowGCEffectDC = TEffectDC<wxGCDC, wxWindowDC&>;
using CBitmapGCEffectDC = TEffectDC<wxGCDC, wxBitmap&>;
using CPaintEffectDC = TEffectDCBase<wxPaintDC, wxWindow*>;

} // namespace graphics
