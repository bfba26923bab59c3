#pragma once

// The base of timed transitions from one picture to another that a control
// shows while it repaints. On each paint the control calls step, then draw
// with the DC's origin at the control's position; when isFinished it drops
// the controller and asks for a repaint within 10 ms, else after
// getFrameInterval milliseconds. GUI thread only.

#include "orvo/Object.h"

class wxBitmap;
class wxDC;

namespace graphics {

class CTransitionController : public orvo::CObject {
public:
    CTransitionController() = default;
    // Deletes the pictures given to start.
    ~CTransitionController() override;
    CTransitionController(const CTransitionController&) = delete;
    CTransitionController& operator=(const CTransitionController&) = delete;

    virtual bool isStarted() const { return m_started; }
    // Takes ownership of both pictures (either may be null). Derived
    // controllers call this first, then prepare their images. A second
    // start deletes the pictures of the first.
    virtual void start(wxBitmap* from, wxBitmap* to);
    virtual void step() = 0;
    // The current picture at the DC's origin.
    virtual void draw(wxDC& dc) = 0;
    virtual bool isFinished() const = 0;
    virtual int getFrameInterval() const = 0;

protected:
    wxBitmap* getFrom() const { return m_from; }
    wxBitmap* getTo() const { return m_to; }

private:
    wxBitmap* m_from = nullptr;
    wxBitmap* m_to = nullptr;
    bool m_started = false;
};

} // namespace graphics
