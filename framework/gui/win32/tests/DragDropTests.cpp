/*
 * Checks drag and drop from both ends, the target that receives data and the operation that offers
 * it. Some tests call CDropTarget and CDragDropOperation directly through their COM methods.
 * Others play a mouse drag: a press and a move in the source window start an operation, whose
 * start() runs a loop of its own, and the harness's idle hook feeds moves, keys and releases into
 * that loop. CTargetLog and CSourceLog record what each side is told, for comparison afterwards.
 * Effects are bit masks: 1 copy, 2 move, 4 link, 7 all three.
 */
#include "CTestWindow.h"
#include "orvo/Array.h"
#include "orvo/Exceptions.h"
#include "orvo/Singleton.h"
#include "orvo/gui/win32/CDragDropOperation.h"
#include "orvo/gui/win32/CDropTarget.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orvo;
using guitest::CTestWindow;
using orvo::gui::win32::CDragDropOperation;
using orvo::gui::win32::CDropTarget;
namespace wa = winapi;

// ASCII texts only.
std::string textOf(const String& text)
{
    // A null String reads as an empty text, so the comparisons cannot tell the two apart.
    if (text->isNull()) {
        return {};
    }
    const String wide = text.toUTF16();
    const auto* units = static_cast<const char16_t*>(wide->getData());
    // Each 16-bit unit is narrowed to one char, which keeps the character only for ASCII.
    return std::string(units, units + wide->getLength());
}

// One text under the format "string".
class CTextData : public CObject, public virtual IMultiFormatData {
public:
    explicit CTextData(const char* text) : m_text(text) {}
    String getContentType() override { return String("text"); }
    bool hasFormat(const String& format) override { return textOf(format) == kFormatString; }
    P<IConstEnum> getFormats() override
    {
        P<IArray> names = createArray();
        names->add(String(kFormatString).get());
        return names->getConstEnum();
    }
    P<IBase> getData(const String& format) override
    {
        // An unknown format gives null, not an exception, so callers have to check the result.
        return hasFormat(format) ? P<IBase>(m_text.get()) : nullptr;
    }
    P<IBase> getDataTakingName(P<IString> format) override { return getData(String(format.get())); }

private:
    String m_text;
};

// Records what reaches a drop-target listener; accepts `accepted`.
class CTargetLog : public CObject, public virtual gui::IDropTargetListener {
public:
    std::int32_t accepted = 7;
    // note() appends to calls, positions and effects together, so equal indexes describe the same
    // notification. A test that clears only some of them can still read the latest entry of each
    // through back().
    std::vector<std::string> calls;
    std::vector<gui::CPoint> positions;
    std::vector<std::int32_t> effects;
    std::string text;

    std::int32_t getAcceptedEffects(gui::IDragDropTargetEvent*) override { return accepted; }
    void dragEntered(gui::IDragDropTargetEvent* event) override { note("entered", event); }
    void dragOver(gui::IDragDropTargetEvent* event) override { note("over", event); }
    void dragLeft(gui::IDragDropTargetEvent* event) override { note("left", event); }
    void dropped(gui::IDragDropTargetEvent* event) override
    {
        note("dropped", event);
        P<IMultiFormatData> data = event->getData();
        P<IBase> object = data ? data->getData(String(IMultiFormatData::kFormatString)) : nullptr;
        auto* string = object ? dynamicCast<IString>(object.get()) : nullptr;
        text = string ? textOf(String(string)) : "<none>";
    }
    // The calls with over-runs folded into one "over".
    std::vector<std::string> folded() const
    {
        std::vector<std::string> out;
        for (const auto& call : calls) {
            // An "over" is skipped only when the last kept call is an "over" too: entered, over,
            // over, dropped becomes entered, over, dropped, while over, left, over keeps its three
            // entries. The tests so do not depend on how many moves the loop reports.
            if (out.empty() || call != "over" || out.back() != "over") {
                out.push_back(call);
            }
        }
        return out;
    }

private:
    void note(const char* what, gui::IDragDropTargetEvent* event)
    {
        calls.push_back(what);
        positions.push_back(event->getPosition());
        effects.push_back(event->getEffect());
    }
};

// Records feedback (with getEffect at that moment) and the end of a drag;
// `onFeedback` and `onFinished` run inside the notifications.
class CSourceLog : public CObject, public virtual gui::IDragDropListener {
public:
    std::vector<std::int32_t> feedback;
    std::vector<std::int32_t> finished;
    std::function<void(gui::IDragDropOperation*)> onFeedback;
    std::function<void(gui::IDragDropOperation*)> onFinished;

    void dragFeedback(gui::IDragDropOperation* operation) override
    {
        // Recorded before the hook runs, so that whatever a hook collects can be compared with
        // this list entry by entry.
        feedback.push_back(operation->getEffect());
        if (onFeedback) {
            onFeedback(operation);
        }
    }
    void dragFinished(gui::IDragDropOperation* operation) override
    {
        // The entry is made before the hook, which may remove this very listener from the
        // operation.
        finished.push_back(operation->getEffect());
        if (onFinished) {
            onFinished(operation);
        }
    }
};

// Starts an operation from the first drag move, as a table row would.
class CDragStarter : public CObject, public virtual gui::IMouseDragListener {
public:
    // Has to be set before a drag starts, since dragStarted() calls it unchecked; the fixture does
    // so in SetUp().
    std::function<P<gui::IDragDropOperation>()> make;
    // Kept after the drag, for the tests to query its final state and for TearDown() to take the
    // listener off.
    P<gui::IDragDropOperation> operation;
    std::vector<bool> ended;

    void dragStarted(gui::IMouseDragEvent*) override
    {
        // Stored before start(), which returns only when the drag is over; code that runs inside
        // the drag's loop can already reach the operation here.
        operation = make();
        operation->start();
    }
    void dragMoved(gui::IMouseDragEvent*) override {}
    void dragEnded(gui::IMouseDragEvent*, bool cancelled) override { ended.push_back(cancelled); }
};

// Puts two children into one top-level window: the source spans x 10 to 110 and the target x 200
// to 400, so a drag crosses a gap where neither lies under the pointer. The source is wired to
// start an operation; the target gets its drop listener from each test that needs one.
class DragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = createObject<gui::win32::CWindowSystem>();
        top = CTestWindow::createTopLevel(system.get(), {100, 100, 500, 320});
        source = createObject<CTestWindow>();
        source->setBounds({10, 10, 100, 100});
        target = createObject<CTestWindow>();
        target->setBounds({200, 10, 200, 200});
        top->addChild(source.get(), nullptr);
        top->addChild(target.get(), nullptr);
        top->link();
        // Reads data, button and allowed when the drag starts, not here, so a test can still
        // change them before it calls dragWith().
        starter->make = [this] {
            P<gui::IDragDropOperation> operation =
                system->createDragDropOperation(data.get(), button, allowed);
            operation->addListener(sourceLog.get());
            return operation;
        };
        source->addMouseDragListener(starter.get());
        wa::test::pump();
    }
    void TearDown() override
    {
        // Hooks capture locals of the function that set them by reference and must not outlive it.
        // Clearing the hook here covers a test that was left early.
        wa::test::setIdleHook(nullptr);
        source->removeMouseDragListener(starter.get());
        // Null in tests that never drag the source. The listener was added in `make`, so it has to
        // come off only if that ran.
        if (starter->operation) {
            starter->operation->removeListener(sourceLog.get());
        }
        // The windows are let go while the listeners still exist. Left to the members'
        // destruction, which runs in reverse order of declaration, targetLog, sourceLog and
        // starter would go first.
        top = nullptr;
        source = nullptr;
        target = nullptr;
    }

    // Turns a client position in the target into the point that the input functions and the COM
    // calls take. The events report client positions again, so (30, 40) put in here comes back as
    // (30, 40).
    wa::POINT inTarget(int x, int y) { return wa::test::clientPoint(target->handle(), x, y); }

    // Presses in the source and moves: the drag starts, and `moves` play
    // inside its loop.
    void dragWith(std::function<void()> moves)
    {
        // The hook can run many times while the loop waits, but the moves may be played only once.
        // The flag is set before they run, so an idle moment during the moves does not start them
        // again.
        bool played = false;
        wa::test::setIdleHook([&] {
            if (!played) {
                played = true;
                moves();
            }
        });
        const wa::POINT from = wa::test::clientPoint(source->handle(), 40, 40);
        // The hook must be in place before this point: the first pump() delivers the move,
        // dragStarted() calls start(), and that call does not return until `moves` has ended the
        // drag. The press alone starts nothing; it takes the move by 5 pixels each way.
        wa::test::press(from);
        wa::test::moveTo(wa::POINT{from.x + 5, from.y + 5});
        wa::test::pump();
        wa::test::setIdleHook(nullptr);
        // Delivers what the drag left queued, now without the hook, so that the tests see the
        // final state.
        wa::test::pump();
    }

    // Declared first, so it is built before and destroyed after the other members, whose windows
    // and system need it.
    wa::test::Harness harness;
    P<gui::win32::CWindowSystem> system;
    P<CTestWindow> top;
    P<CTestWindow> source;
    P<CTestWindow> target;
    P<CTextData> data = createObject<CTextData>("Sunset");
    std::int32_t button = gui::kMouseButtonLeft;
    std::int32_t allowed = 7;
    P<CDragStarter> starter = createObject<CDragStarter>();
    P<CSourceLog> sourceLog = createObject<CSourceLog>();
    P<CTargetLog> targetLog = createObject<CTargetLog>();
};

// keys holds the MK_ flags of the call, the other three are effect masks: what the source offers,
// what the listener accepts and the one effect that must come out.
struct NegotiationCase {
    wa::DWORD keys;
    wa::DWORD sourceEffects;
    std::int32_t accepted;
    std::int32_t expected;
};

TEST_F(DragDrop, NegotiationFollowsKeysSourceAndListener)
{
    const wa::DWORD ctrl = wa::MK_CONTROL;
    const wa::DWORD ctrlShift = wa::MK_CONTROL | wa::MK_SHIFT;
    // Only effects in both masks can be chosen, and the keys pick among them: Ctrl+Shift asks for
    // link (4), Ctrl for copy (1), no key for move (2). With Ctrl+Shift, 7 and 1 | 4 share 1 and
    // 4, so link wins; with accepted 1 only copy is left and is taken instead. Offered 0x11 and
    // accepted 7 share just bit 1, so the result is copy although no key asks for it.
    const NegotiationCase cases[] = {
        {ctrlShift, 7, 1 | 4, 4}, {ctrl, 7, 7, 1}, {0, 7, 7, 2}, {0, 7, 0, 0},
        {ctrlShift, 7, 1, 1},     {ctrl, 2, 2, 2}, {0, 4, 7, 4}, {0, 0x11, 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("keys " + std::to_string(c.keys) + ", source " + std::to_string(c.sourceEffects) +
                     ", accepted " + std::to_string(c.accepted));
        targetLog->accepted = c.accepted;
        targetLog->calls.clear();
        targetLog->effects.clear();
        // A new target for each row, so no drag state carries over from the row before.
        P<CDropTarget> dropTarget =
            createObject<CDropTarget>(target.get(), target->handle(), targetLog.get(), false);
        const wa::POINT at = inTarget(30, 40);
        wa::DWORD effect = c.sourceEffects;
        EXPECT_EQ(dropTarget->DragEnter(nullptr, c.keys, wa::POINTL{at.x, at.y}, &effect), wa::S_OK);
        EXPECT_EQ(effect, static_cast<wa::DWORD>(c.expected));
        // The parameter works both ways: it brings in the source's effects and takes out the
        // chosen one. Without the reload, DragOver would be offered only what DragEnter had
        // picked.
        effect = c.sourceEffects;
        EXPECT_EQ(dropTarget->DragOver(c.keys, wa::POINTL{at.x + 1, at.y}, &effect), wa::S_OK);
        EXPECT_EQ(effect, static_cast<wa::DWORD>(c.expected));
        effect = c.sourceEffects;
        EXPECT_EQ(dropTarget->Drop(nullptr, c.keys, wa::POINTL{at.x + 2, at.y}, &effect), wa::S_OK);
        EXPECT_EQ(effect, static_cast<wa::DWORD>(c.expected));
        EXPECT_EQ(targetLog->calls, (std::vector<std::string>{"entered", "over", "dropped"}));
        EXPECT_EQ(targetLog->effects, (std::vector<std::int32_t>{c.expected, c.expected, c.expected}));
        // The drop came at x 30 + 2 and y 40, and the event gives it relative to the target's
        // client area.
        EXPECT_EQ(targetLog->positions.back().x, 32);
        EXPECT_EQ(targetLog->positions.back().y, 40);
    }
}

// DragEnter opens a drag, and DragOver, DragLeave and Drop are valid only while one is open.
TEST_F(DragDrop, CallsWithoutAnEnteredDragAreUnexpected)
{
    P<CDropTarget> dropTarget =
        createObject<CDropTarget>(target.get(), target->handle(), targetLog.get(), false);
    wa::DWORD effect = 7;
    EXPECT_EQ(dropTarget->DragOver(0, wa::POINTL{0, 0}, &effect), wa::E_UNEXPECTED);
    EXPECT_EQ(dropTarget->DragLeave(), wa::E_UNEXPECTED);
    EXPECT_EQ(dropTarget->Drop(nullptr, 0, wa::POINTL{0, 0}, &effect), wa::E_UNEXPECTED);
    // After a leave the drag is over again.
    ASSERT_EQ(dropTarget->DragEnter(nullptr, 0, wa::POINTL{0, 0}, &effect), wa::S_OK);
    EXPECT_EQ(dropTarget->DragLeave(), wa::S_OK);
    EXPECT_EQ(dropTarget->DragLeave(), wa::E_UNEXPECTED);
    // Just the accepted pair shows up: a refused call must return its error without telling the
    // listener.
    EXPECT_EQ(targetLog->calls, (std::vector<std::string>{"entered", "left"}));
}

TEST_F(DragDrop, BothObjectsAnswerTheirOwnInterfacesOnly)
{
    P<CDropTarget> dropTarget =
        createObject<CDropTarget>(target.get(), target->handle(), targetLog.get(), false);
    P<CDragDropOperation> operation = createObject<CDragDropOperation>(data.get(), 0, 7);
    struct Case {
        wa::IUnknown* object;
        wa::IID iid;
        bool answers;
    };
    const Case cases[] = {
        {static_cast<wa::IDropTarget*>(dropTarget.get()), wa::IID_IUnknown, true},
        {static_cast<wa::IDropTarget*>(dropTarget.get()), wa::IID_IDropTarget, true},
        {static_cast<wa::IDropTarget*>(dropTarget.get()), wa::IID_IDropSource, false},
        {static_cast<wa::IDropSource*>(operation.get()), wa::IID_IUnknown, true},
        {static_cast<wa::IDropSource*>(operation.get()), wa::IID_IDropSource, true},
        {static_cast<wa::IDropSource*>(operation.get()), wa::IID_IDropTarget, false},
        {static_cast<wa::IDropSource*>(operation.get()), wa::IID_IDataObject, false},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value, so the null expected after a refusal proves that
        // QueryInterface wrote it.
        void* answer = &answer;
        const wa::HRESULT result = c.object->QueryInterface(c.iid, &answer);
        if (c.answers) {
            EXPECT_EQ(result, wa::S_OK);
            EXPECT_EQ(answer, static_cast<void*>(c.object));
            // A successful QueryInterface adds a reference, which has to be given back here.
            EXPECT_EQ(c.object->Release(), 1u);
        } else {
            EXPECT_EQ(result, wa::E_NOINTERFACE);
            EXPECT_EQ(answer, nullptr);
        }
    }
    // AddRef and the Release after it both answer 1, so the returned number is no running count
    // and says nothing about the object's lifetime.
    EXPECT_EQ(dropTarget->AddRef(), 1u);
    EXPECT_EQ(dropTarget->Release(), 1u);
}

TEST_F(DragDrop, TheDraggingButtonDecidesWhenToDrop)
{
    struct Case {
        std::int32_t button;
        wa::DWORD keys;
        wa::HRESULT answer;
    };
    // The drag goes on while the flag of its own button (0 left, 1 right, 2 middle) is among the
    // keys, and drops as soon as it is missing. A left drag with only MK_RBUTTON set therefore
    // drops, and a right drag with MK_CONTROL added continues. Button 3 matches no flag, so it
    // drops even with all three buttons down.
    const Case cases[] = {
        {0, wa::MK_LBUTTON, wa::S_OK},
        {0, 0, wa::DRAGDROP_S_DROP},
        {0, wa::MK_RBUTTON, wa::DRAGDROP_S_DROP},
        {1, wa::MK_RBUTTON | wa::MK_CONTROL, wa::S_OK},
        {1, wa::MK_LBUTTON, wa::DRAGDROP_S_DROP},
        {2, wa::MK_MBUTTON, wa::S_OK},
        {2, 0, wa::DRAGDROP_S_DROP},
        {3, wa::MK_LBUTTON | wa::MK_RBUTTON | wa::MK_MBUTTON, wa::DRAGDROP_S_DROP},
    };
    for (const auto& c : cases) {
        P<CDragDropOperation> operation = createObject<CDragDropOperation>(data.get(), c.button, 7);
        EXPECT_EQ(operation->QueryContinueDrag(wa::FALSE, c.keys), c.answer) << c.button << " " << c.keys;
        // The first argument tells that Escape was pressed. It wins over every key state of the
        // table, including those that would drop.
        EXPECT_EQ(operation->QueryContinueDrag(wa::TRUE, c.keys), wa::DRAGDROP_S_CANCEL);
    }
}

TEST_F(DragDrop, ADropReachesTheTargetWithTheLastEffect)
{
    target->setDropTargetListener(targetLog.get());
    dragWith([&] {
        wa::test::moveTo(inTarget(50, 50));
        wa::test::moveTo(inTarget(60, 70));
        wa::test::release(inTarget(60, 70));
    });
    // An ASSERT, because the lines below dereference the operation, which is null if the drag
    // never started.
    ASSERT_TRUE(starter->operation);
    EXPECT_EQ(targetLog->folded(), (std::vector<std::string>{"entered", "over", "dropped"}));
    // With 7 offered, 7 accepted and neither Ctrl nor Shift held, the negotiation ends at move.
    EXPECT_EQ(targetLog->effects.back(), gui::kDropEffectMove);
    EXPECT_EQ(targetLog->positions.back().x, 60);
    EXPECT_EQ(targetLog->positions.back().y, 70);
    EXPECT_EQ(targetLog->text, "Sunset");
    // Over the source nothing is offered, over the target a move.
    ASSERT_FALSE(sourceLog->feedback.empty());
    EXPECT_EQ(sourceLog->feedback.front(), gui::kDropEffectNone);
    EXPECT_EQ(sourceLog->feedback.back(), gui::kDropEffectMove);
    // The whole vector is compared, so a second finish notification would fail the test as well.
    EXPECT_EQ(sourceLog->finished, (std::vector<std::int32_t>{gui::kDropEffectMove}));
    EXPECT_TRUE(starter->operation->isStarted());
    EXPECT_TRUE(starter->operation->isFinished());
    EXPECT_EQ(starter->operation->getEffect(), gui::kDropEffectMove);
    // The release went to the drag's loop: the mouse drag ends without the
    // capture, so the next click reaches the window under the pointer.
    EXPECT_EQ(starter->ended, (std::vector<bool>{true}));
    EXPECT_EQ(wa::GetCapture(), nullptr);
}

TEST_F(DragDrop, CtrlCopiesAndAnotherButtonDoesNotDrop)
{
    target->setDropTargetListener(targetLog.get());
    dragWith([&] {
        // Ctrl goes down before the pointer reaches the target and up only after the left button,
        // so it is held for the drop itself.
        wa::test::keyDown(wa::VK_CONTROL);
        wa::test::moveTo(inTarget(50, 50));
        // The right button goes down and up while the left one still holds the drag. Had its
        // release dropped the data, the last position would be x 50; the expected 55 shows that
        // the drop waited for the left button.
        wa::test::press(inTarget(50, 50), wa::test::Button::Right);
        wa::test::release(inTarget(50, 50), wa::test::Button::Right);
        wa::test::moveTo(inTarget(55, 50));
        wa::test::release(inTarget(55, 50));
        wa::test::keyUp(wa::VK_CONTROL);
    });
    EXPECT_EQ(targetLog->folded(), (std::vector<std::string>{"entered", "over", "dropped"}));
    EXPECT_EQ(targetLog->positions.back().x, 55);
    EXPECT_EQ(sourceLog->finished, (std::vector<std::int32_t>{gui::kDropEffectCopy}));
}

TEST_F(DragDrop, EscapeCancelsAndTheTargetIsLeft)
{
    target->setDropTargetListener(targetLog.get());
    dragWith([&] {
        wa::test::moveTo(inTarget(50, 50));
        wa::test::moveTo(inTarget(60, 60));
        wa::test::key(wa::VK_ESCAPE);
    });
    EXPECT_EQ(targetLog->folded(), (std::vector<std::string>{"entered", "over", "left"}));
    // The last feedback still tells the move offered over the target; the cancellation shows only
    // in the finish notification and in getEffect().
    EXPECT_EQ(sourceLog->feedback.back(), gui::kDropEffectMove);
    EXPECT_EQ(sourceLog->finished, (std::vector<std::int32_t>{gui::kDropEffectNone}));
    EXPECT_EQ(starter->operation->getEffect(), gui::kDropEffectNone);
}

TEST_F(DragDrop, ASecondStartIsRefusedAndChangesNothing)
{
    target->setDropTargetListener(targetLog.get());
    dragWith([&] {
        wa::test::moveTo(inTarget(50, 50));
        wa::test::release(inTarget(50, 50));
    });
    P<gui::IDragDropOperation> operation = starter->operation;
    ASSERT_TRUE(operation && operation->isFinished());
    try {
        // An operation serves for one drag. A further start() throws before it touches the state,
        // so the effect and the single finish entry of the first drag have to be unchanged below.
        operation->start();
        ADD_FAILURE() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(textOf(error.getText()), "The drag & drop operation has already begun.");
    }
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->getEffect(), gui::kDropEffectMove);
    EXPECT_EQ(sourceLog->finished.size(), 1u);
    // An object with several bases has different addresses for different base types, so the
    // pointer is cast to the returned interface before the comparison.
    EXPECT_EQ(operation->getData().get(), static_cast<IMultiFormatData*>(data.get()));
    EXPECT_EQ(operation->getAllowedEffects(), 7);
    // The attachment can still be set and read after the drag has ended.
    P<CTextData> attachment = createObject<CTextData>("row 1");
    operation->setAttachment(attachment.get());
    EXPECT_EQ(operation->getAttachment().get(), static_cast<IBase*>(attachment.get()));
}

TEST_F(DragDrop, AnOperationWithoutDataEndsAtOnce)
{
    P<gui::IDragDropOperation> operation = system->createDragDropOperation(nullptr, 0, 7);
    operation->addListener(sourceLog.get());
    // No button is pressed and no hook plays input, so start() has to return without waiting for
    // any. Listeners still get their finish notification, with the effect none.
    operation->start();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(sourceLog->finished, (std::vector<std::int32_t>{gui::kDropEffectNone}));
    operation->removeListener(sourceLog.get());
}

TEST_F(DragDrop, ThePortableWindowsDropTargetIsRegisteredOnce)
{
    wa::test::CallLog log({"RegisterDragDrop", "RevokeDragDrop"});
    target->setDropTargetListener(targetLog.get());
    // Setting a target again replaces the earlier one, even for the same listener. The revoke must
    // come before the new registration, because Windows refuses a second RegisterDragDrop on a
    // registered window.
    target->setDropTargetListener(targetLog.get());
    EXPECT_EQ(target->getDropTarget().get(), static_cast<IBase*>(targetLog.get()));
    const auto handle = static_cast<long long>(reinterpret_cast<std::uintptr_t>(target->handle()));
    std::vector<std::string> calls;
    // take() also empties the log, so the second take() further down holds only the calls for the
    // later window.
    for (const auto& call : log.take()) {
        EXPECT_EQ(call.argument, handle);
        calls.push_back(call.function);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterDragDrop", "RevokeDragDrop", "RegisterDragDrop"}));

    // A window made later takes the portable window's target; its
    // destruction revokes it.
    P<CTestWindow> later = createObject<CTestWindow>();
    later->setBounds({10, 150, 50, 50});
    // No native window exists yet, so the target is only remembered; the registration follows when
    // the window joins `top`.
    later->setDropTarget(targetLog.get());
    top->addChild(later.get(), nullptr);
    const auto laterHandle = static_cast<long long>(reinterpret_cast<std::uintptr_t>(later->handle()));
    ASSERT_NE(laterHandle, 0);
    // Destroys the native window directly, past the portable one, so the revoke has to come from
    // the handling of the destruction.
    wa::DestroyWindow(later->handle());
    calls.clear();
    for (const auto& call : log.take()) {
        EXPECT_EQ(call.argument, laterHandle);
        calls.push_back(call.function);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterDragDrop", "RevokeDragDrop"}));
    later->setDropTarget(nullptr);
}

TEST_F(DragDrop, AFailingRegistrationLeavesNoTarget)
{
    wa::test::CallLog log({"RegisterDragDrop", "RevokeDragDrop"});
    // The failure stays set until the call with 0 below, which lets the next registration succeed.
    wa::test::failCall("RegisterDragDrop", wa::ERROR_OUTOFMEMORY);
    EXPECT_NO_THROW(target->setDropTargetListener(targetLog.get()));
    wa::test::failCall("RegisterDragDrop", 0);
    // The test revokes by itself to show that nothing is registered. This is the one
    // RevokeDragDrop in the log expected below; setDropTarget() must not add another.
    EXPECT_EQ(wa::RevokeDragDrop(target->handle()), wa::DRAGDROP_E_NOTREGISTERED);
    // No target to revoke when the next one comes.
    target->setDropTarget(targetLog.get());
    std::vector<std::string> calls;
    for (const auto& call : log.take()) {
        calls.push_back(call.function);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterDragDrop", "RevokeDragDrop", "RegisterDragDrop"}));
    target->setDropTarget(nullptr);
}

TEST_F(DragDrop, AFeedbackListenerMayWaitForAThreadTakingTheGlobalLock)
{
    target->setDropTargetListener(targetLog.get());
    std::vector<std::int32_t> seenByThread;
    bool allJoined = true;
    // Feedback must be sent without the global lock held. Otherwise the other thread would block
    // on the lock while this listener waits for its answer, and neither could go on.
    sourceLog->onFeedback = [&](gui::IDragDropOperation* operation) {
        std::promise<std::int32_t> effect;
        std::future<std::int32_t> answer = effect.get_future();
        std::thread other([&effect, operation] {
            CMutexLock lock(getGlobalLock());
            effect.set_value(operation->getEffect());
        });
        // The time limit turns such a deadlock into a failed expectation instead of a hanging
        // test.
        if (answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            seenByThread.push_back(answer.get());
            other.join();
        } else {
            allJoined = false;
            other.detach();
        }
    };
    dragWith([&] {
        wa::test::moveTo(inTarget(50, 50));
        wa::test::release(inTarget(50, 50));
    });
    EXPECT_TRUE(allJoined);
    // The thread must have read, for each notification, the same effect that the log had recorded
    // just before.
    EXPECT_EQ(seenByThread, sourceLog->feedback);
    EXPECT_EQ(sourceLog->finished, (std::vector<std::int32_t>{gui::kDropEffectMove}));
}

TEST_F(DragDrop, FinishedListenersMayRemoveThemselvesAndOthers)
{
    P<CSourceLog> first = createObject<CSourceLog>();
    P<CSourceLog> second = createObject<CSourceLog>();
    P<CSourceLog> owned = createObject<CSourceLog>();
    P<gui::IDragDropOperation> operation = system->createDragDropOperation(data.get(), 0, 7);
    // Notified in reverse order of adding: second, owned, first. When `second` takes itself and
    // `owned` out, the running notification must skip `owned` and still reach `first`.
    operation->addListener(first.get());
    operation->addOwnedListener(owned.get());
    operation->addListener(second.get());
    // Kept outside the listener, which no longer exists when the flag is checked.
    bool ownedCalled = false;
    owned->onFinished = [&ownedCalled](gui::IDragDropOperation*) { ownedCalled = true; };
    // Called first: takes itself and the owned one (whose last reference
    // goes with it) out.
    second->onFinished = [&](gui::IDragDropOperation* op) {
        EXPECT_TRUE(op->removeListener(second.get()));
        // The raw pointer stays valid after the reset because the operation holds a reference of
        // its own, up to the removal in the last line.
        CSourceLog* ownedListener = owned.get();
        owned = nullptr;
        EXPECT_TRUE(op->removeListener(ownedListener));
    };
    // Escape at once: the drag ends where it started.
    bool played = false;
    wa::test::setIdleHook([&] {
        if (!played) {
            played = true;
            wa::test::key(wa::VK_ESCAPE);
        }
    });
    // The left button has to be down before start(): for a drag with button 0 and no button held
    // the answer would be a drop, not a wait for Escape. Without a move the source's own drag
    // starter stays out of it.
    wa::test::press(wa::test::clientPoint(source->handle(), 40, 40));
    wa::test::pump();
    operation->start();
    wa::test::setIdleHook(nullptr);
    // Escape ended the drag with the button still down, so the release is played afterwards.
    wa::test::release(wa::test::clientPoint(source->handle(), 40, 40));
    wa::test::pump();
    EXPECT_EQ(second->finished.size(), 1u);
    EXPECT_FALSE(ownedCalled);
    EXPECT_EQ(first->finished, (std::vector<std::int32_t>{gui::kDropEffectNone}));
    // False for a listener that is already out, true for the one still registered.
    EXPECT_FALSE(operation->removeListener(second.get()));
    EXPECT_TRUE(operation->removeListener(first.get()));
}

} // namespace
