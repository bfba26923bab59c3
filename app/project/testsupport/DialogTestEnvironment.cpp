/*
 * Registers the shared application environment while static objects are initialised, before the
 * tests run, and sends button clicks straight to a control's handlers.
 */
#include "DialogTestEnvironment.h"

#include "testsupport/AppEnvironment.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>

namespace projecttest {

namespace {

// The application object over the built data tree in private user folders.
testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .skin = true});

} // namespace

std::string root()
{
    return environment->root().string();
}

void click(wxWindow* parent, int id)
{
    wxWindow* control = parent->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
    testsupport::letToolkitWork(3);
}

// Checks the name itself, so that a missing control is reported by name, and then lets the
// overload above find it again by its id.
void click(wxWindow* parent, const char* name)
{
    wxWindow* control = parent->FindWindow(name);
    ASSERT_NE(control, nullptr) << name;
    click(parent, control->GetId());
}

} // namespace projecttest
