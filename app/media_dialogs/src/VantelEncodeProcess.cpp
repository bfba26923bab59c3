/*
 * Relays encoder progress and preview pictures to the status dialog as queued events, and passes
 * the dialog's abort request back. Positions become a fraction of the whole job, with the pass
 * worked out from the order in which times arrive. Without a dialog nothing is posted and no abort
 * is reported.
 */
#include "halv/VantelEncodeProcess.h"

#include "halv/EncodeStatusDialog.h"
#include "vantel/juxstatus/StatusImages.h"

#include <algorithm>
#include <cmath>

namespace halv {

CVantelEncodeProcess::CVantelEncodeProcess(CEncodeStatusDialog* dialog, bool twoPass, double duration)
    : m_dialog(dialog), m_twoPass(twoPass), m_duration(duration)
{
}

// In two-pass mode the first pass covers 0 to 0.4 and the second 0.4 to 1. With a duration of 100,
// time 50 gives 0.2 in the first pass and 0.7 in the second.
double CVantelEncodeProcess::fractionFor(double time, bool secondPass) const
{
    double fraction = 0;
    if (m_twoPass) {
        fraction = secondPass ? 0.4 + time * 0.6 / m_duration : time * 0.4 / m_duration;
    } else {
        fraction = time / m_duration;
    }
    // A show without length (or a time that is no number) makes no progress.
    if (std::isnan(fraction)) {
        fraction = 0;
    }
    return std::clamp(fraction, 0.0, 1.0);
}

void CVantelEncodeProcess::onPosition(JUXNode*, double presentationTime)
{
    // Time running backwards marks the start of the second pass; the flag then stays set.
    if (!m_secondPass && presentationTime < m_lastPosition) {
        m_secondPass = true;
    }
    m_lastPosition = presentationTime;
    const double fraction = fractionFor(presentationTime, m_secondPass);
    // After a reset, ten calls pass silently and the eleventh posts, which keeps the event queue
    // short.
    if (++m_reportCount > 10) {
        if (m_dialog) {
            CEncodeStatusSetPositionEvent event(fraction, m_secondPass ? 2 : 1);
            m_dialog->GetEventHandler()->AddPendingEvent(event);
        }
        m_reportCount = 0;
    }
}

std::int32_t CVantelEncodeProcess::onImage(vantel::juxstatus::IImage* image)
{
    auto* rgb = dynamic_cast<vantel::juxstatus::IRGBImage*>(image);
    if (rgb && m_dialog) {
        CEncodeStatusSetPictureEvent event(rgb->getWidth(), rgb->getHeight(), rgb->getData(),
                                           rgb->getLineDelta());
        m_dialog->GetEventHandler()->AddPendingEvent(event);
    }
    return 0;
}

bool CVantelEncodeProcess::isAborted()
{
    return m_dialog && m_dialog->isAbortRequested();
}

orvo::P<CVantelEncodeProcess> createVantelEncodeProcess(CEncodeStatusDialog* dialog, bool twoPass,
                                                        double duration)
{
    return orvo::createObject<CVantelEncodeProcess>(dialog, twoPass, duration);
}

} // namespace halv
