#pragma once
// Shared fixture of the dialog tests: an owner window and a script of steps
// that the harness's idle hook plays, one step each time the GUI thread is
// about to block while a dialog of class "#32770" is shown.

#include "WindowsTests.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dialogstest {

using namespace windowstest;

inline test::WindowQuery byClass(const char16_t* className)
{
    return test::WindowQuery{className, std::nullopt, std::nullopt, 0};
}

inline HWND shownDialog()
{
    for (HWND w : test::findWindows(byClass(u"#32770")))
        if (IsWindowVisible(w))
            return w;
    return nullptr;
}

// The centre of a dialog's control, found by its text, in screen coordinates.
inline POINT controlCentre(HWND dialog, const std::u16string& text)
{
    for (HWND w : test::findWindows(test::WindowQuery{u"", text, std::nullopt, 0}))
        if (IsChild(dialog, w)) {
            RECT r{};
            GetWindowRect(w, &r);
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    ADD_FAILURE() << "no such control";
    return POINT{0, 0};
}

using Step = std::function<void(HWND dialog)>;

inline Step pressKey(int key)
{
    return [key](HWND) { test::key(key); };
}

inline Step clickOn(std::u16string text)
{
    return [text](HWND dialog) { test::click(controlCentre(dialog, text)); };
}

class DialogsTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        owner = topLevel(RECT{100, 100, 700, 600});
        test::pump();
    }
    void TearDown() override
    {
        test::setIdleHook(nullptr);
        WindowsTest::TearDown();
    }

    // Each step runs once, in order, while a dialog is shown.
    void script(std::vector<Step> steps)
    {
        m_steps = std::move(steps);
        m_next = 0;
        test::setIdleHook([this] {
            HWND dialog = shownDialog();
            if (dialog && m_next < m_steps.size()) {
                const Step step = m_steps[m_next++];
                step(dialog);
            }
        });
    }
    bool scriptDone() const { return m_next == m_steps.size(); }

    static void altKey(int letter)
    {
        test::keyDown(VK_MENU);
        test::key(letter);
        test::keyUp(VK_MENU);
    }

    HWND owner = nullptr;

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
};

} // namespace dialogstest
