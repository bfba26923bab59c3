// The element dialogs run for real under Xvfb: typed into through XTest and
// confirmed by a click on OK (screenshots dialog_text_editor.png and
// dialog_move_resize.png); the runner answering a run without a loop.

#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/MoveResizeDialog.h"
#include "graphics/components/ScaleMarginsDialog.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using namespace graphics;
using namespace graphics::components;

// Runs `script` once the window is on screen, from inside its modal loop.
class WhenShown {
public:
    WhenShown(wxTopLevelWindow* window, std::function<void()> script)
        : m_window(window), m_script(std::move(script))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!m_done && m_window->IsShownOnScreen()) {
                m_done = true;
                m_timer.Stop();
                testsupport::letToolkitWork(10);
                m_script();
            }
        });
        m_timer.Start(50);
    }
    bool ran() const { return m_done; }

private:
    wxTopLevelWindow* m_window;
    std::function<void()> m_script;
    wxTimer m_timer;
    bool m_done = false;
};

void clickOn(wxWindow* window)
{
    wxUIActionSimulator input;
    const wxRect rect = window->GetScreenRect();
    input.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    testsupport::letToolkitWork(5);
    input.MouseClick();
    testsupport::letToolkitWork(5);
}

// Gives the field the keyboard with the pointer over it, then types.
void typeInto(wxWindow* field, const char* text)
{
    wxUIActionSimulator input;
    const wxRect rect = field->GetScreenRect();
    input.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    testsupport::letToolkitWork(5);
    field->SetFocus();
    if (auto* entry = dynamic_cast<wxTextCtrl*>(field)) {
        entry->SelectAll();
    }
    testsupport::letToolkitWork(5);
    input.Text(text);
    testsupport::letToolkitWork(5);
}

struct Parent {
    Parent()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(20, 20), wxSize(700, 500));
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    ~Parent()
    {
        frame->Destroy();
        testsupport::letToolkitWork(3);
    }
    wxFrame* frame;
};

TEST(ElementDialogs, TheTextEditorTypedIntoAndConfirmed)
{
    Parent parent;
    auto* dialog = new CEditTextDialog(nullptr, parent.frame, wxDEFAULT_FRAME_STYLE, true, true);
    dialog->setTitleText("Subtitle");
    std::unique_ptr<wxRichTextBuffer> buffer = CSkinManager::getInstance()->newDefaultRichTextBuffer(nullptr);
    buffer->InsertTextWithUndo(0, "Hello", nullptr);
    WhenShown script(dialog, [dialog] {
        typeInto(dialog->getTextControl(), " world");
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "dialog_text_editor.png");
        clickOn(dialog->FindWindow("OKButton"));
    });
    EXPECT_TRUE(dialog->showModalFor(0, buffer.get()));
    EXPECT_TRUE(script.ran());
    EXPECT_EQ(buffer->GetText(), "Hello world");
    dialog->Destroy();
}

TEST(ElementDialogs, TheMoveResizeDialogTypedIntoAndConfirmed)
{
    detail::overrideMeasurementSystem(1);
    Parent parent;
    auto* dialog = new CMoveResizeDialog(nullptr, parent.frame);
    CDoubleRect rect(10, 10, 100, 50);
    WhenShown script(dialog, [dialog] {
        // Centimetres: the document's millimetres divided by 10.
        EXPECT_EQ(dialog->getField(2)->GetValue(), formatNumber(10, 1, 2));
        const char* values[] = {"2", "3", "20", "5"};
        for (int i = 0; i < 4; ++i) {
            typeInto(dialog->getField(i), values[i]);
        }
        testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "dialog_move_resize.png");
        clickOn(dialog->FindWindow(wxID_OK));
    });
    EXPECT_TRUE(dialog->showModalFor(0, rect));
    EXPECT_TRUE(script.ran());
    EXPECT_NEAR(rect.x, 20, 1e-9);
    EXPECT_NEAR(rect.y, 30, 1e-9);
    EXPECT_NEAR(rect.width, 200, 1e-9);
    EXPECT_NEAR(rect.height, 50, 1e-9);
    dialog->Destroy();
    detail::overrideMeasurementSystem(-1);
}

TEST(ElementDialogs, ARunnerAnswersWithoutALoopAndBadFieldsKeepTheirValues)
{
    struct Runner : IDialogRunner {
        int runModal(wxTopLevelWindow* window) override
        {
            auto* dialog = dynamic_cast<CScaleMarginsDialog*>(window);
            dialog->getField(0)->SetValue("3,5");
            dialog->getField(1)->SetValue("wide");
            return wxID_OK;
        }
    } runner;
    EXPECT_EQ(setDialogRunner(&runner), nullptr);
    Parent parent;
    auto* dialog = new CScaleMarginsDialog(nullptr, parent.frame);
    CScaleMargins margins;
    margins.left = 7;
    EXPECT_TRUE(dialog->showModalFor(margins));
    EXPECT_EQ(margins.top, 3.5);
    EXPECT_EQ(margins.left, 7) << "no number: kept";
    dialog->Destroy();
    EXPECT_EQ(setDialogRunner(nullptr), &runner);
    // Without a runner's answer the prompt and the message box would show;
    // a runner that answers nothing leaves them to the real dialogs.
    IDialogRunner silent;
    EXPECT_EQ(silent.runModal(nullptr), wxID_NONE);
    EXPECT_FALSE(silent.chooseFile(nullptr, "", "", "", 0));
}

} // namespace
