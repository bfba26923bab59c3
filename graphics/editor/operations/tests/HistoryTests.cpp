// The undo history and the compound operations: walking, limits, failures
// and exceptions, held objects and the memory bound.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/Operation.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace graphics;
using namespace graphics::components;

namespace {

using Log = std::vector<std::string>;

// Writes "+name" on execute, "-name" on undo and "~name" when destroyed;
// fails or throws when told to.
class Recorder : public COperation {
public:
    // The outcome only decides how execute() ends. The call is logged in all three cases, so a
    // failed or throwing run still shows up as "+name".
    enum Outcome { kSucceeds, kFails, kThrows };

    // The log is held by shared pointer because the destructor writes to it, whenever the last
    // reference to the recorder goes.
    Recorder(const char* name, std::shared_ptr<Log> log, Outcome outcome = kSucceeds)
        : COperation(name), m_log(std::move(log)), m_outcome(outcome)
    {
    }
    // The body runs before the members and the base are destroyed, so the name and the log can
    // still be read here.
    ~Recorder() override { m_log->push_back("~" + text()); }
    bool execute() override
    {
        // Logged before the outcome is looked at, so that a test can tell an operation that was
        // tried and failed from one that was never reached.
        m_log->push_back("+" + text());
        if (m_outcome == kThrows) {
            throw std::runtime_error("execute");
        }
        return m_outcome == kSucceeds;
    }
    void undo() override { m_log->push_back("-" + text()); }

private:
    std::string text() const { return std::string(getName().utf8_str()); }

    std::shared_ptr<Log> m_log;
    Outcome m_outcome;
};

// Returns an owning pointer. Callers pass .get() from the temporary, which lives until the end of
// the full statement; after that only the history or stack that took the operation keeps it alive.
// A rejected one therefore logs "~name" at once.
orvo::P<COperation> recorder(const char* name, const std::shared_ptr<Log>& log,
                             Recorder::Outcome outcome = Recorder::kSucceeds)
{
    return orvo::createObject<Recorder>(name, log, outcome);
}

// Counts its destructions only: the filler of the long histories.
class Filler : public COperation {
public:
    // Keeps a reference to the caller's counter, so the counter must outlive every holder of the
    // filler, the history included.
    explicit Filler(int& released) : COperation("f"), m_released(released) {}
    ~Filler() override { ++m_released; }
    bool execute() override { return true; }
    void undo() override {}

private:
    int& m_released;
};

// Destroyed when the last reference goes.
class Witness : public orvo::CObject {
public:
    // The flag is written on destruction and must therefore outlive the last holder of the
    // witness.
    explicit Witness(bool& gone) : m_gone(gone) {}
    ~Witness() override { m_gone = true; }

private:
    bool& m_gone;
};

// One instruction of a history script. The name is used by kAdd and kAddFailing, the count by
// kFill; the other kinds leave both at their defaults.
struct Step {
    enum Kind { kAdd, kAddFailing, kUndo, kRedo, kClear, kFill } kind;
    const char* name = "";
    int count = 0;
};

Step add(const char* name)
{
    return {Step::kAdd, name};
}
Step addFailing(const char* name)
{
    return {Step::kAddFailing, name};
}
Step fill(int count)
{
    return {Step::kFill, "", count};
}
const Step kUndo{Step::kUndo};
const Step kRedo{Step::kRedo};
const Step kClear{Step::kClear};

// A script with the state expected after its last step. The index is that of the newest entry
// still done, -1 when there is none; the count also includes undone entries that wait for a redo.
struct HistoryCase {
    const char* title;
    std::int32_t limit;
    std::vector<Step> steps;
    std::int32_t index;
    std::int32_t count;
    bool canUndo;
    bool canRedo;
    const char* undoName; // null: no operation
    const char* redoName;
    Log log; // of the named operations, the history's references gone
    int fillersReleased = 0;
};

// Maps a null operation to "(none)", the same text the case table check uses for a null expected
// name, so both sides compare as strings.
std::string nameOf(const orvo::P<COperation>& operation)
{
    return operation ? std::string(operation->getName().utf8_str()) : std::string("(none)");
}

} // namespace

TEST(OperationHistory, CaseTable)
{
    const std::int32_t real = COperationHistory::kDefaultLimit;
    // The order inside the logs matters. In "+a", "-a", "+b", "~a" the new operation runs before
    // the undone one is released, which is what lets a failing add keep the redo tail. With three
    // adds, two undos and one redo the index goes 2, 1, 0, 1 while the count stays 3. With a limit
    // of 3 the history holds up to four entries: three fillers and "a" fit, then "b" pushes out
    // one filler and the index stays at 3.
    const HistoryCase cases[] = {
        {"new history", real, {}, -1, 0, false, false, nullptr, nullptr, {}},
        {"one add", real, {add("a")}, 0, 1, true, false, "a", nullptr, {"+a"}},
        {"add, undo", real, {add("a"), kUndo}, -1, 1, false, true, nullptr, "a", {"+a", "-a"}},
        {"add, undo, add releases the undone",
         real,
         {add("a"), kUndo, add("b")},
         0,
         1,
         true,
         false,
         "b",
         nullptr,
         {"+a", "-a", "+b", "~a"}},
        {"a failing add after an undo keeps the redo tail",
         real,
         {add("a"), kUndo, addFailing("x")},
         -1,
         1,
         false,
         true,
         nullptr,
         "a",
         {"+a", "-a", "+x", "~x"}},
        {"three adds, two undos, one redo",
         real,
         {add("a"), add("b"), add("c"), kUndo, kUndo, kRedo},
         1,
         3,
         true,
         true,
         "b",
         "c",
         {"+a", "+b", "+c", "-c", "-b", "+b"}},
        {"clear releases every entry",
         real,
         {add("a"), add("b"), kUndo, kClear},
         -1,
         0,
         false,
         false,
         nullptr,
         nullptr,
         {"+a", "+b", "-b", "~a", "~b"}},
        {"at a lowered limit an add appends, the next drops the oldest",
         3,
         {fill(3), add("a"), add("b")},
         3,
         4,
         true,
         false,
         "b",
         nullptr,
         {"+a", "+b"},
         1},
        {"the real limit: 99,999 entries, then 100,000, then still 100,000",
         real,
         {fill(99999), add("a"), add("b")},
         99999,
         100000,
         true,
         false,
         "b",
         nullptr,
         {"+a", "+b"},
         1},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.title);
        auto log = std::make_shared<Log>();
        // Declared before the history so that it is destroyed after it: fillers still stored at
        // the end of a case count themselves here as the history goes.
        int fillersReleased = 0;
        auto history = createOperationHistory();
        history->setLimit(c.limit);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::kAdd:
                EXPECT_TRUE(history->add(recorder(step.name, log).get()));
                break;
            case Step::kAddFailing:
                // The temporary holds the last reference to a rejected operation, which gives the
                // "~x" right after "+x".
                EXPECT_FALSE(history->add(recorder(step.name, log, Recorder::kFails).get()));
                break;
            case Step::kUndo:
                history->undo();
                break;
            case Step::kRedo:
                EXPECT_TRUE(history->redo());
                break;
            case Step::kClear:
                history->clear();
                break;
            case Step::kFill:
                for (int i = 0; i < step.count; ++i) {
                    // Fillers write nothing to the log, so even 99,999 of them leave only the
                    // named operations to compare.
                    history->add(orvo::createObject<Filler>(fillersReleased).get());
                }
                break;
            }
        }
        EXPECT_EQ(history->getIndex(), c.index);
        EXPECT_EQ(history->getCount(), c.count);
        EXPECT_EQ(history->canUndo(), c.canUndo);
        EXPECT_EQ(history->canRedo(), c.canRedo);
        EXPECT_EQ(nameOf(history->getUndoOperation()), c.undoName ? c.undoName : "(none)");
        EXPECT_EQ(nameOf(history->getRedoOperation()), c.redoName ? c.redoName : "(none)");
        // Compared while the history is still alive, so each "~name" stands for an entry released
        // by a step, not by the end of the case.
        EXPECT_EQ(*log, c.log);
        EXPECT_EQ(fillersReleased, c.fillersReleased);
    }
}

TEST(OperationHistory, ARedoThatFailsStepsBackSoTheEntryIsNotTakenForDone)
{
    // Succeeds once, then fails.
    class Once : public COperation {
    public:
        Once() : COperation("once") {}
        // The counter rises on every call: the add sees 0 and succeeds, the redo sees 1 and fails.
        bool execute() override { return m_runs++ == 0; }
        void undo() override { ++undos; }
        int undos = 0;

    private:
        int m_runs = 0;
    };
    auto once = orvo::createObject<Once>();
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(once.get()));
    history->undo();
    EXPECT_FALSE(history->redo());
    // If the index stayed at 0, the next undo would reverse a change that was never made.
    EXPECT_EQ(history->getIndex(), -1);
    EXPECT_FALSE(history->canUndo()) << "nothing done to undo";
    EXPECT_TRUE(history->canRedo());
    // The one undo counted below comes from the call before the redo; this one must find nothing
    // to do.
    history->undo();
    EXPECT_EQ(once->undos, 1) << "the failed redo is never undone";
}

TEST(OperationHistory, ExceptionsLeaveTheIndexWhereItWas)
{
    // Throws from the call named in `throwing` once it is armed.
    class Thrower : public COperation {
    public:
        // The test keeps its own reference, so it can switch the flags while the history holds the
        // operation.
        Thrower() : COperation("thrower") {}
        bool execute() override
        {
            if (armed && throwsOnExecute) {
                throw std::runtime_error("execute");
            }
            return true;
        }
        void undo() override
        {
            if (armed && !throwsOnExecute) {
                throw std::runtime_error("undo");
            }
        }
        bool armed = false;
        bool throwsOnExecute = true;
    };
    auto log = std::make_shared<Log>();
    auto thrower = orvo::createObject<Thrower>();
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(recorder("a", log).get()));
    ASSERT_TRUE(history->add(thrower.get()));

    thrower->armed = true;
    thrower->throwsOnExecute = false;
    // The undo did not finish, so the entry still counts as done and the index stays at 1.
    EXPECT_THROW(history->undo(), std::runtime_error);
    EXPECT_EQ(history->getIndex(), 1);

    thrower->armed = false;
    // Disarmed, the same undo goes through and moves the index to 0, which leaves the thrower as
    // the entry to redo.
    history->undo();
    thrower->armed = true;
    thrower->throwsOnExecute = true;
    EXPECT_THROW(history->redo(), std::runtime_error);
    EXPECT_EQ(history->getIndex(), 0);

    // A throwing add stores nothing.
    EXPECT_THROW(history->add(recorder("x", log, Recorder::kThrows).get()), std::runtime_error);
    // The two entries are "a" and the undone thrower: a throwing add must not cost the redo tail
    // either.
    EXPECT_EQ(history->getCount(), 2);
    EXPECT_TRUE(history->canRedo());
}

TEST(OperationStack, AFailingThirdChildUndoesTheSecondThenTheFirst)
{
    auto log = std::make_shared<Log>();
    auto stack = orvo::createObject<COperationStack>("Theme");
    stack->addOperation(recorder("a", log).get());
    stack->addOperation(recorder("b", log).get());
    stack->addOperation(recorder("c", log, Recorder::kFails).get());
    // Stands behind the failing child and must never run, hence no "+d" in the log.
    stack->addOperation(recorder("d", log).get());
    EXPECT_EQ(stack->getType(), kOperationStack);
    ASSERT_EQ(stack->getOperationCount(), 4);

    auto history = createOperationHistory();
    EXPECT_FALSE(history->add(stack.get()));
    // The failing child is not undone itself: there is no "-c", only the children that had
    // succeeded, newest first.
    EXPECT_EQ(*log, (Log{"+a", "+b", "+c", "-b", "-a"}));
    EXPECT_EQ(history->getCount(), 0);
    EXPECT_FALSE(history->canUndo());

    // Without the failing child: in order, undone in reverse.
    log->clear();
    // The first stack is still held by the test, so its recorders add no "~" entries to the
    // cleared log.
    auto good = orvo::createObject<COperationStack>("Two");
    good->addOperation(recorder("a", log).get());
    good->addOperation(recorder("b", log).get());
    ASSERT_TRUE(history->add(good.get()));
    history->undo();
    EXPECT_EQ(*log, (Log{"+a", "+b", "-b", "-a"}));

    // An empty stack succeeds and is stored.
    EXPECT_TRUE(history->add(orvo::createObject<COperationStack>("Empty").get()));
    // The count is 1, not 2, because this add replaces the undone "Two".
    EXPECT_EQ(history->getCount(), 1);
}

TEST(OperationStack, AThrowingChildUndoesTheDoneOnesBeforeTheExceptionPasses)
{
    auto document = CGraphicDocument::create();
    for (bool elementStack : {false, true}) {
        SCOPED_TRACE(elementStack ? "COperationStackElement" : "COperationStack");
        auto log = std::make_shared<Log>();
        // Held through the base type so that the same checks run for both kinds of compound.
        orvo::P<COperation> compound;
        if (elementStack) {
            auto stack = makeOperationStackElement(document.get(), "Arrange");
            stack->addOperation(recorder("a", log).get(), false);
            stack->addOperation(recorder("b", log).get(), false);
            stack->addOperation(recorder("c", log, Recorder::kThrows).get(), false);
            compound = stack;
        } else {
            auto stack = orvo::createObject<COperationStack>("Theme");
            stack->addOperation(recorder("a", log).get());
            stack->addOperation(recorder("b", log).get());
            stack->addOperation(recorder("c", log, Recorder::kThrows).get());
            compound = stack;
        }
        auto history = createOperationHistory();
        EXPECT_THROW(history->add(compound.get()), std::runtime_error);
        EXPECT_EQ(*log, (Log{"+a", "+b", "+c", "-b", "-a"}));
        EXPECT_EQ(history->getCount(), 0);
    }
}

TEST(OperationStack, ElementStackSharesItsElementsOnRequestAndKeepsTypeZero)
{
    auto document = CGraphicDocument::create();
    orvo::P<CGraphicElement> a = CGraphicRectangle::create();
    orvo::P<CGraphicElement> b = CGraphicRectangle::create();
    auto stack = makeOperationStackElement(document.get(), "Arrange");
    stack->addElement(a.get());
    stack->addElement(b.get());
    auto shared = makeOperationNewElement(document.get(), "");
    auto alone = makeOperationNewElement(document.get(), "");
    // With true the child receives the elements the stack holds at this moment, here a and b; with
    // false it receives none.
    stack->addOperation(shared.get(), true);
    stack->addOperation(alone.get(), false);
    stack->addElement(CGraphicRectangle::create().get());
    EXPECT_EQ(stack->getType(), kOperationPlain);
    ASSERT_EQ(shared->getElementCount(), 2) << "elements added later are not shared";
    EXPECT_EQ(shared->getElement(0), a);
    EXPECT_EQ(shared->getElement(1), b);
    EXPECT_EQ(alone->getElementCount(), 0);
    EXPECT_TRUE(stack->execute());
    // Only the shared child inserts anything. The third rectangle is in the stack's own list but
    // in no child's, so it does not reach the document.
    ASSERT_EQ(document->getElementCount(), 2);
    EXPECT_EQ(document->getElement(0), a);
    EXPECT_EQ(document->getElement(1), b);
    stack->undo();
    EXPECT_EQ(document->getElementCount(), 0);
    EXPECT_TRUE(makeOperationStackElement(document.get(), "")->execute()) << "an empty one succeeds";
}

TEST(Operation, HeldObjectsLiveAsLongAsTheOperation)
{
    // Outlives the history, whose clear() sets it through the witness.
    bool gone = false;
    auto log = std::make_shared<Log>();
    auto history = createOperationHistory();
    {
        auto operation = recorder("a", log);
        auto witness = orvo::createObject<Witness>(gone);
        operation->holdObject(witness.get());
        // A null object is ignored and does not count as held.
        operation->holdObject(nullptr);
        EXPECT_EQ(operation->getHeldObjectCount(), 1);
        ASSERT_TRUE(history->add(operation.get()));
    }
    EXPECT_FALSE(gone) << "the history keeps the operation and so the item";
    history->undo();
    EXPECT_FALSE(gone) << "undone entries stay in the history";
    history->clear();
    EXPECT_TRUE(gone);
}

TEST(OperationHistory, BitmapsOfTheEntriesStayUnderTheBound)
{
    // 40 MB each as 32-bit pixels.
    const wxBitmap big(3240, 3240, 32);
    // 3240 x 3240 x 4 is 41,990,400 bytes, so twenty entries would come to 839,808,000 if none
    // were dropped.
    ASSERT_EQ(bitmapBytes(&big), 3240ull * 3240 * 4);
    auto document = CGraphicDocument::create();
    orvo::P<CGraphicElement> image = CGraphicImage::create();
    document->addElement(image);
    auto history = createOperationHistory();
    std::vector<orvo::P<COperation>> added;
    for (int i = 0; i < 20; ++i) {
        auto operation = makeOperationImageChangeBitmap(document.get(), "Change Image");
        operation->addElement(image.get());
        operation->setNewBitmap(big);
        ASSERT_TRUE(history->add(operation.get()));
        // These references keep dropped operations alive, so the byte total has to fall because an
        // entry leaves the history, not because its operation is destroyed.
        added.push_back(operation);
        EXPECT_LE(history->getBitmapBytes(), COperationHistory::kBitmapByteLimit);
    }
    // Each entry counts for one bitmap, and the division rounds down to the whole entries that
    // fit. A bound of 100,000,000 bytes, for example, would leave 2.
    EXPECT_EQ(history->getCount(), int(COperationHistory::kBitmapByteLimit / bitmapBytes(&big)));
    EXPECT_EQ(history->getUndoOperation(), added.back()) << "the newest stays";
    // Dropping entries from the front must move the index down with them, or it would point past
    // the newest entry.
    EXPECT_EQ(history->getIndex(), history->getCount() - 1);
    history->clear();
    EXPECT_EQ(history->getBitmapBytes(), 0u);
}
