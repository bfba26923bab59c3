#pragma once

// The process listener of a file encode: the status nodes report positions
// and pictures here; one position report in eleven and every RGB picture
// are queued to the encode status dialog, which also answers whether the
// user aborted. Called on the thread that works the graphs.

#include "vantel/juxstatus/ProcessListener.h"

#include "orvo/SmartPointers.h"

#include <cstdint>

class wxEvtHandler;

namespace halv {

class CEncodeStatusDialog;

class CVantelEncodeProcess : public orvo::CObject, public virtual vantel::juxstatus::IProcessListener {
public:
    // The dialog is not owned and may be null; duration in seconds.
    CVantelEncodeProcess(CEncodeStatusDialog* dialog, bool twoPass, double duration);

    void onPosition(JUXNode* node, double presentationTime) override;
    std::int32_t onImage(vantel::juxstatus::IImage* image) override;
    bool isAborted() override;

    // The fraction 0..1 of the whole encode for a time (no side effects).
    double fractionFor(double time, bool secondPass) const;
    bool isSecondPass() const { return m_secondPass; }

private:
    CEncodeStatusDialog* m_dialog;
    bool m_twoPass;
    double m_duration;
    bool m_secondPass = false;
    double m_lastPosition = -1;
    int m_reportCount = 0;
};

orvo::P<CVantelEncodeProcess> createVantelEncodeProcess(CEncodeStatusDialog* dialog, bool twoPass,
                                                        double duration);

} // namespace halv
