/*
 * Checks the portable window, which keeps its own state and forwards to a native core window while
 * it is linked. A counting core replaces the usual one through the test window's coreMaker, so a
 * test can see which setters arrive and how often, and a recorder logs listener calls in order.
 * The tests link and unlink small window trees, then compare what the portable side remembers with
 * what the core and the native handle report.
 */
#include "CTestWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/StringText.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;

// A core window that counts the setters the portable window forwards.
class CountingCore : public gui::win32::CCoreWindow {
public:
    using CCoreWindow::CCoreWindow;
    // Like most setters here, it counts the call and then runs the base version, so the native
    // window really changes and can be queried.
    void setText(const String& text) override
    {
        count("setText", [&] { CCoreWindow::setText(text); });
    }
    void setTextColour(std::uint32_t c) override
    {
        count("setTextColour", [&] { CCoreWindow::setTextColour(c); });
    }
    void setBackgroundColour(std::uint32_t c) override
    {
        count("setBackgroundColour", [&] { CCoreWindow::setBackgroundColour(c); });
    }
    void setVisible(bool v) override
    {
        count("setVisible", [&] { CCoreWindow::setVisible(v); });
    }
    void setEnabled(bool e) override
    {
        count("setEnabled", [&] { CCoreWindow::setEnabled(e); });
    }
    void setFont(gui::IFont* f) override
    {
        count("setFont", [&] { CCoreWindow::setFont(f); });
    }
    void setCursor(gui::IMouseCursor* c) override
    {
        count("setCursor", [&] { CCoreWindow::setCursor(c); });
    }
    void setToolTip(const String& t) override
    {
        count("setToolTip", [&] { CCoreWindow::setToolTip(t); });
    }
    void setBounds(const CRect& b) override
    {
        count("setBounds", [&] { CCoreWindow::setBounds(b); });
    }
    void setSize(gui::CSize s) override
    {
        count("setSize", [&] { CCoreWindow::setSize(s); });
    }
    void setPosition(gui::CPoint p) override
    {
        count("setPosition", [&] { CCoreWindow::setPosition(p); });
    }
    // Only counted, with no base call, so a skin that can be read back later must come from the
    // portable window.
    void setSkin(const String&) override { ++calls["setSkin"]; }
    void addKeyTrigger(IKeyTrigger* t) override
    {
        count("addKeyTrigger", [&] { CCoreWindow::addKeyTrigger(t); });
    }
    void addMouseButtonListener(gui::IMouseButtonListener* l) override
    {
        count("addMouseButtonListener", [&] { CCoreWindow::addMouseButtonListener(l); });
    }
    // Counted by hand, because the count helper returns nothing and would lose the base class's
    // result.
    bool setAcceptFiles(bool a) override
    {
        ++calls["setAcceptFiles"];
        return CCoreWindow::setAcceptFiles(a);
    }
    void onPropertyChanged(const String&) override { ++calls["onPropertyChanged"]; }

    // What the core reports as its default hints; the layout test expects them as a lower limit on
    // the size.
    gui::LayoutHints defaults{50, 40, false, true};
    // Reading a name that was never counted inserts 0, so a test can compare with 0 without
    // looking the key up first.
    std::map<std::string, int> calls;

protected:
    gui::LayoutHints getDefaultLayoutHintsImpl(std::int32_t) override { return defaults; }

private:
    template <class F> void count(const char* name, F&& call)
    {
        ++calls[name];
        call();
    }
};

class Recorder : public CObject,
                 public virtual gui::IWindowDisplayLinkListener,
                 public virtual gui::IWindowVisibilityListener,
                 public virtual gui::IMouseButtonListener {
public:
    // Keeps a bare pointer to the log, so the log must exist for as long as a linked, unlinked or
    // visibility call can arrive.
    Recorder(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
    void linked(gui::IWindow* window) override
    {
        // Asks the window during the callback: a plain "linked" line proves that the core window
        // already exists when listeners are told.
        m_log->push_back(m_name + " linked" + (window->hasCoreWindow() ? "" : " without core"));
    }
    void unlinked(gui::IWindow*) override { m_log->push_back(m_name + " unlinked"); }
    void visibilityChanged(gui::IWindow* window) override
    {
        // Reads the state inside the callback, so the logged word shows that the new value is
        // stored before listeners hear of it.
        m_log->push_back(m_name + (window->isVisible() ? " shown" : " hidden"));
    }
    void mouseButton(gui::IMouseButtonEvent*) override {}

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = createObject<gui::win32::CWindowSystem>();
        // The top-level window is not linked yet; a test that needs native windows calls link
        // itself, before or after it adds children.
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
    }
    void TearDown() override { top = nullptr; }

    // Makes a child whose core will be a CountingCore. The caller's pointer stays empty until the
    // child is linked and is filled again on each later link.
    P<CTestWindow> countedChild(P<CountingCore>* core)
    {
        P<CTestWindow> child = createObject<CTestWindow>();
        // Captures the pointer to the caller's variable by value, so that variable has to outlive
        // any linking of the child.
        child->coreMaker = [core](CTestWindow* window, gui::win32::IWin32WindowSystem* ws, wa::HWND handle) {
            *core = createObject<CountingCore>(window, ws, handle, true);
            return P<gui::win32::CCoreWindow>(core->get());
        };
        return child;
    }

    // Declared first, so it is built before the window system and destroyed after it and the
    // windows.
    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
};

TEST_F(Window, TheStartPropertiesGiveVisibilityAndEnabledState)
{
    P<CTestWindow> plain = createObject<CTestWindow>();
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->isEnabled());
    P<CValueList> hidden = createObject<CValueList>(true);
    hidden->setBool("visible", false);
    // Hiding and disabling are independent: a list that sets one leaves the other at its default
    // of true.
    EXPECT_FALSE(createObject<CTestWindow>(hidden.get())->isVisible());
    EXPECT_TRUE(createObject<CTestWindow>(hidden.get())->isEnabled());
    P<CValueList> disabled = createObject<CValueList>(true);
    disabled->setBool("enabled", false);
    P<CTestWindow> off = createObject<CTestWindow>(disabled.get());
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(off->isVisible());
    // The fallback passed here is true, so false can only come from the stored start properties.
    EXPECT_FALSE(off->getProperties()->getBool("enabled", true));
}

TEST_F(Window, LinkingCascadesChildFirstAndUnlinkingParentFirst)
{
    std::vector<std::string> log;
    P<Recorder> parentListener = createObject<Recorder>(&log, "parent");
    P<Recorder> childListener = createObject<Recorder>(&log, "child");
    P<CTestWindow> child = createObject<CTestWindow>();
    top->addDisplayLinkListener(parentListener.get());
    child->addDisplayLinkListener(childListener.get());
    top->addChild(child.get(), nullptr);
    // The parent is not linked yet, so the child gets no core window, although its parent is
    // already set.
    EXPECT_FALSE(child->hasCoreWindow());
    EXPECT_EQ(child->getParentWindow().get(), static_cast<gui::IWindow*>(top.get()));
    top->link();
    ASSERT_TRUE(top->hasCoreWindow());
    ASSERT_TRUE(child->hasCoreWindow());
    EXPECT_EQ(wa::GetParent(child->handle()), top->handle());
    // Listeners hear of the child first, even though its native window is a child of the parent's.
    // Unlinking below reports in the opposite order.
    EXPECT_EQ(log, (std::vector<std::string>{"child linked", "parent linked"}));
    EXPECT_EQ(child->getWindowSystem().get(), static_cast<gui::IWindowSystem*>(system.get()));
    log.clear();
    top->destroyCoreWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"parent unlinked", "child unlinked"}));
    EXPECT_FALSE(child->hasCoreWindow());
    // A child added to a linked parent links at once; removing it unlinks it.
    top->link();
    P<CTestWindow> late = createObject<CTestWindow>();
    top->addChild(late.get(), nullptr);
    EXPECT_TRUE(late->hasCoreWindow());
    EXPECT_TRUE(top->removeChild(late.get()));
    EXPECT_FALSE(late->hasCoreWindow());
    // The window is no longer a child, so removing it again reports failure.
    EXPECT_FALSE(top->removeChild(late.get()));
    // The log ends with this test, but top lives on until TearDown; a listener left in place could
    // then write to a log that is gone.
    top->removeDisplayLinkListener(parentListener.get());
    child->removeDisplayLinkListener(childListener.get());
}

TEST_F(Window, VisibilityChangesOnlyOnAChangeButEnabledAlwaysForwards)
{
    P<CountingCore> core;
    P<CTestWindow> child = countedChild(&core);
    // Top is linked before the child is added, so the child links at once and core is filled for
    // the check below.
    top->link();
    top->addChild(child.get(), nullptr);
    ASSERT_TRUE(core);
    std::vector<std::string> log;
    P<Recorder> listener = createObject<Recorder>(&log, "child");
    child->addVisibilityListener(listener.get());
    child->setVisible(true);
    // The child starts visible, so showing it again is no change. The 0 also shows that linking
    // made no setVisible call of its own.
    EXPECT_EQ(core->calls["setVisible"], 0);
    child->setVisible(false);
    EXPECT_EQ(core->calls["setVisible"], 1);
    EXPECT_FALSE(wa::IsWindowVisible(child->handle()));
    // One line only: the setVisible(true) before it notified nobody.
    EXPECT_EQ(log, (std::vector<std::string>{"child hidden"}));
    child->setEnabled(true);
    child->setEnabled(true);
    // The child was enabled from the start, yet both calls arrive; the enabled state is not
    // compared with the old value first.
    EXPECT_EQ(core->calls["setEnabled"], 2);
    child->removeVisibilityListener(listener.get());
}

TEST_F(Window, EverySetterForwardsOnceAndTheGettersOutliveTheCore)
{
    P<CountingCore> core;
    P<CTestWindow> child = countedChild(&core);
    top->link();
    top->addChild(child.get(), nullptr);
    ASSERT_TRUE(core);
    P<gui::IFont> font = system->getDefaultFont();
    P<gui::IMouseCursor> cursor = system->getMouseCursor(11);
    // A null log works here because this recorder is used only as a mouse button listener, and
    // that method writes nothing.
    P<Recorder> listener = createObject<Recorder>(nullptr, "l");
    // Drops whatever was counted while linking, so the counts below belong to the setters alone.
    core->calls.clear();
    child->setText("Label");
    child->setTextColour(0x123456);
    child->setBackgroundColour(0x654321);
    child->setEnabled(false);
    child->setFont(font.get());
    child->setCursor(cursor.get());
    child->setToolTip("Tip");
    child->setBounds({5, 6, 70, 30});
    child->setSkin("dark");
    child->setAcceptFiles(true);
    child->addMouseButtonListener(listener.get());
    for (const char* name :
         {"setText", "setTextColour", "setBackgroundColour", "setEnabled", "setFont", "setCursor",
          "setToolTip", "setBounds", "setSkin", "setAcceptFiles", "addMouseButtonListener"}) {
        // Exactly 1 rules out a setter that is not forwarded as well as one that reaches the core
        // twice.
        EXPECT_EQ(core->calls[name], 1) << name;
    }
    // The counting core ignores the skin, so this value was kept by the portable window in its
    // property list.
    EXPECT_EQ(testsupport::utf8(child->getObservableProperties()->getString("skin", "")), "dark");
    // Property events of the window's own list reach the core window.
    String value("24");
    child->getObservableProperties()->set("window-caption", value.get());
    child->getObservableProperties()->set("window-caption", value.get());
    // Setting the same value twice raises one event. The total of 1 also shows that storing the
    // skin was not passed on as a property event.
    EXPECT_EQ(core->calls["onPropertyChanged"], 1);
    EXPECT_EQ(core->getBounds(), CRect(5, 6, 70, 30));
    // Changes the native text behind the portable window's back. Reading "Typed" after the unlink
    // shows that the text was fetched from the native window and not left at "Label".
    wa::SetWindowTextW(child->handle(), u"Typed");

    top->removeChild(child.get());
    // Gives up the test's own reference, so that it does not keep the old core window alive while
    // the getters are checked.
    core = nullptr;
    ASSERT_FALSE(child->hasCoreWindow());
    // From here on there is no core window, so the answers come from the state that the portable
    // window kept.
    std::uint32_t colour = 0;
    EXPECT_EQ(testsupport::utf8(child->getText()), "Typed");
    EXPECT_TRUE(child->getTextColour(&colour));
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_TRUE(child->getBackgroundColour(&colour));
    EXPECT_EQ(colour, 0x654321u);
    EXPECT_FALSE(child->isEnabled());
    EXPECT_EQ(child->getFont().get(), font.get());
    EXPECT_EQ(child->getCursor().get(), cursor.get());
    EXPECT_EQ(testsupport::utf8(child->getToolTip()), "Tip");
    EXPECT_EQ(child->getBounds(), CRect(5, 6, 70, 30));
    EXPECT_TRUE(child->getAcceptFiles());
    P<IFrailEnum> buttons = child->enumMouseButtonListeners();
    EXPECT_EQ(buttons->getCount(), 1);
    // Linked again, the new core window has the mirrored state.
    top->addChild(child.get(), nullptr);
    // Linking ran coreMaker again, so this is a new counting core and not the one released above.
    ASSERT_TRUE(core);
    EXPECT_FALSE(wa::IsWindowEnabled(child->handle()));
    EXPECT_TRUE(core->getTextColour(&colour));
    char16_t text[16] = {};
    wa::GetWindowTextW(child->handle(), text, 16);
    EXPECT_EQ(std::u16string(text), u"Typed");
    child->removeMouseButtonListener(listener.get());
}

TEST_F(Window, ColoursAndUnlinkedQueriesHaveTheirDefaults)
{
    P<CTestWindow> window = createObject<CTestWindow>();
    std::uint32_t colour = 0;
    // The result tells whether a colour is set at all: false at first, true after 0xFF is set, and
    // false again after the reset.
    EXPECT_FALSE(window->getTextColour(&colour));
    window->setTextColour(0xFF);
    EXPECT_TRUE(window->getTextColour(&colour));
    window->resetTextColour();
    EXPECT_FALSE(window->getTextColour(&colour));
    window->setSize({80, 60});
    EXPECT_EQ(window->getClientRect(), CRect(0, 0, 80, 60));
    // With no native window there is no frame to add or take away, so the size conversions return
    // their input and the offsets are zero.
    EXPECT_EQ(window->clientToWindowSize({10, 20}), (gui::CSize{10, 20}));
    EXPECT_EQ(window->windowToClientSize({10, 20}), (gui::CSize{10, 20}));
    EXPECT_EQ(window->contentToWindowSize({10, 20}), (gui::CSize{10, 20}));
    EXPECT_EQ(window->getClientOffset(), (gui::CPoint{0, 0}));
    EXPECT_EQ(window->getChildOrigin({3, 4}), (gui::CPoint{3, 4}));
    // Measuring needs a core window; without one the result is an empty size and not a failure.
    EXPECT_EQ(window->measureTextWithFont("x", nullptr, false), (gui::CSize{0, 0}));
    EXPECT_EQ(window->getWin32Window().get(), nullptr);
    EXPECT_FALSE(window->isShownOnScreen());
    EXPECT_EQ(window->getNextTabWindow().get(), nullptr);
}

TEST_F(Window, FindingAndStackingChildren)
{
    P<CTestWindow> first = createObject<CTestWindow>();
    P<CTestWindow> grandchild = createObject<CTestWindow>();
    P<CTestWindow> second = createObject<CTestWindow>();
    grandchild->setName("x");
    second->setName("x");
    top->addChild(first.get(), nullptr);
    first->addChild(grandchild.get(), nullptr);
    top->addChild(second.get(), nullptr);
    // The grandchild sits under the earlier child, yet the direct child of the same name has to
    // win, as in a layout group.
    EXPECT_EQ(top->findWindow("x", true).get(), static_cast<gui::IWindow*>(second.get()));
    EXPECT_EQ(first->findWindow("x", false).get(), static_cast<gui::IWindow*>(grandchild.get()));
    EXPECT_EQ(top->findItem("x", false).get(), static_cast<gui::ILayoutItem*>(second.get()));

    // Lists the stacked children from back to front; bringing a window to the front moves it to
    // the end. Nothing is linked here, so the order is kept without native windows.
    auto order = [&] {
        std::vector<gui::IWindow*> windows;
        P<IEnum> stacked = top->enumStackedChildren();
        while (stacked->hasNext()) {
            windows.push_back(dynamicCast<gui::IWindow>(stacked->nextMutable().get()));
        }
        return windows;
    };
    P<CTestWindow> stranger = createObject<CTestWindow>();
    top->raiseChild(stranger.get());
    // Raising a window that is not a child changes nothing.
    EXPECT_EQ(order(), (std::vector<gui::IWindow*>{first.get(), second.get()}));
    first->bringToFront();
    EXPECT_EQ(order(), (std::vector<gui::IWindow*>{second.get(), first.get()}));
    // Moving a child to another parent takes it out of the first one.
    second->addChild(grandchild.get(), nullptr);
    // The first parent was not asked to remove the grandchild; adding it to the second one did
    // that.
    EXPECT_EQ(first->findWindow("x", false).get(), nullptr);
    EXPECT_EQ(grandchild->getParentGroup().get(), static_cast<gui::ILayoutGroup*>(second.get()));
}

TEST_F(Window, LayoutHintsNeverFallBelowTheCoreWindowsDefaults)
{
    P<CountingCore> core;
    P<CTestWindow> child = countedChild(&core);
    top->link();
    top->addChild(child.get(), nullptr);
    ASSERT_TRUE(core);
    // With no manager the result equals the core's defaults.
    EXPECT_EQ(child->computeLayoutHints(2), (gui::LayoutHints{50, 40, false, true}));
    class Wide : public CObject, public virtual gui::ILayoutManager {
    public:
        void attach(gui::ILayoutClient*) override {}
        void resetLayoutFlags() override {}
        bool refineLayoutHints(std::int32_t) override { return false; }
        void finishLayout() override {}
        void placeAt(gui::CPoint) override {}
        void setLayoutHints(const gui::LayoutHints&) override {}
        // Wider but lower than the core's 50 by 40, with both flags opposite, so the merged result
        // shows where each field came from.
        gui::LayoutHints computeLayoutHints(std::int32_t) override { return {90, 10, true, false}; }
        bool hasSizeConstraint() override { return false; }
        void constrainSize(gui::LayoutHints*) override {}
        void doLayout(const CRect&) override {}
    };
    // The temporary pointer ends with this statement, so the window has to hold its own reference
    // to the manager.
    child->setLayout(createObject<Wide>().get());
    // Each dimension takes the larger value: max(50, 90) = 90 and max(40, 10) = 40. Each flag is
    // true on one side only and comes out false.
    EXPECT_EQ(child->computeLayoutHints(2), (gui::LayoutHints{90, 40, false, false}));
    // With the manager still set, placing could end in its empty placeAt; without it the window
    // uses its stored hints.
    child->setLayout(nullptr);
    // A pass places the child at its position with the hints' size.
    child->setLayoutHints({60, 25, true, true});
    child->placeAt({7, 8});
    // The height stays 25 although the default is 40: the lower limit applies when hints are
    // computed, not when they are placed.
    EXPECT_EQ(core->getBounds(), CRect(7, 8, 60, 25));
}

} // namespace
