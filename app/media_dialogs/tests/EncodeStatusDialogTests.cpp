// The encode status dialog running real encodes of a solid-colour show, and
// fake encoders for the failure kinds and the upload share.

#include "DialogTestSupport.h"

#include "graphics/components/ImageDisplay.h"
#include "halv/EncodeStatusDialog.h"
#include "halv/Error.h"

#include "testsupport/FakeClock.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

namespace {

using halv::CEncodeStatusDialog;

wxString label(wxWindow* dialog, const char* name)
{
    return dynamic_cast<wxStaticText*>(dialog->FindWindow(name))->GetLabel();
}

wxButton* abortButton(wxWindow* dialog)
{
    return dynamic_cast<wxButton*>(dialog->FindWindow("AbortButton"));
}

// Runs the button's handlers before it returns, without a mouse. The event object is set because
// handlers may ask which window sent the event.
void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Runs an encoder and calls `afterWork` after every work slice the dialog
// saw.
class CObservedEncoder : public orvo::CObject, public virtual wem::IEncoder, public wem::IGraphWorkListener {
public:
    CObservedEncoder(orvo::P<wem::IEncoder> inner, std::function<void()> afterWork)
        : m_inner(std::move(inner)), m_afterWork(std::move(afterWork))
    {
    }
    bool run(wem::IGraphWorkListener* listener) override
    {
        // Puts this object between the encoder and the dialog: the dialog's listener is kept for
        // the forwarding and the inner encoder reports here instead.
        m_listener = listener;
        return m_inner->run(this);
    }
    void onGraphWork(wem::IEncoder* encoder) override
    {
        // The dialog goes first, so afterWork sees the labels and buttons as this slice left them.
        m_listener->onGraphWork(encoder);
        m_afterWork();
    }

private:
    orvo::P<wem::IEncoder> m_inner;
    std::function<void()> m_afterWork;
    wem::IGraphWorkListener* m_listener = nullptr;
};

// Stands in for an encoder with a body the test supplies, which may call the listener, throw, or
// return the result of the run.
class CFakeEncoder : public orvo::CObject, public virtual wem::IEncoder {
public:
    explicit CFakeEncoder(std::function<bool(wem::IGraphWorkListener*)> body) : m_body(std::move(body)) {}
    bool run(wem::IGraphWorkListener* listener) override { return m_body(listener); }

private:
    std::function<bool(wem::IGraphWorkListener*)> m_body;
};

// Only counts the clean-up calls, so a test can tell which files the dialog asked to have deleted.
// build() leaves the encoder as it is, since the tests hand theirs to runEncoding() directly.
class CFakeBuilder : public orvo::CObject, public virtual wem::IGraphBuilder {
public:
    void setOutputFileUri(const orvo::IURI*) override {}
    orvo::P<wem::IEncoder>& build(orvo::P<wem::IEncoder>& encoder, const std::vector<wem::VideoEncoderInfo>&,
                                  const std::vector<wem::AudioEncoderInfo>&, std::uintptr_t) override
    {
        return encoder;
    }
    void deleteTemporaryFiles() override { ++temporaryDeletes; }
    void deleteOutputFiles() override { ++outputDeletes; }
    int temporaryDeletes = 0;
    int outputDeletes = 0;
};

// Escape typed into the dialog, as the keyboard hands it over.
void pressEscape(wxWindow* dialog)
{
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(escape);
}

// Ends the failure state's modal run by pressing "&Close" (or Escape)
// inside it, after noting what the dialog showed.
class CloseWhenModal : public wxModalDialogHook {
public:
    // Once registered, a wxWidgets hook sees modal dialogs as they open, so it must exist before
    // runEncoding() is called and must live until that returns.
    explicit CloseWhenModal(bool escape = false) : m_escape(escape) { Register(); }
    ~CloseWhenModal() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        ++entered;
        fileLabel = label(dialog, "FilenameLabel");
        passLabel = label(dialog, "PassLabel");
        buttonLabel = abortButton(dialog)->GetLabel();
        buttonEnabled = abortButton(dialog)->IsEnabled();
        // Enter() runs before the modal loop starts, so the press is deferred with CallAfter and
        // arrives inside the loop, where it can end it. closed stays false if the loop ends
        // without having delivered it.
        dialog->CallAfter([this, dialog] {
            closed = true;
            if (m_escape) {
                pressEscape(dialog);
            } else {
                click(abortButton(dialog));
            }
        });
        // wxID_NONE lets the dialog run modally as usual; another value would be returned from
        // ShowModal() without showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

    int entered = 0;
    bool closed = false;
    bool buttonEnabled = false;
    wxString fileLabel;
    wxString passLabel;
    wxString buttonLabel;

private:
    bool m_escape;
};

bool run(CEncodeStatusDialog* dialog, wem::IGraphBuilder* builder, wem::IEncoder* encoder,
         const orvo::IURI* target, bool twoPass, bool upload = false, std::int64_t expected = 0)
{
    const wxString none;
    return dialog->runEncoding(builder, encoder, target, expected, twoPass, upload, none, none, none, none,
                               none, none);
}

// Keeps the texts each label goes through, dropping only immediate repeats: A, A, B, B becomes A,
// B, while A, B, A keeps three entries. A label that flips back therefore shows up in the list.
struct Labels {
    std::vector<wxString> passes;
    std::vector<wxString> times;
    std::vector<wxString> progress;
    void note(wxWindow* dialog)
    {
        for (auto [list, name] : {std::pair{&passes, "PassLabel"}, std::pair{&times, "TimeestimationLabel"},
                                  std::pair{&progress, "ProgressLabel"}}) {
            const wxString text = label(dialog, name);
            if (list->empty() || list->back() != text) {
                list->push_back(text);
            }
        }
    }
};

TEST(EncodeStatusDialog, ShowsTheProgressOfARealTwoPassEncode)
{
    testsupport::TempDir dir;
    auto source = orvo::createObject<dialogtest::CSolidShowSource>(0, 0, 255, 3.0);
    dialogtest::ScopedSource scoped(source.get());
    testsupport::FakeClock clock;
    auto* dialog = new CEncodeStatusDialog(nullptr);
    // The dialog reads the fake clock, so the remaining-time estimate depends on the slices and
    // not on the speed of the machine.
    dialog->setClock(testsupport::FakeClock::millis);
    const std::string target = dir.file("red show.wmv");
    dialogtest::Encode encode(target, true, dialog, 3.0);

    Labels labels;
    int slices = 0;
    bool shot = false;
    auto observed = orvo::createObject<CObservedEncoder>(encode.encoder, [&] {
        EXPECT_TRUE(dialog->IsShown());
        labels.note(dialog);
        // Every slice counts as three seconds: the 30 s before an estimate are over after about
        // ten slices, and the clock stands at 120 s when slice 40 takes the screenshot.
        clock.advance(3000);
        // The close box does nothing while the encode runs.
        EXPECT_FALSE(dialog->Close());
        if (++slices == 40 && !shot) {
            shot = true;
            testsupport::saveScreenshot(dialog, MEDIA_DIALOGS_SCREENSHOTS, "encode_status_dialog.png");
        }
    });
    ASSERT_TRUE(run(dialog, encode.builder.get(), observed.get(), encode.target.get(), true));
    // The observer does not see what the dialog changes after the last slice, so the final texts
    // are noted here.
    labels.note(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(label(dialog, "FilenameLabel"), "Creating file \"" + wxString::FromUTF8(target) + "\"");

    // The passes in order.
    std::vector<wxString> passes = labels.passes;
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(passes.front(), "(Analyzing video)");
    EXPECT_EQ(passes.back(), "(Creating video)");
    // One entry means the label changed to the second pass once and did not flip back and forth.
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "(Creating video)"), 1);
    // The percentage grows to the end.
    EXPECT_EQ(labels.progress.front(), "");
    EXPECT_TRUE(labels.progress.back().EndsWith("% processed")) << labels.progress.back();
    // An estimate appears once 30 s have passed and never rises once positive.
    int last = -1;
    int estimates = 0;
    for (const wxString& text : labels.times) {
        if (text.empty()) {
            continue;
        }
        ++estimates;
        long minutes = 0;
        if (text == "less than a minute remaining...") {
            minutes = 0;
        } else if (text == "one minute remaining...") {
            minutes = 1;
        } else {
            ASSERT_TRUE(text.EndsWith(" minutes remaining...")) << text;
            ASSERT_TRUE(text.BeforeFirst(' ').ToLong(&minutes)) << text;
        }
        // Zero minutes switches the comparison off for the next text: 5 then 6 fails, 0 then 1
        // passes. The initial -1 lets the first estimate through in the same way.
        if (last > 0) {
            EXPECT_LE(minutes, last) << text;
        }
        last = int(minutes);
    }
    EXPECT_GT(estimates, 0);
    // The preview shows the show's colour.
    const wxBitmap* preview = dialog->getPreview()->getShownBitmap();
    ASSERT_NE(preview, nullptr);
    const wxImage image = preview->ConvertToImage();
    const int x = image.GetWidth() / 2;
    const int y = image.GetHeight() / 2;
    // The source is pure red, given as 0, 0, 255 in B, G, R order. The limits leave room for the
    // colour to shift on its way to the preview.
    EXPECT_GT(image.GetRed(x, y), 200);
    EXPECT_LT(image.GetGreen(x, y), 60);
    EXPECT_LT(image.GetBlue(x, y), 60);
    EXPECT_TRUE(shot);

    encode.encoder = nullptr;
    encode.builder = nullptr;
    dialog->Destroy();
    testsupport::letToolkitWork(2);
    EXPECT_GT(std::filesystem::file_size(target), 1000u);
}

// Over an existing file or to a new one; by the button or by Escape.
class AbortedEncode : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

// Aborts a real encode at its twentieth slice in one of four combinations and checks three stages:
// the button is disabled at once, the failure state stays modal until closed, and the target ends
// as it began.
TEST_P(AbortedEncode, DisablesAbortThenClosesAndLeavesTheTargetAsItWas)
{
    const auto [existing, escape] = GetParam();
    testsupport::TempDir dir;
    auto source = orvo::createObject<dialogtest::CSolidShowSource>(0, 255, 0, 3.0);
    dialogtest::ScopedSource scoped(source.get());
    const std::string target = dir.file("show.wmv");
    const std::string before = "the user's earlier show\n";
    if (existing) {
        dir.write("show.wmv", before);
    }
    auto* dialog = new CEncodeStatusDialog(nullptr);
    dialogtest::Encode encode(target, false, dialog, 3.0);
    int slices = 0;
    bool disabledAtOnce = false;
    auto observed = orvo::createObject<CObservedEncoder>(encode.encoder, [&] {
        if (++slices == 20) {
            if (escape) {
                pressEscape(dialog);
            } else {
                click(abortButton(dialog));
            }
            // Read in the same slice as the press, before control returns to the encoder.
            disabledAtOnce = !abortButton(dialog)->IsEnabled() && dialog->isAbortRequested();
        }
    });
    CloseWhenModal modal(escape);
    EXPECT_FALSE(run(dialog, encode.builder.get(), observed.get(), encode.target.get(), false));
    EXPECT_TRUE(disabledAtOnce);
    EXPECT_EQ(modal.entered, 1);
    EXPECT_TRUE(modal.closed) << "runEncoding returned before Close";
    EXPECT_EQ(modal.fileLabel, "encoding aborted");
    EXPECT_EQ(modal.passLabel, "");
    EXPECT_EQ(modal.buttonLabel, "&Close");
    EXPECT_TRUE(modal.buttonEnabled);
    auto* gauge = dynamic_cast<wxGauge*>(dialog->FindWindow("ProgressBar"));
    EXPECT_EQ(gauge->GetValue(), gauge->GetRange());
    encode.encoder = nullptr;
    encode.builder = nullptr;
    dialog->Destroy();
    testsupport::letToolkitWork(2);
    if (existing) {
        EXPECT_EQ(testsupport::readFile(target), before);
    } else {
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, AbortedEncode, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             // Names each case by its values: (true, false) becomes
                             // OverAnExistingFileByTheButton. gtest needs the names unique, with
                             // letters, digits and underscores only.
                             return std::string(std::get<0>(info.param) ? "OverAnExistingFile"
                                                                        : "ToANewFile") +
                                    (std::get<1>(info.param) ? "ByEscape" : "ByTheButton");
                         });

TEST(EncodeStatusDialog, AnyErrorGivesTheFailureStateAndUnknownOnesAreLogged)
{
    auto builder = orvo::createObject<CFakeBuilder>();
    auto target = dialogtest::fileUri(dialogtest::home() + "/nothing.wmv");
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* logLine;
    };
    // The log names the kind of exception, not its message: a runtime_error with "disk gone" is
    // logged as std::exception. The "Exception: " prefix comes from the recording log's
    // logError().
    const Case cases[] = {
        {"unknown", [] { throw 42; }, "Exception: unknown exception"},
        {"standard", [] { throw std::runtime_error("disk gone"); }, "Exception: std::exception"},
        {"application", [] { throw halv::CError(2, "broken"); }, "Exception: halv::IError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the whole test program, so lines from an earlier case or test could
        // otherwise satisfy the check.
        dialogtest::log().lines.clear();
        auto* dialog = new CEncodeStatusDialog(nullptr);
        // One slice is reported before the throw, so the failure comes from a run already under
        // way. The return is there for the signature; each case throws first.
        auto encoder = orvo::createObject<CFakeEncoder>([&](wem::IGraphWorkListener* listener) -> bool {
            listener->onGraphWork(nullptr);
            c.raise();
            return true;
        });
        CloseWhenModal modal;
        // The builder is shared by the cases and its counts add up, hence the difference here and
        // the total of 3 after the loop.
        const int deletesBefore = builder->outputDeletes;
        EXPECT_FALSE(run(dialog, builder.get(), encoder.get(), target.get(), true));
        EXPECT_EQ(modal.fileLabel, "encoding aborted");
        EXPECT_EQ(modal.buttonLabel, "&Close");
        EXPECT_TRUE(modal.closed);
        EXPECT_EQ(builder->outputDeletes, deletesBefore + 1);
        EXPECT_TRUE(dialogtest::log().contains(c.logLine));
        dialog->Destroy();
    }
    EXPECT_EQ(builder->temporaryDeletes, 3);
    testsupport::letToolkitWork(2);
}

TEST(EncodeStatusDialog, AOnePassEncodeCorrectsItsPassTextAndAnUploadFillsFortyPercent)
{
    auto builder = orvo::createObject<CFakeBuilder>();
    auto target = dialogtest::fileUri(dialogtest::home() + "/fake.wmv");
    struct Case {
        bool upload;
        int expectedPercent;
    };
    for (const Case c : {Case{false, 100}, Case{true, 40}}) {
        auto* dialog = new CEncodeStatusDialog(nullptr);
        wxString firstPass;
        auto encoder = orvo::createObject<CFakeEncoder>([&](wem::IGraphWorkListener* listener) {
            // Taken before the first position report: even a one-pass encode starts with the
            // analyzing text, and the report for pass 1 changes it.
            firstPass = label(dialog, "PassLabel");
            halv::CEncodeStatusSetPositionEvent event(1.0, 1);
            // AddPendingEvent queues a clone, so the local event may go out of scope while the
            // dialog still has to handle it.
            dialog->GetEventHandler()->AddPendingEvent(event);
            listener->onGraphWork(nullptr);
            return true;
        });
        EXPECT_TRUE(run(dialog, builder.get(), encoder.get(), target.get(), false, c.upload, 1024 * 1024));
        EXPECT_EQ(firstPass, "(Analyzing video)");
        EXPECT_EQ(label(dialog, "PassLabel"), "(Creating video)");
        auto* gauge = dynamic_cast<wxGauge*>(dialog->FindWindow("ProgressBar"));
        // With an upload to follow, a finished encode fills the bar only to 40 percent and leaves
        // the other 60 free: position 1.0 gives 40% instead of 100%.
        EXPECT_EQ(gauge->GetValue() * 100 / gauge->GetRange(), c.expectedPercent);
        EXPECT_EQ(label(dialog, "ProgressLabel"), wxString::Format("%d%% processed", c.expectedPercent));
        EXPECT_EQ(dialog->getResultText(), "");
        dialog->Destroy();
    }
    // Both runs succeeded, so the output must not have been deleted.
    EXPECT_EQ(builder->outputDeletes, 0);
    testsupport::letToolkitWork(2);
}

} // namespace
