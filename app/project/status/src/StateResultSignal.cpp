/*
 * Keeps a worker's error for the GUI thread and keeps that thread dispatching events while it
 * waits.
 */
#include "halv/StateResultSignal.h"

#include "halv/HalvernApp.h"

#include <wx/app.h>

namespace halv {

CStateResultSignal::CStateResultSignal() : m_doneSignal(orvo::createSignal()) {}

CStateResultSignal::~CStateResultSignal() = default;

void CStateResultSignal::setError(const CError& error)
{
    m_error = error;
    m_hasError = true;
}

void waitDispatchingEvents(orvo::ISignal& done)
{
    constexpr int kWaitMillis = 5;
    while (!done.isSet()) {
        dispatchPendingEvents();
        // The short limit bounds how long newly arrived events wait for the next dispatch.
        done.wait(kWaitMillis);
    }
    // What the worker posted before it finished.
    dispatchPendingEvents();
}

} // namespace halv
