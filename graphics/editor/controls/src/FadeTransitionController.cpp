/*
 * Fades one bitmap into another in steps of ten percent. start turns the bitmaps into images, each
 * step advances the progress and computes new pixels, and draw paints the current state at the
 * origin of the DC. The first class blends all colours into a separate output image; the fast one
 * only rewrites the alpha of the new picture and draws it over the old bitmap.
 */
#include "graphics/components/FadeTransitionController.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <algorithm>

namespace graphics::components {

namespace {

// Returns null for a missing or invalid bitmap; step and draw test for that.
std::unique_ptr<wxImage> imageOf(const wxBitmap* bitmap)
{
    if (!bitmap || !bitmap->IsOk()) {
        return nullptr;
    }
    auto image = std::make_unique<wxImage>(bitmap->ConvertToImage());
    return image->IsOk() ? std::move(image) : nullptr;
}

// Starting from 0, the tenth call reaches 100 and sets finished. The flag is not cleared here.
double advance(double progress, bool& finished)
{
    progress += 10;
    if (progress >= 100) {
        progress = 100;
        finished = true;
    }
    return progress;
}

} // namespace

CFadeTransitionController::CFadeTransitionController() = default;

CFadeTransitionController::~CFadeTransitionController() = default;

void CFadeTransitionController::start(wxBitmap* from, wxBitmap* to)
{
    CTransitionController::start(from, to);
    m_toImage = imageOf(to);
    m_fromImage = imageOf(from);
    // The output begins as a copy of the old picture, which gives it the right size and makes a
    // draw before the first step show the old look.
    m_output = imageOf(from);
    // Pictures of two sizes would read past the smaller one.
    if (m_toImage && m_fromImage && m_toImage->GetSize() != m_fromImage->GetSize()) {
        const bool alpha = m_toImage->HasAlpha();
        m_toImage->Rescale(m_fromImage->GetWidth(), m_fromImage->GetHeight());
        // Restores an alpha channel if scaling dropped it, since step blends alpha only when all
        // three images have one.
        if (alpha && !m_toImage->HasAlpha()) {
            m_toImage->InitAlpha();
        }
    }
}

void CFadeTransitionController::step()
{
    // Progress moves on before the images are checked, so a transition without pictures still
    // comes to an end.
    m_progress = advance(m_progress, m_finished);
    if (!m_output || !m_fromImage || !m_toImage) {
        return;
    }
    const double c = m_progress / 100;
    const double d = 1 - c;
    const std::size_t pixels = std::size_t(m_output->GetWidth()) * std::size_t(m_output->GetHeight());
    unsigned char* out = m_output->GetData();
    const unsigned char* from = m_fromImage->GetData();
    const unsigned char* to = m_toImage->GetData();
    for (std::size_t i = 0; i < pixels * 3; ++i) {
        // Halfway, a value going from 200 to 100 becomes 0.5 * 200 + 0.5 * 100 = 150. Fractions
        // are cut off.
        out[i] = static_cast<unsigned char>(d * from[i] + c * to[i]);
    }
    if (m_fromImage->HasAlpha() && m_toImage->HasAlpha() && m_output->HasAlpha()) {
        unsigned char* outAlpha = m_output->GetAlpha();
        const unsigned char* fromAlpha = m_fromImage->GetAlpha();
        const unsigned char* toAlpha = m_toImage->GetAlpha();
        for (std::size_t i = 0; i < pixels; ++i) {
            outAlpha[i] = static_cast<unsigned char>(d * fromAlpha[i] + c * toAlpha[i]);
        }
    }
}

void CFadeTransitionController::draw(wxDC& dc)
{
    if (m_output) {
        dc.DrawBitmap(wxBitmap(*m_output), 0, 0, false);
    }
}

CFastFadeTransitionController::CFastFadeTransitionController(int alphaThreshold, int maxAlpha)
    : m_alphaThreshold(alphaThreshold), m_maxAlpha(maxAlpha)
{
}

CFastFadeTransitionController::~CFastFadeTransitionController() = default;

void CFastFadeTransitionController::start(wxBitmap* from, wxBitmap* to)
{
    CTransitionController::start(from, to);
    m_toImage = imageOf(to);
    m_fading.clear();
    if (!m_toImage) {
        return;
    }
    if (!m_toImage->HasAlpha()) {
        m_toImage->InitAlpha();
    }
    // Decided once: the alpha that the steps write must not change which
    // pixels take part (25 after the first step is at or below most
    // thresholds).
    const std::size_t pixels = std::size_t(m_toImage->GetWidth()) * std::size_t(m_toImage->GetHeight());
    const unsigned char* alpha = m_toImage->GetAlpha();
    m_fading.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        // Threshold 0 takes in each pixel, even fully transparent ones; otherwise alpha must be
        // above the threshold.
        m_fading[i] = m_alphaThreshold == 0 || alpha[i] > m_alphaThreshold;
    }
}

void CFastFadeTransitionController::step()
{
    m_progress = advance(m_progress, m_finished);
    if (!m_toImage) {
        return;
    }
    // With a maximum of 255, progress 10 gives 25 and progress 50 gives 127. The clamp below keeps
    // a maximum outside 0 to 255 from wrapping in the byte.
    const int value = std::min(m_maxAlpha, int((m_maxAlpha / 100.0) * m_progress));
    const auto v = static_cast<unsigned char>(std::clamp(value, 0, 255));
    unsigned char* alpha = m_toImage->GetAlpha();
    for (std::size_t i = 0; i < m_fading.size(); ++i) {
        if (m_fading[i]) {
            alpha[i] = v;
        }
    }
}

void CFastFadeTransitionController::draw(wxDC& dc)
{
    // The old bitmap goes first, so that it shows through the new one while its alpha is low.
    if (wxBitmap* from = getFrom(); from && from->IsOk()) {
        dc.DrawBitmap(*from, 0, 0, false);
    }
    if (m_toImage) {
        dc.DrawBitmap(wxBitmap(*m_toImage), 0, 0, false);
    }
}

orvo::P<CFastFadeTransitionController> makeFastFadeTransition()
{
    return orvo::createObject<CFastFadeTransitionController>(0, 255);
}

} // namespace graphics::components
