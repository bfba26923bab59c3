#pragma once

// The hand-over of a worker's outcome: a text, or the error that ended the
// work, and a done signal the GUI thread waits for. The worker writes text
// and error before setDone; the waiter reads them only after isDone answered
// true, so the signal orders the accesses.

#include "halv/Error.h"
#include "orvo/Object.h"
#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

namespace halv {

class CStateResultSignal : public orvo::CObject {
public:
    CStateResultSignal();
    ~CStateResultSignal() override;

    void setText(const wxString& text) { m_text = text; }
    wxString getText() const { return m_text; }
    void setError(const CError& error);
    CError getError() const { return m_error; }
    bool hasError() const { return m_hasError; }
    void setDone() { m_doneSignal->set(); }
    bool isDone() const { return m_doneSignal->isSet(); }
    orvo::ISignal& getDoneSignal() const { return *m_doneSignal; }

private:
    wxString m_text;
    orvo::P<orvo::ISignal> m_doneSignal;
    CError m_error;
    bool m_hasError = false;
};

// The one wait of long project work on the GUI thread: until the signal is
// set it runs the posted events and the pending window messages, then waits
// a few milliseconds on the signal (no busy spin). Events posted before the
// signal was set have all run when it returns.
void waitDispatchingEvents(orvo::ISignal& done);

} // namespace halv
