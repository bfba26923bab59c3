#pragma once

// What the drag tests share: modifier keys held for a scope (through the
// graphics library's key-state source), synthetic pages of rectangles, drag
// infos for a selection, view transforms and the finite-geometry check.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/components/DragController.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/defs.h>
#include <wx/image.h>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace dragtest {

using namespace graphics;
using namespace graphics::components;

// The keys the replaced source answers with; none outside a Keys scope.
struct HeldKeys {
    bool alt = false;
    bool control = false;
    bool shift = false;
};

inline HeldKeys& heldKeys()
{
    static HeldKeys keys;
    return keys;
}

inline bool heldKeyState(int code)
{
    const HeldKeys& keys = heldKeys();
    return (code == WXK_ALT && keys.alt) || (code == WXK_CONTROL && keys.control) ||
           (code == WXK_SHIFT && keys.shift);
}

// Holds the keys until the scope ends; a nested scope replaces them.
class Keys {
public:
    explicit Keys(bool alt = false, bool control = false, bool shift = false) : m_before(heldKeys())
    {
        heldKeys() = HeldKeys{alt, control, shift};
        m_previous = setKeyStateSource(heldKeyState);
    }
    ~Keys()
    {
        heldKeys() = m_before;
        setKeyStateSource(m_previous);
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

private:
    HeldKeys m_before;
    KeyStateSource m_previous = nullptr;
};

inline orvo::P<CGraphicElement> box(const CDoubleRect& rect, const wxColour& colour = wxColour(90, 140, 210))
{
    orvo::P<CGraphicElement> element = CGraphicRectangle::create(rect, wxPen(colour), wxBrush(colour));
    element->setSelectable(true);
    return element;
}

// A page with the content box (none when it is empty) and the rectangles.
inline orvo::P<CGraphicDocument> page(const CDoubleRect& content, std::initializer_list<CDoubleRect> boxes)
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    if (content.width > 0) {
        document->setContentBox(content);
    }
    for (const CDoubleRect& rect : boxes) {
        document->addElement(box(rect));
    }
    return document;
}

// Drag infos over the container with the elements selected and dragged.
inline orvo::P<CDragInfos> dragInfosFor(CGraphicContainer* container,
                                        std::initializer_list<CGraphicElement*> selection)
{
    orvo::P<CDragInfos> infos = makeDragInfos();
    infos->setContainer(container);
    for (CGraphicElement* element : selection) {
        element->setFlagBit1(true);
        infos->addElement(element);
    }
    return infos;
}

// Document to device: scale, then the offset.
inline CTransformMatrix viewTransform(double scale = 1, double dx = 0, double dy = 0)
{
    return CTransformMatrix::product(CTransformMatrix::translation(dx, dy),
                                     CTransformMatrix::scaling(scale, scale));
}

inline bool isFinite(const CGraphicElement* element)
{
    const CDoublePoint c = element->getCenter();
    const CDoubleSize s = element->getSize();
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(s.width) && std::isfinite(s.height) &&
           std::isfinite(element->getRotation());
}

// Device points to sweep a drag over: the view's corners and centre, points
// just off the elements, and far outside the window.
inline std::vector<wxPoint> sweepPoints()
{
    std::vector<wxPoint> points;
    for (int x : {-100000, -500, -1, 0, 1, 59, 60, 61, 150, 299, 300, 301, 640, 100000}) {
        for (int y : {-100000, -300, 0, 1, 45, 50, 90, 199, 200, 480, 100000}) {
            points.emplace_back(x, y);
        }
    }
    return points;
}

// What `paint` draws on white through `matrix`.
inline wxImage paintedBy(const std::function<void(CPaintContext&)>& paint, int width = 300, int height = 200,
                         const CTransformMatrix& matrix = viewTransform())
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CPaintContext context(&dc, nullptr);
        context.matrix = matrix;
        context.targetRect = CDoubleRect(0, 0, width, height);
        paint(context);
    }
    return bitmap.ConvertToImage();
}

inline wxColour at(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace dragtest
