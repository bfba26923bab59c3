/*
 * Draws the grips of a selected graphic, tests whether the pointer is on one, and turns a press
 * into a drag controller or a click. Centres are kept in document coordinates and go through the
 * context's matrix for both painting and hit testing, while sizes are fixed in pixels, so a grip
 * keeps its size at different zooms. The resize and rotate grips create controllers; the animation
 * grip starts and stops playback instead and gets its place and visibility from the drag infos.
 */
#include "graphics/components/GraphicHandles.h"

#include "DragSupport.h"
#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/DragMoveController.h"
#include "graphics/components/DragResizeController.h"
#include "graphics/components/DragRotateController.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <cmath>

namespace graphics::components {

// ---- CGraphicHandle ----

void CGraphicHandle::updateFromDragInfos(graphics::CPaintContext&, CDragInfos*) {}

// Rounds down instead of cutting off the fraction, so positions left of or above the window's
// origin behave like the others: -0.5 becomes -1, where a plain cast would give 0.
wxPoint CGraphicHandle::getDevicePoint(const graphics::CPaintContext& context) const
{
    const graphics::CDoublePoint p = graphics::CTransformMatrix::transformPoint(context.matrix, getCenter());
    return wxPoint(int(std::floor(p.x)), int(std::floor(p.y)));
}

// Expects x and y in device pixels, not document units. The square is centred on the handle: with
// size 8 and a centre at (100, 50) it starts at (96, 46) and is 8 pixels wide and high.
bool CGraphicHandle::hitsSquare(double x, double y, const graphics::CPaintContext& context, int size) const
{
    const wxPoint f = getDevicePoint(context);
    return graphics::CDoubleRect::fromIntegers(f.x - size / 2, f.y - size / 2, size, size).contains(x, y);
}

// Leaves its brush and pen selected in the DC, so callers set up their pen and brush changers
// beforehand.
void CGraphicHandle::selectLook(wxDC& dc) const
{
    dc.SetBrush(isHighlighted() ? *wxRED_BRUSH : wxBrush(wxColour(255, 255, 255)));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1, wxPENSTYLE_SOLID));
}

// ---- CGraphicHandleMoveResize ----

namespace {

// Side length in pixels for painting the resize grip and for hit testing both the resize and
// rotate grips. The offset of 4 in the paint code is half of it, so the two have to change
// together.
constexpr int kHandleSquare = 8;

struct ResizeHandleLook {
    int cursor;
    DragText tip;
};

// By index 0..8; index 4 (the centre) has no tip.
constexpr ResizeHandleLook kResizeHandles[] = {
    {CDragController::kCursorSizeNWSE,
     {"graphics.CGraphicBase.ResizeTopLeft", "Resize proportional from top left"}},
    {CDragController::kCursorSizeNESW,
     {"graphics.CGraphicBase.ResizeTopRight", "Resize proportional from top right"}},
    {CDragController::kCursorSizeNWSE,
     {"graphics.CGraphicBase.ResizeBottomRight", "Resize proportional from bottom right"}},
    {CDragController::kCursorSizeNESW,
     {"graphics.CGraphicBase.ResizeBottomLeft", "Resize proportionally from bottom left"}},
    {CDragController::kCursorHand, {nullptr, nullptr}},
    {CDragController::kCursorSizeWE, {"graphics.CGraphicBase.ResizeLeft", "Resize from left"}},
    {CDragController::kCursorSizeNS, {"graphics.CGraphicBase.ResizeTop", "Resize from top"}},
    {CDragController::kCursorSizeWE, {"graphics.CGraphicBase.ResizeRight", "Resize from right"}},
    {CDragController::kCursorSizeNS, {"graphics.CGraphicBase.ResizeBottom", "Resize from bottom"}},
};

// Turns an index outside 0..8 into a null pointer, so that callers can fall back to a default
// instead of reading past the table.
const ResizeHandleLook* resizeHandleLook(std::int32_t index)
{
    return index >= 0 && index < 9 ? &kResizeHandles[index] : nullptr;
}

} // namespace

// Index 5, for example, gives the west-east cursor and index 4 the hand; an index outside the
// table gives the plain arrow.
int resizeCursorOf(std::int32_t index)
{
    const ResizeHandleLook* look = resizeHandleLook(index);
    return look ? look->cursor : CDragController::kCursorArrow;
}

CGraphicHandleMoveResize::CGraphicHandleMoveResize()
{
    // Clears the enabled bit and sets the draggable one, leaving the other flags from the base
    // class as they are.
    m_flags = (m_flags & ~std::uint32_t(kFlagEnabled)) | kFlagDraggable;
}

void CGraphicHandleMoveResize::paint(graphics::CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    const graphics::CDoublePoint p = graphics::CTransformMatrix::transformPoint(context.matrix, getCenter());
    // Both changers are given the DC's current pen and brush, so they alter nothing now. They are
    // here to restore the old ones on return, after selectLook() has replaced them.
    wxDCPenChanger pen(*context.dc, context.dc->GetPen());
    wxDCBrushChanger brush(*context.dc, context.dc->GetBrush());
    selectLook(*context.dc);
    // Shifted by half the square to centre it. With p.x at 100.6 it starts at 96, which is also
    // the left edge that hitsSquare() gets by rounding down first.
    context.dc->DrawRectangle(int(p.x - 4), int(p.y - 4), kHandleSquare, kHandleSquare);
}

bool CGraphicHandleMoveResize::hitTest(double x, double y, graphics::CPaintContext& context)
{
    return hitsSquare(x, y, context, kHandleSquare);
}

int CGraphicHandleMoveResize::getHoverCursor() const
{
    return resizeCursorOf(m_index);
}

wxString CGraphicHandleMoveResize::getHint() const
{
    const ResizeHandleLook* look = resizeHandleLook(m_index);
    // The centre handle has an entry but a null tip key, so the key is tested before it is
    // localized.
    return look && look->tip.key ? localizeDragText(look->tip) : wxString();
}

orvo::P<CDragController>
CGraphicHandleMoveResize::createDragController(CDragInfos* dragInfos, double x, double y,
                                               const graphics::CTransformMatrix& viewTransform)
{
    // The centre handle moves the graphic. The other indexes go to the resize controller, which
    // receives the index to know which side or corner is being pulled.
    if (m_index == 4) {
        return makeDragMoveController(this, dragInfos, x, y, viewTransform);
    }
    return orvo::createObject<CDragResizeController>(this, dragInfos, x, y, viewTransform, m_index);
}

// ---- CGraphicHandleRotate ----

CGraphicHandleRotate::CGraphicHandleRotate()
{
    m_flags = (m_flags & ~std::uint32_t(kFlagEnabled)) | kFlagDraggable;
}

// The point is in document coordinates, like the centre, since paint() sends both through the same
// matrix. Until this has been called, no connecting line is drawn.
void CGraphicHandleRotate::setLinePoint(const graphics::CDoublePoint& point)
{
    m_linePoint = point;
    m_hasLinePoint = true;
}

void CGraphicHandleRotate::paint(graphics::CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& dc = *context.dc;
    const graphics::CDoublePoint p = graphics::CTransformMatrix::transformPoint(context.matrix, getCenter());
    wxDCPenChanger pen(dc, dc.GetPen());
    wxDCBrushChanger brush(dc, dc.GetBrush());
    selectLook(dc);
    if (m_hasLinePoint) {
        const graphics::CDoublePoint l =
            graphics::CTransformMatrix::transformPoint(context.matrix, m_linePoint);
        // Drawn before the circle, so that the circle's fill covers the end of the line.
        dc.DrawLine(int(l.x), int(l.y), int(p.x), int(p.y));
    }
    dc.DrawCircle(int(p.x), int(p.y), 4);
}

bool CGraphicHandleRotate::hitTest(double x, double y, graphics::CPaintContext& context)
{
    // The clickable area is the square around the circle of radius 4, so its corners react as
    // well.
    return hitsSquare(x, y, context, kHandleSquare);
}

wxString CGraphicHandleRotate::getHint() const
{
    return localizeDragText(dragtext::kRotateHandle);
}

orvo::P<CDragController>
CGraphicHandleRotate::createDragController(CDragInfos* dragInfos, double x, double y,
                                           const graphics::CTransformMatrix& viewTransform)
{
    return orvo::createObject<CDragRotateController>(this, dragInfos, x, y, viewTransform);
}

// ---- CGraphicHandleAnimation ----

CGraphicHandleAnimation::CGraphicHandleAnimation(graphics::animation::IAnimationElement* animation)
    : m_animation(animation)
{
    m_flags = (m_flags & ~std::uint32_t(kFlagEnabled)) | kFlagClickable;
}

CGraphicHandleAnimation::~CGraphicHandleAnimation() = default;

void CGraphicHandleAnimation::paint(graphics::CPaintContext& context)
{
    if (!context.dc || !m_animation) {
        return;
    }
    const bool playing = m_animation->isPlaying();
    // A running animation shows its stop picture only while the animation itself is highlighted,
    // so the picture does not cover it the rest of the time. A stopped one shows the play picture
    // regardless.
    if (playing && !m_animation->isHighlighted()) {
        return;
    }
    const bool hover = isHighlighted();
    const char* name = playing ? (hover ? "stop_overlay_hover.png" : "stop_overlay_normal.png")
                               : (hover ? "play_overlay_hover.png" : "play_overlay_normal.png");
    const wxBitmap* picture = graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
    if (!picture || !picture->IsOk()) {
        return;
    }
    const wxPoint c = getDevicePoint(context);
    // Centres the picture on the handle: one 32 pixels wide at c.x = 100 starts at 84. The last
    // argument makes wxWidgets respect the picture's transparency.
    context.dc->DrawBitmap(*picture, c.x - picture->GetWidth() / 2, c.y - picture->GetHeight() / 2, true);
}

bool CGraphicHandleAnimation::hitTest(double x, double y, graphics::CPaintContext& context)
{
    // Uses the fixed kSquare, so the clickable area does not depend on the size of the picture or
    // on whether it could be loaded.
    return hitsSquare(x, y, context, kSquare);
}

wxString CGraphicHandleAnimation::getHint() const
{
    const bool playing = m_animation && m_animation->isPlaying();
    return localizeDragText(playing ? dragtext::kAnimationStop : dragtext::kAnimationPlay);
}

void CGraphicHandleAnimation::onClick(wxWindow* window)
{
    // updateFromDragInfos() hides the handle on small graphics, and a hidden handle must not start
    // or stop anything.
    if (!isVisible() || !m_animation) {
        return;
    }
    if (m_animation->isPlaying()) {
        m_animation->stop();
    } else {
        m_animation->play();
    }
    // Repaints so that the play and stop pictures change over; false leaves the background
    // unerased.
    if (window) {
        window->Refresh(false);
    }
}

void CGraphicHandleAnimation::updateFromDragInfos(graphics::CPaintContext& context, CDragInfos* dragInfos)
{
    if (!dragInfos) {
        return;
    }
    const graphics::CDoubleRect bounds = dragInfos->getBounds();
    setCenter(bounds.getCenter());
    const graphics::CDoubleRect device = graphics::CTransformMatrix::transformRect(context.matrix, bounds);
    // Compares the size on screen, not in the document, so zooming in can bring the handle back.
    // Both sides must be larger than kSquare; a graphic of exactly that size hides it.
    setVisible(kSquare < device.width && kSquare < device.height);
}

orvo::P<CGraphicHandleMoveResize> makeGraphicHandleMoveResize()
{
    return orvo::createObject<CGraphicHandleMoveResize>();
}

orvo::P<CGraphicHandleRotate> makeGraphicHandleRotate()
{
    return orvo::createObject<CGraphicHandleRotate>();
}

orvo::P<CGraphicHandleAnimation> makeGraphicHandleAnimation(graphics::animation::IAnimationElement* animation)
{
    return orvo::createObject<CGraphicHandleAnimation>(animation);
}

} // namespace graphics::components
