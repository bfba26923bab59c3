/*
 * Tests the native buttons, image buttons, check boxes, select fields, text fields and edit fields
 * behind the portable controls. The fixture links a top-level window, and add() puts a control
 * into it, which creates the native child. Tests then act from the portable side, through native
 * messages or by simulated input, and check the opposite side. Listeners and callbacks write their
 * names to the shared g_calls, so the log shows the order of calls. Layout hints are compared with
 * system metrics and measured text, not with fixed pixel sizes.
 */
#include "CTestWindow.h"
#include "DrawingTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/ValueList.h"
#include "orvo/Values.h"
#include "orvo/gui/CControls.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreButton.h"
#include "orvo/gui/win32/CCoreCheckBox.h"
#include "orvo/gui/win32/CCoreEditField.h"
#include "orvo/gui/win32/CCoreTextField.h"
#include "orvo/gui/win32/CDIBDraw.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/gdi32.h"
#include "winapi/test/Harness.h"
#include "winapi/uxtheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace orvo;
using gui::CPoint;
using gui::CSize;
using guitest::CTestWindow;
namespace wa = winapi;

// Shared by the listeners and callback targets. Tests that make several checks clear it between
// steps, since an expected list covers everything since the last clear.
std::vector<std::string> g_calls;

// Logs its own name at each click, so g_calls shows both who was told and in which order.
class RecordingButtonListener : public CObject, public virtual gui::IButtonListener {
public:
    explicit RecordingButtonListener(std::string name) : m_name(std::move(name)) {}
    void onButtonClicked(gui::IButton*) override { g_calls.push_back(m_name); }

private:
    std::string m_name;
};

// The same for text changes: one entry per call, under the listener's name.
class RecordingTextListener : public CObject, public virtual gui::IEditFieldTextChangeListener {
public:
    explicit RecordingTextListener(std::string name) : m_name(std::move(name)) {}
    void onTextChanged(gui::IEditField*) override { g_calls.push_back(m_name); }

private:
    std::string m_name;
};

// The receiver of control callbacks.
struct CallbackTarget {
    std::string name;
    void called(gui::IWindow*) { g_calls.push_back(name); }
};

// Links the target by raw pointer. A test with targets on its stack therefore has to clear the
// list before it returns, or the control would keep a dangling pointer.
void linkCallback(gui::ControlCallbackList* list, CallbackTarget* target)
{
    list->push(gui::TMemberCallback<gui::IWindow*>(
        nullptr, false, gui::TMemberFunction<gui::IWindow*>::bind(&CallbackTarget::called), target));
}

// Notes the reported state and then calls the base class, so the normal handling of the change
// still takes place.
class RecordingCheckBox : public gui::CCheckBox {
public:
    void checkedChanged(bool checked) override
    {
        reports.push_back(checked);
        gui::CCheckBox::checkedChanged(checked);
    }
    std::vector<bool> reports;
};

// Keeps each report, repeated ones included, because a select field may report true twice in a
// row.
class RecordingSelectField : public gui::CSelectField {
public:
    void checkedChanged(bool checked) override
    {
        reports.push_back(checked);
        gui::CSelectField::checkedChanged(checked);
    }
    std::vector<bool> reports;
};

// Asks the native window, not the portable control, so escaped ampersands and native line breaks
// show up. Text beyond 255 characters would be cut off by the buffer.
std::u16string nativeText(wa::HWND window)
{
    char16_t buffer[256] = {};
    wa::GetWindowTextW(window, buffer, 256);
    return buffer;
}

std::u16string u16(const String& text)
{
    // The converted string needs a name: the data pointer is only good while the string that owns
    // it lives.
    const String wide = text.toUTF16();
    const auto* data = static_cast<const char16_t*>(wide->getData());
    return std::u16string(data, data + wide->getLength());
}

// Works for a control that has its core window. The handle remains good after the local reference
// ends, because the control still holds the core.
wa::HWND handleOf(gui::IWindow* window)
{
    P<gui::ICoreWindow> core = window->getWin32Window();
    return checkedCast<gui::win32::IWin32CoreWindow>(core.get())->getHandle();
}

// Gives a raw pointer that the control's own reference keeps alive. Do not use it after the
// control has been removed from its parent.
template <class Core> Core* coreOf(gui::IWindow* window)
{
    P<gui::ICoreWindow> core = window->getWin32Window();
    return dynamicCast<Core>(core.get());
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        system = gui::getWindowSystem();
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 400, 300});
        top->link();
        // Handles the messages that creating the window left behind, so a test starts with an
        // empty queue.
        wa::test::pump();
    }
    void TearDown() override
    {
        wa::test::setClock(nullptr); // a test's clock may read its locals
        // The children are taken out while the window still exists; only then is the reference to
        // the window dropped.
        top->removeAllChildren();
        top = nullptr;
        wa::test::pump();
    }

    // Adds the control to the top-level window, which makes its core window.
    template <class T> P<T> add(P<T> control, const CRect& bounds = {10, 10, 120, 30})
    {
        // The control is added before it gets its bounds, so these have to reach a native window
        // that already exists.
        top->addChild(control.get(), nullptr);
        control->setBounds(bounds);
        return control;
    }

    // The height of the control's current font, so that expected hints hold for whatever font the
    // system uses.
    std::int32_t fontHeight(gui::IWindow* window)
    {
        auto* core = coreOf<gui::win32::CCoreWindow>(window);
        return core->getFontHeight(core->getFontHandle(), nullptr);
    }

    // Imitates the notification of a native control to its parent: id in the low word of wParam,
    // code in the high word, handle in lParam. It is sent, not posted, so results can be read
    // without pumping.
    void command(gui::IWindow* control, int code)
    {
        wa::HWND handle = handleOf(control);
        const auto id = static_cast<wa::WORD>(wa::GetDlgCtrlID(handle));
        wa::SendMessageW(top->handle(), wa::WM_COMMAND, wa::MAKEWPARAM(id, static_cast<wa::WORD>(code)),
                         reinterpret_cast<wa::LPARAM>(handle));
    }

    // Declared first and so destroyed last, after the top window and the reference to the window
    // system.
    wa::test::Harness harness;
    P<gui::IWindowSystem> system;
    P<CTestWindow> top;
};

TEST_F(Controls, NativeControlsAreChildrenOfTheParentsCoreWindow)
{
    struct Case {
        P<gui::IWindow> control;
        const char16_t* className;
        wa::DWORD style;
        wa::DWORD exStyle;
    };
    P<IValueList> password = createObject<CValueList>(true);
    password->setBool("password", true);
    std::vector<Case> cases = {
        {createObject<gui::CButton>(), u"BUTTON", wa::BS_PUSHBUTTON, 0},
        {createObject<gui::CImageButton>(), u"BUTTON", wa::BS_OWNERDRAW, 0},
        {createObject<gui::CTextField>(), u"STATIC", wa::SS_NOTIFY | wa::SS_NOPREFIX | wa::SS_LEFTNOWORDWRAP,
         0},
        {createObject<gui::CTextArea>(), u"STATIC", wa::SS_NOTIFY | wa::SS_NOPREFIX, 0},
        {createObject<gui::CEditField>(), u"EDIT", wa::ES_AUTOHSCROLL, wa::WS_EX_CLIENTEDGE},
        {createObject<gui::CEditField>(password.get()), u"EDIT", wa::ES_AUTOHSCROLL | wa::ES_PASSWORD,
         wa::WS_EX_CLIENTEDGE},
        {createObject<gui::CEditArea>(), u"EDIT", wa::WS_VSCROLL | wa::ES_AUTOVSCROLL | wa::ES_MULTILINE,
         wa::WS_EX_CLIENTEDGE},
        {createObject<gui::CCheckBox>(), u"BUTTON", wa::BS_AUTOCHECKBOX, 0},
        {createObject<gui::CSelectField>(), u"BUTTON", wa::BS_RADIOBUTTON, 0},
    };
    // Ids are given out from 1001 in the order of adding. Their parity also decides visibility:
    // 1001 is created hidden, 1002 visible.
    int id = 1001;
    for (const Case& c : cases) {
        const std::u16string name(c.className);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        // Set before the control is added, so it is the style given at creation that is tested.
        c.control->setVisible(id % 2 == 0);
        top->addChild(c.control.get(), nullptr);
        wa::HWND handle = handleOf(c.control.get());
        char16_t className[32] = {};
        wa::GetClassNameW(handle, className, 32);
        EXPECT_EQ(std::u16string(className), std::u16string(c.className));
        const wa::DWORD visible = id % 2 == 0 ? wa::WS_VISIBLE : 0;
        const auto style = static_cast<wa::DWORD>(wa::GetWindowLongW(handle, wa::GWL_STYLE));
        // The scroll bar bits are masked out on both sides; the remaining style bits must match
        // exactly.
        EXPECT_EQ(style & ~wa::WS_VSCROLL & ~0x00100000u,
                  (wa::WS_CHILD | wa::WS_CLIPSIBLINGS | c.style | visible) & ~wa::WS_VSCROLL & ~0x00100000u);
        EXPECT_EQ(static_cast<wa::DWORD>(wa::GetWindowLongW(handle, wa::GWL_EXSTYLE)) & wa::WS_EX_CLIENTEDGE,
                  c.exStyle);
        EXPECT_EQ(wa::GetParent(handle), top->handle());
        // The id goes up only here, because the visible bit above was worked out from its current
        // value.
        EXPECT_EQ(wa::GetDlgCtrlID(handle), id++);
    }
}

TEST_F(Controls, AParentWithoutACoreWindowIsACastError)
{
    P<CTestWindow> unlinked = createObject<CTestWindow>(nullptr, system.get());
    // The parent has no native window, so adding the button gives it none either, and the core
    // classes can be tried directly.
    P<gui::CButton> button = createObject<gui::CButton>();
    unlinked->addChild(button.get(), nullptr);
    EXPECT_FALSE(button->hasCoreWindow());
    auto* win32System = dynamicCast<gui::win32::IWin32WindowSystem>(system.get());
    // Counts the BUTTON windows beforehand; the same count at the end shows that the failed
    // attempts left none behind.
    const int before =
        static_cast<int>(wa::test::findWindows({u"BUTTON", std::nullopt, std::nullopt, 0}).size());
    EXPECT_THROW(gui::win32::CCoreButton::create(button.get(), win32System, nullptr, false), CCastError);
    P<gui::CEditField> field = createObject<gui::CEditField>();
    unlinked->addChild(field.get(), nullptr);
    EXPECT_THROW(gui::win32::CCoreEditField::create(field.get(), win32System, nullptr, false), CCastError);
    EXPECT_EQ(static_cast<int>(wa::test::findWindows({u"BUTTON", std::nullopt, std::nullopt, 0}).size()),
              before);
}

TEST_F(Controls, ButtonTextsShowAmpersandsLiterally)
{
    struct Case {
        const char16_t* text;
        const char16_t* native;
    };
    // Each ampersand is doubled on its own, so two become four. A single one would be taken by
    // Windows as the mark of an access key and not shown.
    for (const Case& c : {Case{u"Salt & Pepper", u"Salt && Pepper"}, Case{u"A && B", u"A &&&& B"},
                          Case{u"&", u"&&"}, Case{u"plain", u"plain"}}) {
        P<gui::CButton> button = add(createObject<gui::CButton>());
        button->setText(c.text);
        EXPECT_EQ(nativeText(handleOf(button.get())), std::u16string(c.native));
        // The getter returns the text as it was set, without the doubling.
        EXPECT_EQ(u16(button->getText()), std::u16string(c.text));
        top->removeChild(button.get());
    }
    // Text given before the core window exists is escaped too.
    P<gui::CButton> early = createObject<gui::CButton>();
    early->setText(u"Salt & Pepper");
    add(early);
    EXPECT_EQ(nativeText(handleOf(early.get())), u"Salt && Pepper");
}

TEST_F(Controls, ClicksReachListenersLastFirstThenTheCallbacks)
{
    // Made without add(), so that the first listener can be registered while there is no native
    // window.
    P<gui::CButton> button = createObject<gui::CButton>();
    P<RecordingButtonListener> one = createObject<RecordingButtonListener>("1");
    P<RecordingButtonListener> two = createObject<RecordingButtonListener>("2");
    P<RecordingButtonListener> three = createObject<RecordingButtonListener>("3");
    // One listener before the core window exists, two after.
    button->addButtonListener(one.get());
    add(button);
    button->addOwnedButtonListener(two.get());
    button->addButtonListener(three.get());
    CallbackTarget first{"first"};
    CallbackTarget second{"second"};
    linkCallback(button->getClickCallbacks(), &first);
    linkCallback(button->getClickCallbacks(), &second);

    wa::test::click(wa::test::clientPoint(handleOf(button.get()), 20, 10));
    wa::test::pump();
    // Listeners run from the last added to the first, and the one added before linking keeps its
    // place as the oldest. The callbacks follow, also last first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"3", "2", "1", "second", "first"}));
    g_calls.clear();
    // A double click notification counts as a click, whereas the focus notification below does
    // not.
    command(button.get(), wa::BN_DOUBLECLICKED);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"3", "2", "1", "second", "first"}));
    g_calls.clear();
    command(button.get(), wa::BN_SETFOCUS);
    EXPECT_TRUE(g_calls.empty());

    P<RecordingButtonListener> stranger = createObject<RecordingButtonListener>("x");
    // Removing a listener that was not added returns false and leaves the others alone.
    EXPECT_FALSE(button->removeButtonListener(stranger.get()));
    EXPECT_TRUE(button->removeButtonListener(three.get()));
    EXPECT_TRUE(button->removeButtonListener(one.get()));
    command(button.get(), wa::BN_CLICKED);
    // Only the owned listener 2 is left, followed by the callbacks, which the removals do not
    // touch.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2", "second", "first"}));
    // Both targets are locals, so they must be unlinked before the test returns.
    button->getClickCallbacks()->clear();
}

TEST_F(Controls, ButtonHints)
{
    P<gui::CButton> button = add(createObject<gui::CButton>());
    auto* core = coreOf<gui::win32::CCoreButton>(button.get());
    const int cx = wa::GetSystemMetrics(wa::SM_CXEDGE);
    const int cy = wa::GetSystemMetrics(wa::SM_CYEDGE);
    // With argument 2 the hints are -1 for width and height, as for the other controls below that
    // try it.
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
    // Without text, the width is just frame and padding. With edges of 2 pixels that gives 2 * 2 +
    // 8 = 12, and the height is the font height plus 10.
    EXPECT_EQ(core->getDefaultLayoutHints(0),
              (gui::LayoutHints{2 * cx + 8, fontHeight(button.get()) + 2 * cy + 6, true, true}));
    // From here on the text's measured width is added to the same frame and padding.
    button->setText("Wide text");
    const CSize text = core->measureTextInWindowFont("Wide text");
    EXPECT_EQ(core->getDefaultLayoutHints(1).width, text.width + 2 * cx + 8);
}

// Adds off-screen painting: paint() renders a button into a bitmap and boxOf() finds where certain
// colours landed, so the layout is checked by its pixels.
class ImageButtons : public Controls {
protected:
    // Draws the button as WM_DRAWITEM asks into a white bitmap; the pixels.
    P<gui::win32::CDIBDraw> paint(gui::IWindow* button, CSize size)
    {
        P<gui::win32::CDIBDraw> target = createObject<gui::win32::CDIBDraw>(size);
        // White matches neither isRed nor isDark, so the untouched background cannot end up in a
        // box.
        target->setColour(0xFFFFFF);
        target->fillRectangle({0, 0, size.width, size.height});
        wa::DRAWITEMSTRUCT item{};
        item.CtlType = wa::ODT_BUTTON;
        item.CtlID = static_cast<wa::UINT>(wa::GetDlgCtrlID(handleOf(button)));
        item.itemAction = wa::ODA_DRAWENTIRE;
        // The message goes to the parent, so top must be the window that holds this button; a test
        // with another frame has to replace top first.
        item.hwndItem = handleOf(button);
        item.hDC = target->getDC();
        item.rcItem = {0, 0, size.width, size.height};
        EXPECT_EQ(
            wa::SendMessageW(top->handle(), wa::WM_DRAWITEM, item.CtlID, reinterpret_cast<wa::LPARAM>(&item)),
            1);
        return target;
    }

    // The bounding box of the pixels that match.
    static CRect boxOf(gui::win32::CDIBDraw* target, const std::function<bool(std::uint32_t)>& match)
    {
        P<gui::IRGBAImage> image = target->getRGBAImage();
        CSize size = target->getSize();
        // Starts as an inverted box, so the first match sets all four sides. If nothing matches,
        // right stays at -1 and the result is the zero rectangle.
        int left = size.width, top = size.height, right = -1, bottom = -1;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                std::uint32_t pixel = 0;
                // Rows are found by the image's stride, not by its width, and the signed offset
                // allows for a negative one. Copying the four bytes avoids a misaligned read.
                std::memcpy(&pixel, image->getFirstRow() + std::ptrdiff_t(y) * image->getStride() + 4 * x, 4);
                // The mask drops the alpha byte, so that only the colour is compared.
                if (match(pixel & 0xFFFFFF)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Right and bottom are the last matching pixels, hence the 1: columns 26 to 33 make a
        // width of 8.
        return right < 0 ? CRect{0, 0, 0, 0} : CRect{left, top, right - left + 1, bottom - top + 1};
    }

    static bool isRed(std::uint32_t bgr) { return bgr == 0xFF0000; }
    // Each channel has to be below 0x60, so dark grey edges of smoothed text still count, while
    // pure red with its 0xFF does not.
    static bool isDark(std::uint32_t bgr)
    {
        return ((bgr >> 16) & 0xFF) < 0x60 && ((bgr >> 8) & 0xFF) < 0x60 && (bgr & 0xFF) < 0x60;
    }
};

TEST_F(ImageButtons, TheImageIsCentredWithoutTextAndLeftOfIt)
{
    P<gui::CImageButton> button = createObject<gui::CImageButton>();
    button->setImage(guitest::imageOf(8, 8, 0xFFFF0000).get()); // red in BGRA
    add(button);
    // The numbers below rely on the theme's frame, so the test stops here if no theme is open.
    ASSERT_TRUE(coreOf<gui::win32::CCoreImageButton>(button.get())->hasTheme());
    // The theme's content: the bounds inset by 3.
    const CSize size{60, 30};
    P<gui::win32::CDIBDraw> plain = paint(button.get(), size);
    // The content is 54 by 24, starting at 3,3. The 8 by 8 image therefore lands at x 3 + 23 = 26
    // and y 3 + 8 = 11.
    EXPECT_EQ(boxOf(plain.get(), isRed), (CRect{3 + (54 - 8) / 2, 3 + (24 - 8) / 2, 8, 8}));

    button->setText("Go");
    P<gui::win32::CDIBDraw> texted = paint(button.get(), size);
    const CRect image = boxOf(texted.get(), isRed);
    // With text, the image moves from x 26 to the left edge of the content at 3, while its
    // vertical position stays at 11.
    EXPECT_EQ(image, (CRect{3, 3 + (24 - 8) / 2, 8, 8}));
    // The text starts 2 pixels right of the image, centred vertically.
    const CRect text = boxOf(texted.get(), [](std::uint32_t p) { return isDark(p) && p != 0xFF0000; });
    // The text begins at 3 + 8 + 2 = 13. Two more pixels are allowed, because a glyph's ink may
    // start a little to the right of its origin.
    EXPECT_GE(text.x, 3 + 8 + 2);
    EXPECT_LE(text.x, 3 + 8 + 2 + 2);
    const int textMiddle = text.y + text.height / 2;
    // The middle of a 30-pixel button is 15; the tolerance is for glyphs that do not fill the
    // height of the line evenly.
    EXPECT_NEAR(textMiddle, 15, 3);
}

TEST_F(ImageButtons, HintsAddTheImageAndTheThemeFrame)
{
    P<gui::CImageButton> button = createObject<gui::CImageButton>();
    // The image is not square, so swapped sizes would show. With the gap of 2 and a frame of 3 on
    // each side, the hints become 28 wide and 46 high.
    button->setImage(guitest::imageOf(20, 40, 0xFFFF0000).get());
    add(button);
    auto* core = coreOf<gui::win32::CCoreImageButton>(button.get());
    // The stand-in's theme frame is 3 on each side in every state.
    EXPECT_EQ(core->getDefaultLayoutHints(0), (gui::LayoutHints{20 + 2 + 6, 40 + 6, true, true}));
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
}

TEST_F(ImageButtons, HotUnderTheMouseOnlyWithATheme)
{
    P<gui::CImageButton> button = add(createObject<gui::CImageButton>(), {20, 20, 80, 30});
    auto* core = coreOf<gui::win32::CCoreImageButton>(button.get());
    ASSERT_TRUE(core->hasTheme());
    // The starting state is checked too, so that the later true must come from the mouse.
    EXPECT_FALSE(core->isHot());
    wa::test::moveTo(wa::test::clientPoint(handleOf(button.get()), 10, 10));
    wa::test::pump();
    EXPECT_TRUE(core->isHot());
    wa::test::moveTo(wa::test::clientPoint(top->handle(), 300, 200));
    wa::test::pump();
    // The hot look need not be gone after one pump, so the test runs on until it clears.
    EXPECT_TRUE(guitest::runUntil(system.get(), [&] { return !core->isHot(); }));

    // A theme change reopens the theme.
    EXPECT_EQ(wa::SendMessageW(handleOf(button.get()), wa::WM_THEMECHANGED, 0, 0), 0);
    EXPECT_TRUE(core->hasTheme());
}

TEST_F(ImageButtons, WithoutUxthemeTheClassicFrameAndNoHotLook)
{
    wa::test::setModuleAvailable("uxtheme.dll", false);
    // The fixture's window system was made while uxtheme was there, so a new one is made after it
    // has been switched off.
    P<gui::win32::CWindowSystem> plain = createObject<gui::win32::CWindowSystem>();
    // Done by hand for this object; the shared window system gets its factories in
    // makeWindowSystem.
    plain->registerFactories();
    P<CTestWindow> frame = CTestWindow::createTopLevel(plain.get(), {100, 100, 300, 200});
    frame->link();
    P<gui::CImageButton> button = createObject<gui::CImageButton>();
    button->setImage(guitest::imageOf(8, 8, 0xFFFF0000).get());
    frame->addChild(button.get(), nullptr);
    button->setBounds({20, 20, 80, 30});
    auto* core = coreOf<gui::win32::CCoreImageButton>(button.get());
    EXPECT_FALSE(core->hasTheme());
    const int cx = wa::GetSystemMetrics(wa::SM_CXEDGE);
    const int cy = wa::GetSystemMetrics(wa::SM_CYEDGE);
    // Image 8, gap 2, both edges and 8 of padding make the width. The height takes the taller of
    // image and font line, so a larger font does not get cut off.
    EXPECT_EQ(core->getDefaultLayoutHints(0),
              (gui::LayoutHints{8 + 2 + 2 * cx + 8, std::max(8, fontHeight(button.get())) + 2 * cy + 3, true,
                                true}));
    wa::test::moveTo(wa::test::clientPoint(handleOf(button.get()), 10, 10));
    wa::test::pump();
    // The mouse is over the button, yet without a theme there is no hot state to turn on.
    EXPECT_FALSE(core->isHot());

    // The classic frame's content is inset by the edge and one pixel.
    top = frame;
    // paint() sends its message to top, which now has to be the frame that owns this button.
    P<gui::win32::CDIBDraw> drawn = paint(button.get(), {40, 30});
    const int left = cx + 1;
    const int topEdge = cy + 1;
    // With edges of 2 pixels the content starts at 3 and measures 34 by 24, so the image is
    // expected at x 3 + 13 = 16 and y 3 + 8 = 11.
    EXPECT_EQ(boxOf(drawn.get(), isRed),
              (CRect{left + (40 - 2 * left - 8) / 2, topEdge + (30 - 2 * topEdge - 8) / 2, 8, 8}));
    // Emptied here, while the separate window system is still held by this test.
    frame->removeAllChildren();
}

TEST_F(Controls, CheckBoxesToggleAndSelectFieldsOnlyTurnOn)
{
    P<RecordingCheckBox> box = add(createObject<RecordingCheckBox>());
    CallbackTarget changed{"changed"};
    linkCallback(box->getChangeCallbacks(), &changed);
    const wa::POINT boxPoint = wa::test::clientPoint(handleOf(box.get()), 5, 5);
    wa::test::click(boxPoint);
    wa::test::pump();
    wa::test::click(boxPoint);
    wa::test::pump();
    // One report per click, carrying the new state: on, then off.
    EXPECT_EQ(box->reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"changed", "changed"}));
    EXPECT_FALSE(box->isChecked());
    // The callback target is a local, so the link to it is cut before the test goes on.
    box->getChangeCallbacks()->clear();

    P<RecordingSelectField> field = add(createObject<RecordingSelectField>(), {10, 50, 120, 30});
    const wa::POINT fieldPoint = wa::test::clientPoint(handleOf(field.get()), 5, 5);
    // Far enough apart not to make a double click.
    std::uint64_t now = 1000;
    wa::test::setClock([&] { return now; });
    wa::test::click(fieldPoint);
    wa::test::pump();
    now += 5000;
    wa::test::clockMoved();
    wa::test::click(fieldPoint);
    wa::test::pump();
    // The second click reports true again: a click on a select field is passed on even if nothing
    // changed, and does not turn the field off.
    EXPECT_EQ(field->reports, (std::vector<bool>{true, true}));
    EXPECT_EQ(wa::SendMessageW(handleOf(field.get()), wa::BM_GETCHECK, 0, 0), 1);
}

TEST_F(Controls, TheCheckedStateIsCached)
{
    P<gui::CCheckBox> box = add(createObject<gui::CCheckBox>());
    wa::test::MessageSpy spy(handleOf(box.get()));
    box->setChecked(true);
    box->setChecked(true);
    // The second call finds the cache already at true and sends no message.
    EXPECT_EQ(spy.recordsOf(wa::BM_SETCHECK).size(), 1u);
    auto* core = coreOf<gui::win32::CCoreCheckBox>(box.get());
    // The native state changed behind the cache: isChecked refreshes it.
    wa::SendMessageW(handleOf(box.get()), wa::BM_SETCHECK, 0, 0);
    // Reading asks the native button and updates the cache. Without that, the next
    // setChecked(true) would meet a stale true, send nothing and leave the button unchecked.
    EXPECT_FALSE(core->isChecked());
    core->setChecked(true);
    EXPECT_EQ(wa::SendMessageW(handleOf(box.get()), wa::BM_GETCHECK, 0, 0), 1);

    // Checked before the core window exists: checked before it is first shown.
    for (P<gui::IToggleControl> control : {P<gui::IToggleControl>(createObject<gui::CCheckBox>()),
                                           P<gui::IToggleControl>(createObject<gui::CSelectField>())}) {
        control->setVisible(false);
        // With no core window there is nothing to send the state to; it has to be kept and applied
        // when addChild makes one.
        control->setChecked(true);
        top->addChild(control.get(), nullptr);
        EXPECT_EQ(wa::SendMessageW(handleOf(control.get()), wa::BM_GETCHECK, 0, 0), 1);
        EXPECT_FALSE(wa::IsWindowVisible(handleOf(control.get())));
    }
}

TEST_F(Controls, TheCoreWindowOfACheckBoxHoldsNoReferenceToIt)
{
    // Its flag turns true when the observed object is destroyed, which shows that no reference to
    // the box is left.
    struct Gone : CObject, virtual IObjectDestructListener {
        void objectDestroyed(IBase*) override { gone = true; }
        bool gone = false;
    };
    P<Gone> gone = createObject<Gone>();
    P<gui::CCheckBox> box = add(createObject<gui::CCheckBox>());
    box->addDestructListener(gone.get());
    // Keeps the core window alive beyond its check box, which is the situation under test.
    P<gui::ICoreWindow> core = box->getWin32Window();
    box->setChecked(true);
    top->removeChild(box.get());
    // Drops the last known reference to the box. If the core held one as well, the flag below
    // would stay false.
    box = nullptr;
    // The box went while its core window lives on; a click now reports to nobody.
    EXPECT_TRUE(gone->gone);
    auto* native = checkedCast<gui::win32::IWin32CoreWindow>(core.get());
    // The command() helper needs the control, which is gone, so the notification is put together
    // here from the handle.
    wa::SendMessageW(
        top->handle(), wa::WM_COMMAND,
        wa::MAKEWPARAM(static_cast<wa::WORD>(wa::GetDlgCtrlID(native->getHandle())), wa::BN_CLICKED),
        reinterpret_cast<wa::LPARAM>(native->getHandle()));
    // The imitated notification does not itself toggle the native button, so the check set earlier
    // is still there.
    EXPECT_TRUE(dynamicCast<gui::ICoreCheckBox>(core.get())->isChecked());
    // Let go inside the test, while the parent window still exists.
    core = nullptr;
}

TEST_F(Controls, ToggleHints)
{
    P<gui::CCheckBox> box = add(createObject<gui::CCheckBox>());
    box->setText("Option");
    auto* core = coreOf<gui::win32::CCoreCheckBox>(box.get());
    const CSize text = core->measureTextInWindowFont("Option");
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
    const gui::LayoutHints hints = core->getDefaultLayoutHints(0);
    // The check mark gets the width of a small icon plus 4. With 16-pixel icons and text 40 wide,
    // that makes 60.
    EXPECT_EQ(hints.width, text.width + wa::GetSystemMetrics(wa::SM_CXSMICON) + 4);
    // The taller of text and mark decides, so neither is cut off.
    EXPECT_EQ(hints.height, std::max(text.height, wa::GetSystemMetrics(wa::SM_CYSMICON)));
}

TEST_F(Controls, TextFieldAlignments)
{
    P<gui::CTextField> field = add(createObject<gui::CTextField>());
    P<gui::CTextArea> area = add(createObject<gui::CTextArea>(), {10, 50, 120, 60});
    auto styleOf = [](gui::IWindow* window) { return wa::GetWindowLongW(handleOf(window), wa::GWL_STYLE); };
    auto* fieldCore = coreOf<gui::win32::CCoreTextField>(field.get());
    auto* areaCore = coreOf<gui::win32::CCoreTextArea>(area.get());
    // The low bits of a STATIC style hold one number, not separate flags, so they are masked and
    // compared as a whole.
    EXPECT_EQ(styleOf(field.get()) & 0x0F, static_cast<wa::LONG>(wa::SS_LEFTNOWORDWRAP));
    EXPECT_EQ(fieldCore->getAlignment(), 0);
    struct Case {
        std::int32_t alignment;
        wa::LONG fieldBits;
        wa::LONG areaBits;
        std::int32_t readBack;
    };
    // Left differs between the two: the field uses the style that does not wrap, the area the one
    // that does. The unknown value 7 falls back to left and reads back as 0; it comes right after
    // 2, so a value that was simply ignored would show.
    for (const Case& c :
         {Case{1, wa::SS_CENTER, wa::SS_CENTER, 1}, Case{2, wa::SS_RIGHT, wa::SS_RIGHT, 2},
          Case{7, wa::SS_LEFTNOWORDWRAP, wa::SS_LEFT, 0}, Case{0, wa::SS_LEFTNOWORDWRAP, wa::SS_LEFT, 0}}) {
        field->setAlignment(c.alignment);
        area->setAlignment(c.alignment);
        EXPECT_EQ(styleOf(field.get()) & 0x0F, c.fieldBits) << c.alignment;
        EXPECT_EQ(styleOf(area.get()) & 0x03, c.areaBits) << c.alignment;
        EXPECT_EQ(fieldCore->getAlignment(), c.readBack);
        EXPECT_EQ(areaCore->getAlignment(), c.readBack);
    }
    // The other style bits stay.
    EXPECT_EQ(styleOf(area.get()) & static_cast<wa::LONG>(wa::SS_NOPREFIX | wa::SS_NOTIFY),
              static_cast<wa::LONG>(wa::SS_NOPREFIX | wa::SS_NOTIFY));

    field->setText("A label");
    const CSize text = fieldCore->measureTextInWindowFont("A label");
    // A label asks for just the size of its text, with no frame or padding.
    EXPECT_EQ(fieldCore->getDefaultLayoutHints(0), (gui::LayoutHints{text.width, text.height, true, true}));
}

TEST_F(Controls, TextAreaLineCounts)
{
    P<gui::CTextArea> area = add(createObject<gui::CTextArea>(), {10, 50, 200, 60});
    auto* core = coreOf<gui::win32::CCoreTextArea>(area.get());
    wa::HFONT font = core->getFontHandle();
    // Widths are measured, not written as numbers, so the cases sit just beside the wrapping point
    // in whatever font is used.
    const int word = core->measureTextInWindowFont("wordy").width;
    const int pair = core->measureTextInWindowFont("wordy wordy").width;
    struct Case {
        const char* text;
        std::int32_t width;
        std::int32_t lines;
    };
    // If "wordy wordy" measures 70, a width of 71 gives one line and 69 gives two. An empty line
    // in the middle counts, a line break at the end adds none, a lone CR breaks like the others,
    // and a word wider than the area is not split. Empty text is still one line.
    for (const Case& c :
         {Case{"", 100, 1}, Case{"wordy", 0, 1}, Case{"a\n\nb", 1000, 3}, Case{"a\r\n\r\nb", 1000, 3},
          Case{"wordywordywordy", word, 1}, Case{"wordy wordy", pair + 1, 1},
          Case{"wordy wordy", pair - 1, 2}, Case{"wordy wordy\r\n", pair - 1, 2}, Case{"wordy\r\n", 1000, 1},
          Case{"a\rb", 1000, 2}}) {
        EXPECT_EQ(core->countLines(c.text, c.width, font), c.lines) << c.text << " at " << c.width;
    }
}

TEST_F(Controls, TextAreaHeightsFollowTheWidthAndTheText)
{
    P<gui::CTextArea> area = add(createObject<gui::CTextArea>(), {10, 50, 200, 60});
    auto* core = coreOf<gui::win32::CCoreTextArea>(area.get());
    const int lineHeight = fontHeight(area.get());
    // Guards the divisions and remainders below against a height of zero.
    ASSERT_GT(lineHeight, 0);
    area->setText("one two three four");
    const int pair = core->measureTextInWindowFont("one two").width;
    core->resetLayoutFlags();
    // The stored width is the one the text gets wrapped to; the next call derives the height from
    // it.
    core->setLayoutHints({pair + 1, 0, true, true});
    const gui::LayoutHints narrow = core->getDefaultLayoutHints(0);
    // The area proposes no width, only the height that follows from the width it was given.
    EXPECT_EQ(narrow.width, 0);
    EXPECT_EQ(narrow.height % lineHeight, 0);
    // The height has to agree with countLines for the same text, width and font, so the two cannot
    // drift apart.
    EXPECT_EQ(narrow.height / lineHeight,
              core->countLines("one two three four", pair + 1, core->getFontHandle()));
    // The width has room for "one two" and one pixel more, so four words need at least two lines.
    EXPECT_GE(narrow.height, 2 * lineHeight);
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));

    // A new text drops the cached heights.
    area->setText("one");
    // The stored width is unchanged, so a height still at the old value would mean that the cache
    // had survived the new text.
    EXPECT_EQ(core->getDefaultLayoutHints(0).height, lineHeight);

    // The refine protocol: once more after the hints were stored, then done.
    core->resetLayoutFlags();
    core->setLayoutHints({1000, 0, true, true});
    // After a reset the vertical flag is false. The first refineLayoutHints returns true to ask
    // for another round, the second returns false, and from then on the flag is true.
    EXPECT_FALSE(core->getDefaultLayoutHints(0).verticalFlag);
    EXPECT_TRUE(core->refineLayoutHints());
    EXPECT_FALSE(core->refineLayoutHints());
    EXPECT_TRUE(core->getDefaultLayoutHints(0).verticalFlag);
    EXPECT_EQ(core->getDefaultLayoutHints(1).height, lineHeight);
}

TEST_F(Controls, OnlyATruePasswordOptionMasks)
{
    struct Case {
        const char* name;
        std::function<void(IValueList*)> fill;
        bool masked;
    };
    // A missing option and an explicit false leave the text readable, while an option that is
    // present without a value masks just like true.
    std::vector<Case> cases = {
        {"none", [](IValueList*) {}, false},
        {"no value", [](IValueList* o) { o->set("password", nullptr); }, true},
        {"true", [](IValueList* o) { o->setBool("password", true); }, true},
        {"false", [](IValueList* o) { o->setBool("password", false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<IValueList> options = createObject<CValueList>(true);
        c.fill(options.get());
        P<gui::CEditField> field = add(createObject<gui::CEditField>(options.get()));
        wa::HWND handle = handleOf(field.get());
        EXPECT_EQ((wa::GetWindowLongW(handle, wa::GWL_STYLE) & wa::ES_PASSWORD) != 0, c.masked);
        wa::test::MessageSpy spy(handle);
        field->setPasswordChar(u'*');
        // A character of 0 would turn masking off in the native control, so it is not passed on:
        // one message is sent in total and the asterisk stays. Without the password option,
        // neither call sends a message.
        field->setPasswordChar(0);
        EXPECT_EQ(spy.recordsOf(wa::EM_SETPASSWORDCHAR).size(), c.masked ? 1u : 0u);
        if (c.masked) {
            EXPECT_EQ(wa::SendMessageW(handle, wa::EM_GETPASSWORDCHAR, 0, 0), u'*');
        }
        top->removeChild(field.get());
    }
}

TEST_F(Controls, EditStateAndPaste)
{
    P<gui::CEditField> field = createObject<gui::CEditField>();
    // Set before the native window exists, so it has to take effect at creation.
    field->setReadOnly(true);
    add(field);
    wa::HWND handle = handleOf(field.get());
    EXPECT_NE(wa::GetWindowLongW(handle, wa::GWL_STYLE) & wa::ES_READONLY, 0);
    field->setReadOnly(false);
    EXPECT_EQ(wa::GetWindowLongW(handle, wa::GWL_STYLE) & wa::ES_READONLY, 0);
    wa::test::MessageSpy spy(handle);
    // Pasting is left to the native control, so what counts is that exactly one WM_PASTE arrives.
    field->paste();
    EXPECT_EQ(spy.recordsOf(wa::WM_PASTE).size(), 1u);
}

TEST_F(Controls, EditAreasConvertLineBreaks)
{
    using gui::win32::CCoreEditArea;
    struct Case {
        const char16_t* portable;
        const char16_t* native;
    };
    // Only a line feed without a CR before it gets one. An existing pair is not doubled, and a
    // lone CR stays as it is.
    for (const Case& c : {Case{u"a\nb", u"a\r\nb"}, Case{u"a\r\nb", u"a\r\nb"}, Case{u"a\rb", u"a\rb"},
                          Case{u"\n\n", u"\r\n\r\n"}, Case{u"", u""}}) {
        EXPECT_EQ(u16(CCoreEditArea::toNativeLineBreaks(c.portable)), std::u16string(c.native));
    }
    // On the way back each CR LF pair becomes a line feed and other characters stay. From CR CR LF
    // just the second CR goes, which leaves CR LF.
    for (const Case& c : {Case{u"a\nb", u"a\r\nb"}, Case{u"a\rb", u"a\rb"}, Case{u"a\r\n", u"a\r\r\n"},
                          Case{u"\n\n", u"\r\n\r\n"}}) {
        EXPECT_EQ(u16(CCoreEditArea::fromNativeLineBreaks(c.native)), std::u16string(c.portable));
    }

    P<gui::CEditArea> area = createObject<gui::CEditArea>();
    // Set before linking, so the conversion must also happen when the native window receives its
    // first text.
    area->setText("first\nsecond");
    add(area, {10, 50, 200, 80});
    EXPECT_EQ(nativeText(handleOf(area.get())), u"first\r\nsecond");
    area->setText("a\nb\r\nc");
    EXPECT_EQ(nativeText(handleOf(area.get())), u"a\r\nb\r\nc");
    // The round trip does not restore mixed line breaks: the pair before c comes back as a plain
    // line feed.
    EXPECT_EQ(u16(area->getText()), u"a\nb\nc");
}

TEST_F(Controls, EditHintsMeasureASample)
{
    P<gui::CEditField> field = add(createObject<gui::CEditField>());
    auto* core = coreOf<gui::win32::CCoreEditField>(field.get());
    const CSize sample = core->measureTextInWindowFont("MMM");
    const int cx = wa::GetSystemMetrics(wa::SM_CXEDGE);
    const int cy = wa::GetSystemMetrics(wa::SM_CYEDGE);
    // The frame is added on both sides, plus 2. If the sample measures 30 by 16 and the edges are
    // 2, the hints are 36 by 22.
    const gui::LayoutHints empty{sample.width + 2 * cx + 2, sample.height + 2 * cy + 2, true, true};
    EXPECT_EQ(core->getDefaultLayoutHints(0), empty);
    EXPECT_EQ(core->getDefaultLayoutHints(1), empty);
    EXPECT_EQ(core->getDefaultLayoutHints(2), (gui::LayoutHints{-1, -1, true, true}));
    field->setText("a much longer text than the sample");
    // With argument 0 the hints keep to the sample whatever the field contains, while argument 1
    // follows a longer text.
    EXPECT_EQ(core->getDefaultLayoutHints(0), empty);
    EXPECT_GT(core->getDefaultLayoutHints(1).width, empty.width);
}

TEST_F(Controls, TextChangesReachListenersLastFirst)
{
    P<gui::CEditField> field = createObject<gui::CEditField>();
    P<RecordingTextListener> one = createObject<RecordingTextListener>("1");
    P<RecordingTextListener> two = createObject<RecordingTextListener>("2");
    P<RecordingTextListener> three = createObject<RecordingTextListener>("3");
    field->addTextChangeListener(one.get());
    add(field);
    field->addOwnedTextChangeListener(two.get());
    field->addTextChangeListener(three.get());
    // Linking may already have caused reports, so the log is emptied to leave only those of the
    // setText below.
    g_calls.clear();
    field->setText("changed");
    // A text set by the program is reported as well, once to each listener, and the one added
    // before linking comes last.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"3", "2", "1"}));
    P<RecordingTextListener> stranger = createObject<RecordingTextListener>("x");
    EXPECT_FALSE(field->removeTextChangeListener(stranger.get()));
    EXPECT_TRUE(field->removeTextChangeListener(one.get()));
    EXPECT_TRUE(field->removeTextChangeListener(three.get()));
    g_calls.clear();
    // The native control sends EN_UPDATE before it shows a change and EN_CHANGE afterwards.
    // Reacting to both would tell the listeners twice.
    command(field.get(), wa::EN_UPDATE);
    EXPECT_TRUE(g_calls.empty());
    command(field.get(), wa::EN_CHANGE);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2"}));
}

} // namespace
