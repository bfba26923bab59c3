/*
 * Checks that a window system registers a factory under a name for each kind of native window,
 * dialog and menu, and that those factories behave on success and on failure. The table from
 * rows() ties each name to a cast that recognises its factory; the lookup and registration tests
 * walk it. The other tests fetch a factory by name from the fixture's window system, hand it a
 * portable window and look at the native window that comes back. SetUp must register the factories
 * before the top-level window is made, and TearDown clears the idle hook and the children before
 * that window is let go. Tests that touch the process-wide window system put its factory back
 * themselves.
 */
#include "CTestWindow.h"
#include "orvo/Exceptions.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CCanvasWindow.h"
#include "orvo/gui/CControls.h"
#include "orvo/gui/CDropList.h"
#include "orvo/gui/CFrameWindow.h"
#include "orvo/gui/CImageDisplay.h"
#include "orvo/gui/CScrollPanel.h"
#include "orvo/gui/CTabView.h"
#include "orvo/gui/CTableView.h"
#include "orvo/gui/CValueControls.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreButton.h"
#include "orvo/gui/win32/CCoreCanvasWindow.h"
#include "orvo/gui/win32/CCoreFrameWindow.h"
#include "orvo/gui/win32/CCoreImageDisplay.h"
#include "orvo/gui/win32/CCoreModalFrameWindow.h"
#include "orvo/gui/win32/CCoreScrollPanel.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/comctl32.h"
#include "winapi/test/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
namespace wa = winapi;
namespace names = gui::factory;

// Keeps one char per UTF-16 unit, so text outside ASCII would be mangled. That is enough here, as
// the result goes into failure messages and traces and is not compared.
std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

using Cast = std::function<bool(IBase*)>;

// Turns a compile-time interface type into a run-time predicate, so that interfaces which share no
// common type can sit side by side in one table.
template <class Interface> Cast castsTo()
{
    return [](IBase* object) { return dynamicCast<Interface>(object) != nullptr; };
}

// Holds the name as a bare pointer. Copies of a row therefore keep the same address, which the
// kind check relies on when it compares names.
struct Row {
    const char16_t* name;
    Cast isKind;
};

// The table of factories, in the order in which they are made.
const std::vector<Row>& rows()
{
    // Built on the first call and kept for the rest of the process, so the returned reference and
    // the name pointers in it stay valid across tests.
    static const std::vector<Row> table = {
        {names::kCoreFrameWindow, castsTo<gui::ICoreFrameWindowFactory>()},
        {names::kCoreModalFrameWindow, castsTo<gui::ICoreModalFrameWindowFactory>()},
        {names::kCoreButton, castsTo<gui::ICoreButtonFactory>()},
        {names::kCoreImageButton, castsTo<gui::ICoreImageButtonFactory>()},
        {names::kCoreTextField, castsTo<gui::ICoreTextFieldFactory>()},
        {names::kCoreTextArea, castsTo<gui::ICoreTextAreaFactory>()},
        {names::kCoreEditField, castsTo<gui::ICoreEditFieldFactory>()},
        {names::kCoreEditArea, castsTo<gui::ICoreEditAreaFactory>()},
        {names::kCoreCanvasWindow, castsTo<gui::ICoreCanvasWindowFactory>()},
        {names::kCoreImageDisplay, castsTo<gui::ICoreImageDisplayFactory>()},
        {names::kCoreTableView, castsTo<gui::ICoreTableViewFactory>()},
        {names::kCoreCheckTableView, castsTo<gui::ICoreCheckTableViewFactory>()},
        {names::kCoreCheckBox, castsTo<gui::ICoreCheckBoxFactory>()},
        {names::kCoreScrollPanel, castsTo<gui::ICoreScrollPanelFactory>()},
        {names::kCoreScrollContentPanel, castsTo<gui::ICoreScrollContentPanelFactory>()},
        {names::kCoreScrollTopPanel, castsTo<gui::ICoreScrollTopPanelFactory>()},
        {names::kCoreDropList, castsTo<gui::ICoreDropListFactory>()},
        {names::kCoreProgressBar, castsTo<gui::ICoreProgressBarFactory>()},
        {names::kCoreSliderBar, castsTo<gui::ICoreSliderBarFactory>()},
        {names::kFileDialog, castsTo<gui::IFileDialogFactory>()},
        {names::kFolderDialog, castsTo<gui::IFolderDialogFactory>()},
        {names::kMessageBox, castsTo<gui::IMessageBoxFactory>()},
        {names::kCoreDateTimePicker, castsTo<gui::ICoreDateTimePickerFactory>()},
        {names::kCoreSelectField, castsTo<gui::ICoreSelectFieldFactory>()},
        {names::kCoreTabView, castsTo<gui::ICoreTabViewFactory>()},
        {names::kCoreMenuItem, castsTo<gui::ICoreMenuItemFactory>()},
        {names::kCoreMenuSeparator, castsTo<gui::ICoreMenuSeparatorFactory>()},
        {names::kCoreSubMenu, castsTo<gui::ICoreSubMenuFactory>()},
        {names::kCoreWindowMenu, castsTo<gui::ICoreWindowMenuFactory>()},
        {names::kCorePopupMenu, castsTo<gui::ICorePopupMenuFactory>()},
    };
    return table;
}

// Records the names in the order the factories are registered.
class SpyingWindowSystem : public gui::win32::CWindowSystem {
public:
    // The base class's registerFactories arrives here through the virtual call. The name is noted
    // first and then passed on, so the factories are still registered as usual.
    void registerFactory(const String& name, IBase* factory) override
    {
        // The converted string is kept in a local because data points into it until the copy is
        // made.
        const String wide = name.toUTF16();
        const auto* data = static_cast<const char16_t*>(wide->getData());
        // The length is added to a char16_t pointer, so it counts UTF-16 units and not bytes.
        registered.emplace_back(data, data + wide->getLength());
        gui::win32::CWindowSystem::registerFactory(name, factory);
    }
    std::vector<std::u16string> registered;
};

class Factories : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the window system has to exist and know its factories before a
        // top-level window is built on it. The pump at the end lets messages queued by making the
        // window be handled before the test body starts.
        system = createObject<gui::win32::CWindowSystem>();
        system->registerFactories();
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
        top->link();
        wa::test::pump();
    }
    void TearDown() override
    {
        // A hook may hold a pointer to a local of the test body, which is gone by now, so it is
        // removed before anything else can run it.
        wa::test::setIdleHook(nullptr);
        top->removeAllChildren();
        top = nullptr;
    }

    // Gives the window a place and size, hangs it under the top-level window and hands the same
    // window back with its type kept, so a test can create and add in one expression.
    template <class T> P<T> add(P<T> window)
    {
        window->setBounds({10, 10, 120, 30});
        top->addChild(window.get(), nullptr);
        return window;
    }

    // Declared first, so it is constructed before the window system and the window and destroyed
    // after them.
    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
};

TEST_F(Factories, EachNameGivesAFactoryOfItsRowOnly)
{
    // Guards the size of the table: a row added or dropped has to be answered here as well, and
    // the case count in the refused-creation test follows from the same number.
    ASSERT_EQ(rows().size(), 30U);
    for (const Row& row : rows()) {
        P<IBase> factory = system->findFactory(row.name);
        // Ends the test at the first name without a factory, because the casts below need an
        // object to work on.
        ASSERT_NE(factory, nullptr) << narrow(row.name);
        // Its own interface and none of the other rows'.
        for (const Row& other : rows()) {
            // The right-hand comparison is between addresses, which works because both rows come
            // from the same static table. For the button row the cast to the button interface must
            // succeed and the other 29 casts must fail.
            EXPECT_EQ(other.isKind(factory.get()), other.name == row.name)
                << narrow(row.name) << " as " << narrow(other.name);
        }
    }
    // Names close to real ones must not match either. findFactory answers null for an unknown
    // name, while getCoreWindowFactory throws for one.
    for (const char16_t* other :
         {u"orvo.gui.NoSuch", u"orvo.gui.CoreButton", u"orvo.gui.CoreWindowFactory", u""}) {
        EXPECT_EQ(system->findFactory(other), nullptr) << narrow(other);
    }
}

TEST_F(Factories, RegistrationFollowsTheTableWithTheWindowMenuLast)
{
    // A separate window system is used, so the recording starts empty and the fixture's own
    // registrations are not repeated.
    P<SpyingWindowSystem> spying = createObject<SpyingWindowSystem>();
    spying->registerFactories();
    std::vector<std::u16string> expected;
    for (const Row& row : rows()) {
        // Wrapping one side in a std::u16string makes this a comparison of text, unlike the
        // address comparison in the kind check.
        if (row.name != std::u16string(names::kCoreWindowMenu)) {
            expected.emplace_back(row.name);
        }
    }
    // The window menu stands 29th in the table, before the popup menu, but is registered 30th. It
    // is therefore skipped in the loop and appended here.
    expected.emplace_back(names::kCoreWindowMenu);
    EXPECT_EQ(spying->registered, expected);
}

TEST_F(Factories, LookupsOfTheMessageBoxFactoryAndOfUnknownNames)
{
    P<IBase> boxes = system->getCoreWindowFactory(names::kMessageBox);
    EXPECT_NE(dynamicCast<gui::IMessageBoxFactory>(boxes.get()), nullptr);
    EXPECT_EQ(dynamicCast<gui::ICoreButtonFactory>(boxes.get()), nullptr);
    try {
        system->getCoreWindowFactory(u"orvo.gui.NoSuch");
        // Reached when nothing was thrown. An exception of another type is not caught below and
        // fails the test through the framework.
        FAIL() << "no error";
    } catch (const CNoSuchObjectError& error) {
        // The message repeats the requested name, so a caller can see which lookup went wrong.
        EXPECT_STREQ(error.what(), "No core window factory of type orvo.gui.NoSuch was found.");
    }

    // The accessor answers the process-wide window system's factory, and
    // null when the object under the name is of another kind.
    const P<gui::IWindowSystem>& shared = gui::getWindowSystem();
    // The original factory is kept in a local, since it has to be registered again at the end of
    // the test.
    P<IBase> registered = shared->findFactory(names::kMessageBox);
    P<gui::IMessageBoxFactory> accessed = gui::getMessageBoxFactory();
    EXPECT_EQ(static_cast<IBase*>(accessed.get()), registered.get());
    P<CObject> foreign = createObject<CObject>();
    // Removal takes the name together with the object registered under it. If it fails the test
    // stops here, before a second object is put under the name.
    ASSERT_TRUE(shared->unregisterFactory(names::kMessageBox, registered.get()));
    shared->registerFactory(names::kMessageBox, foreign.get());
    EXPECT_EQ(gui::getMessageBoxFactory(), nullptr);
    // The foreign object has to go before the original returns. Without this step later users of
    // the process-wide window system would get null from the accessor.
    shared->unregisterFactory(names::kMessageBox, foreign.get());
    shared->registerFactory(names::kMessageBox, registered.get());
    EXPECT_EQ(static_cast<IBase*>(gui::getMessageBoxFactory().get()), registered.get());
}

// Message boxes are windows of the standard dialog class #32770. Such a window can exist before it
// is shown, so hidden ones are passed over; null means that no box is up yet.
wa::HWND shownMessageBox()
{
    for (wa::HWND w : wa::test::findWindows({u"#32770", std::nullopt, std::nullopt, 0})) {
        if (wa::IsWindowVisible(w)) {
            return w;
        }
    }
    return nullptr;
}

TEST_F(Factories, ShowRunsAMessageBoxOwnedByTheWindow)
{
    auto* boxes = dynamicCast<gui::IMessageBoxFactory>(system->findFactory(names::kMessageBox).get());
    ASSERT_NE(boxes, nullptr);
    struct Seen {
        // The defaults are chosen so that a hook which never ran is noticed: shown stays false and
        // ownerEnabled stays true, and both would fail the checks for the owned box.
        bool shown = false;
        wa::HWND owner = nullptr;
        bool ownerEnabled = true;
    };
    auto answer = [](Seen* seen) {
        // A modal box does not return from show until it is answered, so the answer has to come
        // from inside its message loop. The hook waits there for the box, notes what it sees and
        // presses Return.
        wa::test::setIdleHook([seen] {
            wa::HWND box = shownMessageBox();
            // The hook may run before the box is visible and again after the key was sent. The
            // flag makes it act once, so a second Return does not go elsewhere.
            if (!box || seen->shown) {
                return;
            }
            seen->shown = true;
            seen->owner = wa::GetWindow(box, wa::GW_OWNER);
            // Read while the box is up, because a modal box disables its owner just for that time.
            // Without an owner the value is false and IsWindowEnabled is not asked.
            seen->ownerEnabled = seen->owner && wa::IsWindowEnabled(seen->owner);
            wa::test::key(wa::VK_RETURN);
        });
    };
    // Has to outlive the call to show, as the hook writes through a pointer to it.
    Seen owned;
    answer(&owned);
    // OK answers with the code of IDOK, 0.
    EXPECT_EQ(boxes->show(nullptr, top.get(), "Title", "Text", 0, 0), 0);
    EXPECT_TRUE(owned.shown);
    EXPECT_EQ(owned.owner, top->handle());
    EXPECT_FALSE(owned.ownerEnabled);
    // The owner must be usable again once the box has closed.
    EXPECT_TRUE(wa::IsWindowEnabled(top->handle()));

    Seen alone;
    answer(&alone);
    EXPECT_EQ(boxes->show(nullptr, nullptr, "Title", "Text", 0, 0), 0);
    // A null owner is also the default value, so this check is what proves that the hook met the
    // second box.
    EXPECT_TRUE(alone.shown);
    EXPECT_EQ(alone.owner, nullptr);
}

TEST_F(Factories, AnAttachedFrameLeavesTheRawWindowAlive)
{
    // A top-level window that no core window made.
    wa::HWND raw = wa::CreateWindowExW(0, u"STATIC", u"raw", wa::WS_POPUP, 10, 10, 200, 100, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        // The frame and its core window live in this inner block, so both are released before the
        // raw window is checked.
        auto frame = createObject<gui::CFrameWindow>(nullptr, system.get());
        auto* frames =
            dynamicCast<gui::ICoreFrameWindowFactory>(system->findFactory(names::kCoreFrameWindow).get());
        P<gui::ICoreFrameWindow> core = frames->attach(frame.get(), raw);
        ASSERT_NE(core, nullptr);
        // Attaching wraps the given handle and does not make a second native window.
        EXPECT_EQ(dynamicCast<gui::win32::IWin32CoreWindow>(core.get())->getHandle(), raw);
    }
    EXPECT_TRUE(wa::IsWindow(raw));
    // The attached core window did not own the handle, so the test has to destroy it.
    wa::DestroyWindow(raw);
}

// Two looks are equal when class, text, both style words and parent agree. The handle is left out,
// since two separate windows are compared.
struct NativeLook {
    std::u16string className;
    std::u16string text;
    wa::LONG_PTR style;
    wa::LONG_PTR exStyle;
    wa::HWND parent;
    bool operator==(const NativeLook&) const = default;
};

NativeLook lookOf(gui::ICoreWindow* core)
{
    wa::HWND handle = checkedCast<gui::win32::IWin32CoreWindow>(core)->getHandle();
    // Serves both calls, so the class name is copied out before the text overwrites it. Names or
    // texts over 63 characters would be cut.
    char16_t buffer[64] = {};
    NativeLook look;
    wa::GetClassNameW(handle, buffer, 64);
    look.className = buffer;
    wa::GetWindowTextW(handle, buffer, 64);
    look.text = buffer;
    look.style = wa::GetWindowLongPtrW(handle, wa::GWL_STYLE);
    look.exStyle = wa::GetWindowLongPtrW(handle, wa::GWL_EXSTYLE);
    look.parent = wa::GetParent(handle);
    return look;
}

TEST_F(Factories, TheButtonIgnoresOptionsAndSkipResources)
{
    // One portable button feeds both creations, so a difference between the two native windows
    // could only come from the arguments passed to create.
    P<gui::CButton> button = add(createObject<gui::CButton>());
    button->setText("Go");
    auto* buttons = dynamicCast<gui::ICoreButtonFactory>(system->findFactory(names::kCoreButton).get());
    P<IValueList> options = createObject<CValueList>(true);
    options->setBool("password", true);
    options->setString("iconURI", "winModRes:///1");
    P<gui::ICoreButton> plain = buttons->create(button.get(), nullptr, true);
    // Differs from the plain call in the options as well as in the flag, so one comparison covers
    // both.
    P<gui::ICoreButton> withOptions = buttons->create(button.get(), options.get(), false);
    EXPECT_NE(dynamicCast<gui::win32::CCoreButton>(plain.get()), nullptr);
    EXPECT_EQ(lookOf(plain.get()), lookOf(withOptions.get()));
    EXPECT_EQ(lookOf(plain.get()).className, u"BUTTON");
}

// A factory's create for a portable window of its kind, as a call.
using Creation = std::function<void(IBase* factory, gui::IWindow* window)>;

// Gives factories with differently typed create methods one common signature. The factory
// interface names its own portable window type, and both arguments are cast to the right types
// inside the call.
template <class FactoryInterface> Creation windowCreate()
{
    return [](IBase* factory, gui::IWindow* window) {
        using Portable = typename FactoryInterface::PortableWindow;
        checkedCast<FactoryInterface>(factory)->create(checkedCast<Portable>(window), nullptr, false);
    };
}

TEST_F(Factories, ARefusedCreationRaisesThroughEachWindowFactory)
{
    // One factory with what is needed to make its creation fail. The window class must be the one
    // the factory's core window is created with, or the refusal would not hit it.
    struct Case {
        const char16_t* name;
        const char16_t* windowClass;
        // A function and not a window, so that the portable window is made when its turn in the
        // loop comes and not while the table is built.
        std::function<P<gui::IWindow>()> portable;
        Creation create;
    };
    // Wraps a maker so that the new window is also placed under the top-level window. The two
    // frame kinds go without it, because they are top-level themselves and take the window system
    // directly.
    auto child = [this](auto make) { return [this, make]() -> P<gui::IWindow> { return add(make()); }; };
    auto frame = [this]() -> P<gui::IWindow> {
        return createObject<gui::CFrameWindow>(nullptr, system.get());
    };
    auto modal = [this]() -> P<gui::IWindow> {
        return createObject<gui::CModalFrameWindow>(nullptr, system.get());
    };
    const std::vector<Case> cases = {
        {names::kCoreFrameWindow, gui::win32::CCoreFrameWindow::kClassName, frame,
         windowCreate<gui::ICoreFrameWindowFactory>()},
        {names::kCoreModalFrameWindow, gui::win32::CCoreModalFrameWindow::kClassName, modal,
         windowCreate<gui::ICoreModalFrameWindowFactory>()},
        {names::kCoreButton, u"BUTTON", child([] { return createObject<gui::CButton>(); }),
         windowCreate<gui::ICoreButtonFactory>()},
        {names::kCoreImageButton, u"BUTTON", child([] { return createObject<gui::CImageButton>(); }),
         windowCreate<gui::ICoreImageButtonFactory>()},
        {names::kCoreTextField, u"STATIC", child([] { return createObject<gui::CTextField>(); }),
         windowCreate<gui::ICoreTextFieldFactory>()},
        {names::kCoreTextArea, u"STATIC", child([] { return createObject<gui::CTextArea>(); }),
         windowCreate<gui::ICoreTextAreaFactory>()},
        {names::kCoreEditField, u"EDIT", child([] { return createObject<gui::CEditField>(); }),
         windowCreate<gui::ICoreEditFieldFactory>()},
        {names::kCoreEditArea, u"EDIT", child([] { return createObject<gui::CEditArea>(); }),
         windowCreate<gui::ICoreEditAreaFactory>()},
        {names::kCoreCanvasWindow, gui::win32::CCoreCanvasWindow::kClassName,
         child([] { return createObject<gui::CCanvasWindow>(); }),
         windowCreate<gui::ICoreCanvasWindowFactory>()},
        {names::kCoreImageDisplay, gui::win32::CCoreImageDisplay::kClassName,
         child([] { return createObject<gui::CImageDisplay>(); }),
         windowCreate<gui::ICoreImageDisplayFactory>()},
        {names::kCoreTableView, wa::WC_LISTVIEWW, child([] { return createObject<gui::CTableView>(); }),
         windowCreate<gui::ICoreTableViewFactory>()},
        {names::kCoreCheckTableView, wa::WC_LISTVIEWW,
         child([] { return createObject<gui::CCheckTableView>(); }),
         windowCreate<gui::ICoreCheckTableViewFactory>()},
        {names::kCoreCheckBox, u"BUTTON", child([] { return createObject<gui::CCheckBox>(); }),
         windowCreate<gui::ICoreCheckBoxFactory>()},
        {names::kCoreScrollPanel, gui::win32::CCoreScrollPanel::kClassName,
         child([] { return createObject<gui::CScrollPanel>(); }),
         windowCreate<gui::ICoreScrollPanelFactory>()},
        {names::kCoreScrollContentPanel, gui::win32::CCoreScrollContentPanel::kClassName,
         child([] { return createObject<gui::CScrollSubPanel>(false); }),
         windowCreate<gui::ICoreScrollContentPanelFactory>()},
        {names::kCoreScrollTopPanel, gui::win32::CCoreScrollTopPanel::kClassName,
         child([] { return createObject<gui::CScrollSubPanel>(true); }),
         windowCreate<gui::ICoreScrollTopPanelFactory>()},
        {names::kCoreDropList, u"COMBOBOX", child([] { return createObject<gui::CDropList>(); }),
         windowCreate<gui::ICoreDropListFactory>()},
        {names::kCoreProgressBar, wa::PROGRESS_CLASSW,
         child([] { return createObject<gui::CProgressBar>(); }),
         windowCreate<gui::ICoreProgressBarFactory>()},
        {names::kCoreSliderBar, wa::TRACKBAR_CLASSW, child([] { return createObject<gui::CSliderBar>(); }),
         windowCreate<gui::ICoreSliderBarFactory>()},
        {names::kCoreDateTimePicker, wa::DATETIMEPICK_CLASSW,
         child([] { return createObject<gui::CDateTimePicker>(true); }),
         [](IBase* factory, gui::IWindow* window) {
             // This create takes one more flag, so the shared wrapper does not fit. The last false
             // asks for a time picker.
             checkedCast<gui::ICoreDateTimePickerFactory>(factory)->create(window, nullptr, false, false);
         }},
        {names::kCoreSelectField, u"BUTTON", child([] { return createObject<gui::CSelectField>(); }),
         windowCreate<gui::ICoreSelectFieldFactory>()},
        {names::kCoreTabView, wa::WC_TABCONTROLW, child([] { return createObject<gui::CTabView>(); }),
         windowCreate<gui::ICoreTabViewFactory>()},
    };
    // The 30 registered factories less the three dialogs and the five menu kinds, which do not
    // appear in this table.
    ASSERT_EQ(cases.size(), 22U);
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        P<gui::IWindow> window = c.portable();
        P<IBase> factory = system->findFactory(c.name);
        // Set after the portable window is made, right before the creation that should meet the
        // refusal.
        wa::test::failCall("CreateWindowExW", c.windowClass, wa::ERROR_NOT_ENOUGH_MEMORY);
        try {
            c.create(factory.get(), window.get());
            // Records the failure without leaving the test, so the reset below still runs and the
            // remaining cases are still tried.
            ADD_FAILURE() << "no error";
        } catch (const CError& error) {
            EXPECT_STREQ(error.what(), "Error creating window.");
        }
        // Puts the error back to 0, so the refusal does not reach later windows of the same class;
        // BUTTON alone occurs in four cases.
        wa::test::failCall("CreateWindowExW", c.windowClass, 0);
    }
}

TEST_F(Factories, TheDateTimePickerFactoryChoosesDateOrTime)
{
    P<gui::CDateTimePicker> picker = add(createObject<gui::CDateTimePicker>(true));
    auto* pickers =
        dynamicCast<gui::ICoreDateTimePickerFactory>(system->findFactory(names::kCoreDateTimePicker).get());
    for (bool isDate : {true, false}) {
        P<gui::ICoreDateTimePicker> core = pickers->create(picker.get(), nullptr, false, isDate);
        const wa::LONG_PTR style = lookOf(core.get()).style;
        // The time format bits must be present for a time and absent for a date: with isDate true
        // the masked style is 0, which gives false on both sides.
        EXPECT_EQ((style & wa::DTS_TIMEFORMAT) != 0, !isDate) << isDate;
    }
}

} // namespace
