#pragma once

// Two timed blends between two pictures of the same size, ten steps of 10 %
// each, one step per paint, with a repaint asked for after 5 ms: the
// cross-fade of every colour and alpha byte (cached screen controls) and the
// fast fade that lays the new picture with a rising alpha over the unchanged
// old one (the view's document changes). GUI thread only.

#include "graphics/TransitionController.h"
#include "orvo/SmartPointers.h"

#include <memory>
#include <vector>

class wxImage;

namespace graphics::components {

class CFadeTransitionController : public graphics::CTransitionController {
public:
    CFadeTransitionController();
    ~CFadeTransitionController() override;

    // A `to` of another size is scaled to the size of `from`.
    void start(wxBitmap* from, wxBitmap* to) override;
    // 10 % further: every colour byte becomes the whole part of
    // (1 - p) x old + p x new, and so every alpha byte when both pictures
    // have alpha.
    void step() override;
    // The current blend at the DC's origin.
    void draw(wxDC& dc) override;
    bool isFinished() const override { return m_finished; }
    int getFrameInterval() const override { return 5; }

    double getProgress() const { return m_progress; }
    // The current blend; null before start.
    const wxImage* getOutput() const { return m_output.get(); }

private:
    std::unique_ptr<wxImage> m_toImage;
    std::unique_ptr<wxImage> m_fromImage;
    std::unique_ptr<wxImage> m_output;
    double m_progress = 0;
    bool m_finished = false;
};

class CFastFadeTransitionController : public graphics::CTransitionController {
public:
    // Threshold 0: the whole new picture fades in; otherwise only its pixels
    // whose alpha is above the threshold, the others keep their alpha.
    CFastFadeTransitionController(int alphaThreshold, int maxAlpha);
    ~CFastFadeTransitionController() override;

    void start(wxBitmap* from, wxBitmap* to) override;
    // 10 % further: the new picture's alpha becomes the smaller of the
    // maximum and the whole part of maximum / 100 x progress.
    void step() override;
    // The old picture, then the new one over it, at the DC's origin.
    void draw(wxDC& dc) override;
    bool isFinished() const override { return m_finished; }
    int getFrameInterval() const override { return 5; }

    double getProgress() const { return m_progress; }
    // The new picture with its current alpha; null before start.
    const wxImage* getImage() const { return m_toImage.get(); }

private:
    std::unique_ptr<wxImage> m_toImage;
    // Which pixels take part, from the new picture's alpha at start.
    std::vector<bool> m_fading;
    double m_progress = 0;
    bool m_finished = false;
    int m_alphaThreshold;
    int m_maxAlpha;
};

// The page change of the credits pages: threshold 0, maximum 255.
orvo::P<CFastFadeTransitionController> makeFastFadeTransition();

} // namespace graphics::components
