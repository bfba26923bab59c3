/*
 * Plays an animation inside a window, one frame per timer tick. A tick moves the animation on or
 * rewinds it and asks for a repaint; the paint handler draws the background and the current frame
 * into a 32-bit bitmap and copies that to the screen. Timer and animation are started and stopped
 * together, and an animation swapped in during play carries on in place of the old one.
 */
#include "graphics/components/AnimationControl.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/Geometry.h"
#include "graphics/animation/Animation.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace graphics::components {

CAnimationControl::CAnimationControl(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr),
      m_timer(std::make_unique<wxTimer>(this, kTimerId))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CAnimationControl::onPaint, this);
    Bind(wxEVT_TIMER, &CAnimationControl::onTimer, this, kTimerId);
}

CAnimationControl::~CAnimationControl()
{
    // The timer stops first so that no tick can advance the animation any more. The animation may
    // outlive the control, since getAnimation hands out references to it.
    m_timer->Stop();
    if (m_animation && m_animation->isRunning()) {
        m_animation->stop();
    }
}

void CAnimationControl::setAnimation(const orvo::P<animation::IAnimation>& animation)
{
    const bool running = m_timer->IsRunning();
    if (running) {
        if (m_animation) {
            m_animation->stop();
        }
        m_timer->Stop();
    }
    if (animation) {
        animation->rewind();
    }
    m_animation = animation;
    // For a null or empty animation start returns at once, so the timer stays stopped after such a
    // swap.
    if (running) {
        start();
    }
    Refresh(false);
}

orvo::P<animation::IAnimation> CAnimationControl::getAnimation() const
{
    return m_animation;
}

void CAnimationControl::start()
{
    if (!m_animation || m_animation->isEmpty()) {
        return;
    }
    m_animation->start();
    m_timer->Start(m_animation->getDelay(), wxTIMER_CONTINUOUS);
}

void CAnimationControl::setFrames(std::vector<std::unique_ptr<wxBitmap>> frames, std::int32_t delay,
                                  bool keyFrame)
{
    auto created = orvo::createObject<animation::CAnimation>(delay);
    for (auto& frame : frames) {
        created->addFrame(std::move(frame), keyFrame);
    }
    // Stopping here lets setAnimation find an idle timer, so the restart below is the only one.
    const bool running = m_timer->IsRunning();
    if (running) {
        if (m_animation) {
            m_animation->stop();
        }
        m_timer->Stop();
    }
    setAnimation(created);
    if (running) {
        start();
    }
}

wxRect CAnimationControl::getDrawingRect() const
{
    const wxSize size = GetSize();
    // Both sides must be at least 1, otherwise the whole window is used. A preference of 50 × 40
    // in a 200 × 100 window gives (75, 30, 50, 40); a larger one gets a negative offset and loses
    // its edges.
    const wxSize drawing = m_preferredSize.x >= 1 && m_preferredSize.y >= 1 ? m_preferredSize : size;
    return wxRect((size.x - drawing.x) / 2, (size.y - drawing.y) / 2, drawing.x, drawing.y);
}

void CAnimationControl::onTimer(wxTimerEvent&)
{
    if (!m_animation || m_animation->isEmpty()) {
        return;
    }
    if (!m_animation->nextFrame()) {
        if (m_repeat || m_animation->isLoop()) {
            m_animation->rewind();
        }
    }
    Refresh(true);
}

void CAnimationControl::onPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    const wxSize size = GetSize();
    if (size.x < 1 || size.y < 1) {
        return;
    }
    if (!m_buffer || m_buffer->GetSize() != size) {
        m_buffer = std::make_unique<wxBitmap>(size.x, size.y, 32);
    }
    {
        // The block ends this context before the bitmap is copied to the screen below.
        CBitmapGCEffectDC dc(*m_buffer);
        const wxColour background = GetBackgroundColour();
        dc.SetPen(wxPen(background, 0));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, size.x, size.y);
        if (m_animation && !m_animation->isEmpty()) {
            orvo::P<TEffectGraphicsContext> context = TEffectGraphicsContext::create(dc);
            const wxRect rect = getDrawingRect();
            m_animation->paint(*context, CDoubleRect(rect.x, rect.y, rect.width, rect.height));
            context->getGraphicsContext()->Flush();
        }
    }
    paint.DrawBitmap(*m_buffer, 0, 0, false);
}

} // namespace graphics::components
