/*
 * Runs modal frames in their own event loops and checks the code ShowModal returns for several
 * ways of ending the run, along with what must not end it. runModal queues a callback before it
 * enters ShowModal, so the callback acts from inside the loop, as a user would, and the result
 * comes back when the loop ends. The tests also cover button presses outside a run, repeated and
 * nested runs, the disabling of other windows and the creation of frames from XRC. Frames left
 * over are destroyed and the toolkit is given turns, since their deletion is deferred.
 */
#include "graphics/components/ModalFrame.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <functional>

namespace {

using graphics::components::CModalFrame;

// A frame with OK, Cancel and Apply buttons (each optional).
CModalFrame* makeFrame(bool withCancel = true)
{
    auto* frame = new CModalFrame(nullptr, wxID_ANY, "modal", wxDefaultPosition, wxSize(300, 120));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(frame, wxID_OK, "OK"));
    if (withCancel)
        row->Add(new wxButton(frame, wxID_CANCEL, "Cancel"));
    row->Add(new wxButton(frame, wxID_APPLY, "Apply"));
    frame->SetSizer(row);
    return frame;
}

void pressEscape(wxWindow* window)
{
    // wxEVT_CHAR_HOOK comes ahead of ordinary key handling, and sending it straight to the
    // window's handler needs no keyboard focus.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
}

// Runs `inside` from the frame's modal loop, then ShowModal's result.
int runModal(CModalFrame* frame, std::function<void(CModalFrame*)> inside)
{
    // ShowModal blocks, so the action has to be queued first; the loop runs it once it handles
    // pending events. Lambdas passed in may hold references to the caller's locals, as the caller
    // waits here until the run is over.
    wxTheApp->CallAfter([frame, inside] { inside(frame); });
    return frame->ShowModal();
}

TEST(ModalFrame, EachWayOutGivesItsCode)
{
    struct Case {
        const char* name;
        std::function<void(CModalFrame*)> end;
        int code;
    };
    const Case cases[] = {
        {"OK button", [](CModalFrame* f) { EXPECT_TRUE(f->pressButton(wxID_OK)); }, wxID_OK},
        {"Cancel button", [](CModalFrame* f) { EXPECT_TRUE(f->pressButton(wxID_CANCEL)); }, wxID_CANCEL},
        {"Escape", [](CModalFrame* f) { pressEscape(f); }, wxID_CANCEL},
        {"hidden", [](CModalFrame* f) { f->Hide(); }, -1},
        {"close box", [](CModalFrame* f) { f->Close(); }, -1},
        {"closeModal", [](CModalFrame* f) { EXPECT_TRUE(f->closeModal(42)); }, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The weak reference turns null when the frame is deleted, so the code below can tell
        // whether the end of the run took the frame with it.
        wxWeakRef<CModalFrame> frame(makeFrame());
        bool modalInside = false;
        const int code = runModal(frame, [&](CModalFrame* f) {
            modalInside = f->IsModal();
            c.end(f);
        });
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(modalInside);
        if (frame) {
            EXPECT_FALSE(frame->IsModal());
            EXPECT_FALSE(frame->IsShown());
            frame->Destroy();
        }
        testsupport::letToolkitWork(3);
        // Closing a frame without a close handler of its own deletes it.
        EXPECT_FALSE(frame);
    }
}

TEST(ModalFrame, TheRunDisablesOtherWindowsAndGivesThemBack)
{
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    other->Show();
    CModalFrame* frame = makeFrame();
    // Starting at true makes the check fail if the callback does not run.
    bool otherEnabledInside = true;
    runModal(frame, [&](CModalFrame* f) {
        otherEnabledInside = other->IsEnabled();
        f->Hide();
    });
    EXPECT_FALSE(otherEnabledInside);
    EXPECT_TRUE(other->IsEnabled());
    frame->Destroy();
    other->Destroy();
    testsupport::letToolkitWork(3);
}

TEST(ModalFrame, KeysAndButtonsThatDoNotEndTheRun)
{
    // Escape without a Cancel button, with a hidden one, Apply and OK with a
    // failing validator leave the run going; hiding then ends it. The
    // validator's message box is answered.
    testsupport::ModalAnswers answers;
    // Variant 0 has no Cancel button, 1 hides it, 2 presses Apply, and 3 presses OK with an empty
    // text that wxFILTER_EMPTY rejects.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        CModalFrame* frame = makeFrame(variant != 0);
        int applied = 0;
        auto* text = new wxTextCtrl(frame, wxID_ANY, "");
        frame->GetSizer()->Add(text);
        if (variant == 1)
            frame->FindWindow(wxID_CANCEL)->Hide();
        if (variant == 3)
            text->SetValidator(wxTextValidator(wxFILTER_EMPTY));
        frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
            applied += e.GetId() == wxID_APPLY;
            // Skip passes the press on to the frame's own handling; without it this handler would
            // swallow OK and the run would go on for the wrong reason.
            e.Skip();
        });
        bool stillModal = false;
        const int code = runModal(frame, [&](CModalFrame* f) {
            if (variant <= 1)
                pressEscape(f);
            else if (variant == 2)
                f->pressButton(wxID_APPLY);
            else
                f->pressButton(wxID_OK);
            stillModal = f->IsModal() && f->IsShown();
            f->Hide();
        });
        EXPECT_TRUE(stillModal);
        // The -1 comes from the Hide in the callback, which shows that the earlier key or button
        // left no result behind.
        EXPECT_EQ(code, -1);
        EXPECT_EQ(applied, variant == 2 ? 1 : 0);
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }
}

TEST(ModalFrame, WithoutARunOkAndCancelOnlyHide)
{
    wxWeakRef<CModalFrame> frame(makeFrame());
    // With no loop to end, the frame is hidden but stays alive, so the second pass can show it
    // again and press the other button.
    for (int id : {wxID_OK, wxID_CANCEL}) {
        frame->Show();
        EXPECT_TRUE(frame->pressButton(id));
        EXPECT_FALSE(frame->IsShown());
        testsupport::letToolkitWork(3);
        ASSERT_TRUE(frame);
    }
    EXPECT_FALSE(frame->pressButton(12345));
    frame->FindWindow(wxID_OK)->Disable();
    EXPECT_FALSE(frame->pressButton(wxID_OK));
    frame->Destroy();
    testsupport::letToolkitWork(3);
}

TEST(ModalFrame, ASecondRunStartsAfreshAndFocusReturns)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* field = new wxTextCtrl(owner, wxID_ANY);
    owner->Show();
    field->SetFocus();
    testsupport::letToolkitWork(5);
    // Some desktops do not give a test window the focus, so its return is checked just when the
    // field had it to begin with.
    const bool focusable = wxWindow::FindFocus() == field;

    CModalFrame* frame = makeFrame();
    // A close handler of its own keeps the frame for the second run.
    frame->Bind(wxEVT_CLOSE_WINDOW,
                [](wxCloseEvent& e) { static_cast<wxWindow*>(e.GetEventObject())->Hide(); });
    EXPECT_EQ(runModal(frame, [](CModalFrame* f) { f->closeModal(7); }), 7);
    // The -1 shows that the 7 from the first run is not carried over.
    EXPECT_EQ(runModal(frame, [](CModalFrame* f) { f->Hide(); }), -1);
    testsupport::letToolkitWork(5);
    if (focusable) {
        EXPECT_EQ(wxWindow::FindFocus(), field);
    }
    frame->Destroy();
    owner->Destroy();
    testsupport::letToolkitWork(3);
}

TEST(ModalFrame, EndingFromANestedLoopEndsOnceItsLoopIsActive)
{
    CModalFrame* outer = makeFrame();
    outer->Bind(wxEVT_CLOSE_WINDOW,
                [](wxCloseEvent& e) { static_cast<wxWindow*>(e.GetEventObject())->Hide(); });
    CModalFrame* inner = makeFrame();
    inner->Bind(wxEVT_CLOSE_WINDOW,
                [](wxCloseEvent& e) { static_cast<wxWindow*>(e.GetEventObject())->Hide(); });
    int innerCode = 0;
    // The inner run is started from the outer loop, so runModal for inner has to return before the
    // outer callback can. closeModal(3) comes first, yet the outer loop ends after the inner one
    // has returned 4.
    const int outerCode = runModal(outer, [&](CModalFrame*) {
        innerCode = runModal(inner, [&](CModalFrame* i) {
            // The outer run is asked to end while the inner loop is active.
            outer->closeModal(3);
            i->closeModal(4);
        });
    });
    EXPECT_EQ(innerCode, 4);
    EXPECT_EQ(outerCode, 3);
    inner->Destroy();
    outer->Destroy();
    testsupport::letToolkitWork(3);
}

TEST(ModalFrame, XrcMakesModalFramesOfItsSubclassOnly)
{
    wxXmlResource resource;
    // The resource takes over the handler, and LoadDocument below takes over the document, which
    // is why neither is deleted here.
    resource.AddHandler(new graphics::components::CModalFrameXmlHandler);
    resource.InitAllHandlers();
    const char* xrc = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="modal" subclass="CModalFrame">
    <title>From XRC</title>
    <size>320,200</size>
    <object class="wxButton" name="OKButton"><label>OK</label></object>
  </object>
  <object class="wxFrame" name="plain"><title>Plain</title></object>
</resource>)";
    auto* document = new wxXmlDocument;
    wxStringInputStream stream(wxString::FromUTF8(xrc));
    ASSERT_TRUE(document->Load(stream));
    ASSERT_TRUE(resource.LoadDocument(document, "modal.xrc"));

    auto* modal = dynamic_cast<CModalFrame*>(resource.LoadFrame(nullptr, "modal"));
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->GetTitle(), "From XRC");
    EXPECT_EQ(modal->GetClientSize(), wxSize(320, 200));
    EXPECT_NE(modal->FindWindow("OKButton"), nullptr);
    // The XRC text sets no style, so the tab traversal flag comes from the creation of the frame
    // itself.
    EXPECT_EQ(modal->GetWindowStyleFlag() & wxTAB_TRAVERSAL, long(wxTAB_TRAVERSAL));

    // Loading into an existing frame, as derived frames do.
    CModalFrame existing;
    ASSERT_TRUE(resource.LoadFrame(&existing, nullptr, "modal"));
    EXPECT_EQ(existing.GetTitle(), "From XRC");

    wxFrame* plain = resource.LoadFrame(nullptr, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CModalFrame*>(plain), nullptr);
    modal->Destroy();
    plain->Destroy();
    testsupport::letToolkitWork(3);
}

} // namespace
