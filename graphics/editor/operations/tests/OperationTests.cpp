// The undo history, the compound operations and the element operations on a
// real graphic document.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/Operation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace graphics;
using namespace graphics::components;

namespace {

using Log = std::vector<std::string>;

// Writes "+name" on execute and "-name" on undo; fails when told to.
class Recorder : public COperation {
public:
    // The log is shared by the recorders of a test, so their entries form one sequence that shows
    // the order across operations. The result chosen here holds for each execute, so a failing
    // recorder fails every time.
    Recorder(const char* name, std::shared_ptr<Log> log, bool succeeds = true)
        : COperation(name), m_log(std::move(log)), m_succeeds(succeeds)
    {
    }
    // Destruction is logged as "~name", which lets a test see when the last reference goes. The
    // shared pointer keeps the log alive for recorders that outlive the test's own variable.
    ~Recorder() override { m_log->push_back("~" + std::string(getName().utf8_str())); }
    bool execute() override
    {
        // Logged before the result is returned, so a failing execute leaves its "+" entry as well.
        m_log->push_back("+" + std::string(getName().utf8_str()));
        return m_succeeds;
    }
    void undo() override { m_log->push_back("-" + std::string(getName().utf8_str())); }

private:
    std::shared_ptr<Log> m_log;
    bool m_succeeds;
};

// Callers often pass the result straight on with get(). That temporary reference ends with the
// statement, so from then on only the receiver's own reference keeps the recorder alive.
orvo::P<COperation> recorder(const char* name, const std::shared_ptr<Log>& log, bool succeeds = true)
{
    return orvo::createObject<Recorder>(name, log, succeeds);
}

// Destroyed when the last reference goes.
class Witness : public orvo::CObject {
public:
    // Keeps a reference to the caller's flag and writes it on destruction, so the flag must
    // outlive the last holder of the witness.
    explicit Witness(bool& gone) : m_gone(gone) {}
    ~Witness() override { m_gone = true; }

private:
    bool& m_gone;
};

// A fresh rectangle for each call. The tests compare elements by identity, so its shape and
// position play no part.
orvo::P<CGraphicElement> element()
{
    return CGraphicRectangle::create();
}

// The document's elements by index, from the bottom to the top, as raw pointers for comparison
// only. They own nothing, so the elements must be held elsewhere meanwhile.
std::vector<CGraphicElement*> order(const CGraphicContainer& document)
{
    std::vector<CGraphicElement*> elements;
    for (std::int32_t i = 0; i < document.getElementCount(); ++i) {
        elements.push_back(document.getElement(i).get());
    }
    return elements;
}

} // namespace

TEST(OperationStack, FailingChildUndoesTheDoneOnesInReverseAndTheStackFails)
{
    auto log = std::make_shared<Log>();
    auto stack = orvo::createObject<COperationStack>("Theme");
    stack->addOperation(recorder("a", log).get());
    stack->addOperation(recorder("b", log).get());
    // The third child fails: a and b are rolled back, while c gets no undo of its own because it
    // never completed.
    stack->addOperation(recorder("c", log, false).get());
    // Stands behind the failing child; the missing "+d" in the log shows that execution stops at
    // the first failure.
    stack->addOperation(recorder("d", log).get());
    EXPECT_EQ(stack->getType(), kOperationStack);
    ASSERT_EQ(stack->getOperationCount(), 4);

    auto history = createOperationHistory();
    // Adding executes the operation first, and its failure keeps it out of the history.
    EXPECT_FALSE(history->add(stack.get()));
    EXPECT_EQ(*log, (Log{"+a", "+b", "+c", "-b", "-a"}));
    EXPECT_EQ(history->getCount(), 0);
    EXPECT_FALSE(history->canUndo());

    // Without the failing child: in order, undone in reverse.
    log->clear();
    auto good = orvo::createObject<COperationStack>("Two");
    good->addOperation(recorder("a", log).get());
    good->addOperation(recorder("b", log).get());
    ASSERT_TRUE(history->add(good.get()));
    history->undo();
    EXPECT_EQ(*log, (Log{"+a", "+b", "-b", "-a"}));

    // An empty stack succeeds and is stored.
    EXPECT_TRUE(history->add(orvo::createObject<COperationStack>("Empty").get()));
    // One entry, not two: "Two" was undone above, so it was redo tail and the new entry replaced
    // it.
    EXPECT_EQ(history->getCount(), 1);
}

TEST(OperationStack, ElementStackSharesItsElementsOnRequestAndKeepsTypeZero)
{
    auto document = CGraphicDocument::create();
    auto a = element();
    auto b = element();
    auto stack = makeOperationStackElement(document.get(), "Arrange");
    // The elements go in before the child operations, so the stack already has them when
    // addOperation is asked to share.
    stack->addElement(a.get());
    stack->addElement(b.get());
    auto shared = makeOperationNewElement(document.get(), "");
    auto alone = makeOperationNewElement(document.get(), "");
    stack->addOperation(shared.get(), true);
    stack->addOperation(alone.get(), false);
    // Unlike COperationStack above, this stack reports the plain type, so the type code alone does
    // not reveal that it has children.
    EXPECT_EQ(stack->getType(), kOperationPlain);
    ASSERT_EQ(shared->getElementCount(), 2);
    EXPECT_EQ(shared->getElement(0), a);
    EXPECT_EQ(shared->getElement(1), b);
    EXPECT_EQ(alone->getElementCount(), 0);
    // The child without elements succeeds too and inserts nothing, so a and b each appear once.
    EXPECT_TRUE(stack->execute());
    EXPECT_EQ(order(*document), (std::vector<CGraphicElement*>{a.get(), b.get()}));
    stack->undo();
    EXPECT_EQ(document->getElementCount(), 0);
}

TEST(OperationHistory, UndoRedoWalkTheEntriesAndANewEntryDropsTheRedoTail)
{
    auto log = std::make_shared<Log>();
    auto history = createOperationHistory();
    // The index is that of the last done entry; -1 means that nothing is done.
    EXPECT_EQ(history->getIndex(), -1);
    EXPECT_FALSE(history->canUndo());
    EXPECT_FALSE(history->canRedo());
    EXPECT_FALSE(history->getUndoOperation());
    EXPECT_FALSE(history->getRedoOperation());
    EXPECT_EQ(history->getLimit(), 99999);

    auto first = recorder("1", log);
    auto second = recorder("2", log);
    auto third = recorder("3", log);
    ASSERT_TRUE(history->add(first.get()));
    EXPECT_EQ(history->getIndex(), 0);
    EXPECT_EQ(history->getUndoOperation(), first);
    ASSERT_TRUE(history->add(second.get()));
    ASSERT_TRUE(history->add(third.get()));
    // Two undos take the index from 2 to 0 and the redo brings it to 1, so the next redo is the
    // entry at index 2.
    history->undo();
    history->undo();
    EXPECT_TRUE(history->redo());
    EXPECT_EQ(history->getIndex(), 1);
    EXPECT_EQ(history->getRedoOperation(), third);
    EXPECT_EQ(*log, (Log{"+1", "+2", "+3", "-3", "-2", "+2"}));

    // A failing add keeps the redo tail.
    EXPECT_FALSE(history->add(recorder("x", log, false).get()));
    EXPECT_TRUE(history->canRedo());

    // A new entry releases the undone one.
    log->clear();
    // The test's own reference must go first, or the history's release would not destroy the
    // recorder and "~3" would be missing.
    third = nullptr;
    EXPECT_TRUE(history->add(recorder("4", log).get()));
    // The new operation runs before the tail is dropped; this order is what lets a failing add
    // leave the tail intact.
    EXPECT_EQ(*log, (Log{"+4", "~3"}));
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(history->getIndex(), 2);

    log->clear();
    first = nullptr;
    second = nullptr;
    history->clear();
    EXPECT_EQ(history->getIndex(), -1);
    EXPECT_EQ(history->getCount(), 0);
    EXPECT_FALSE(history->canUndo());
    EXPECT_FALSE(history->canRedo());
    // The entries 1, 2 and 4 each log one "~". An undo during clear would add "-" entries and
    // raise the count, so clear only releases; the order of release is left open.
    EXPECT_EQ(log->size(), 3u) << "all entries released";
}

TEST(OperationHistory, RedoThatFailsStaysAdvancedAndTheLimitDropsTheOldest)
{
    auto log = std::make_shared<Log>();
    auto history = createOperationHistory();
    history->setLimit(2);
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(history->add(recorder(name, log).get()));
    }
    EXPECT_EQ(history->getCount(), 3) << "the limit plus the new one";
    // With limit 2 the history settles at three entries: a, b, c becomes b, c, d, and the index
    // stays at 2.
    ASSERT_TRUE(history->add(recorder("d", log).get()));
    EXPECT_EQ(history->getCount(), 3);
    EXPECT_EQ(history->getIndex(), 2);
    EXPECT_EQ(history->getUndoOperation()->getName(), "d");
    EXPECT_NE(std::find(log->begin(), log->end(), "~a"), log->end()) << "the oldest released";

    // An operation that succeeds once and then fails.
    class Once : public COperation {
    public:
        Once() : COperation("once") {}
        // Compares the count before the increment: the add uses up the one success, and the redo
        // gets the failure.
        bool execute() override { return m_runs++ == 0; }
        void undo() override {}

    private:
        int m_runs = 0;
    };
    auto fresh = createOperationHistory();
    ASSERT_TRUE(fresh->add(orvo::createObject<Once>().get()));
    fresh->undo();
    EXPECT_FALSE(fresh->redo());
    // The failed redo has still moved the index from -1 to 0, so no entry is left ahead for a
    // second one.
    EXPECT_EQ(fresh->getIndex(), 0);
    EXPECT_FALSE(fresh->redo()) << "nothing left to redo";
}

TEST(Operation, HeldObjectsLiveAsLongAsTheOperation)
{
    // Declared before the history so that it is destroyed after it; the witness writes to it
    // whenever the history lets go.
    bool gone = false;
    auto log = std::make_shared<Log>();
    auto history = createOperationHistory();
    {
        // The operation and the witness are local to this block, so after it the history holds the
        // only path to both.
        auto operation = recorder("a", log);
        auto witness = orvo::createObject<Witness>(gone);
        operation->holdObject(witness.get());
        // Null is ignored and does not count as a held object.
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

TEST(ElementOperations, TypeCodesAndOptionFlag)
{
    auto document = CGraphicDocument::create();
    EXPECT_EQ(makeOperationNewElement(document.get(), "")->getType(), kOperationNewElement);
    EXPECT_EQ(makeOperationDeleteElement(document.get(), "")->getType(), kOperationDeleteElement);
    auto front = makeOperationFrontBack(document.get(), "", true);
    auto back = makeOperationFrontBack(document.get(), "", false);
    EXPECT_EQ(front->getType(), kOperationFrontBack);
    // For this operation the option flag carries the direction: set for front, clear for back.
    EXPECT_TRUE(front->getOptionFlag());
    EXPECT_TRUE(front->isToFront());
    EXPECT_FALSE(back->getOptionFlag());
    EXPECT_FALSE(makeOperationNewElement(document.get(), "")->getOptionFlag());
}

TEST(ElementOperations, NewElementsGoOnTopAndComeBackAsTheSameObjects)
{
    auto document = CGraphicDocument::create();
    auto base = element();
    // An element already present shows that new ones are appended above it and that undo leaves it
    // alone.
    document->addElement(base);
    auto a = element();
    auto b = element();
    auto operation = makeOperationNewElement(document.get(), "Add Text");
    operation->addElement(a.get());
    operation->addElement(b.get());
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(operation.get()));
    EXPECT_EQ(order(*document), (std::vector<CGraphicElement*>{base.get(), a.get(), b.get()}));
    history->undo();
    EXPECT_EQ(order(*document), (std::vector<CGraphicElement*>{base.get()}));
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(order(*document), (std::vector<CGraphicElement*>{base.get(), a.get(), b.get()}));
}

TEST(ElementOperations, DeleteRestoresPositionsWhateverTheListOrder)
{
    // Indices in the order they are handed to the operation: ascending, descending, and mixed with
    // both ends. Order matters on undo: with 1 and 3 deleted from e0 to e4, putting e3 back at 3
    // and then e1 at 1 would give e0, e1, e2, e4, e3.
    struct Case {
        std::vector<int> deleted;
    } cases[] = {{{1, 3}}, {{3, 1}}, {{0, 4, 2}}};
    for (const Case& c : cases) {
        auto document = CGraphicDocument::create();
        // Holds the elements while they are out of the document, so the raw pointers in before
        // stay valid.
        std::vector<orvo::P<CGraphicElement>> elements;
        for (int i = 0; i < 5; ++i) {
            elements.push_back(element());
            document->addElement(elements.back());
        }
        const std::vector<CGraphicElement*> before = order(*document);
        auto operation = makeOperationDeleteElement(document.get(), "Delete Element");
        for (int index : c.deleted) {
            operation->addElement(elements[std::size_t(index)].get());
        }
        ASSERT_TRUE(operation->execute());
        EXPECT_EQ(document->getElementCount(), 5 - std::int32_t(c.deleted.size()));
        operation->undo();
        EXPECT_EQ(order(*document), before) << "case with " << c.deleted.front() << " first";
        // A redo captures afresh and an undo restores again.
        ASSERT_TRUE(operation->execute());
        operation->undo();
        EXPECT_EQ(order(*document), before);
    }
}

TEST(ElementOperations, FrontAndBackMoveInListOrderAndUndoRestores)
{
    auto document = CGraphicDocument::create();
    auto a = element();
    auto b = element();
    auto c = element();
    for (auto* e : {&a, &b, &c}) {
        document->addElement(*e);
    }
    using Order = std::vector<CGraphicElement*>;
    const Order start{a.get(), b.get(), c.get()};
    // Elements move one at a time. To the front with a, b: a, b, c becomes b, c, a and then c, a,
    // b. To the back with b, c: b, a, c and then c, b, a, so the last one listed ends up
    // outermost.
    struct Case {
        bool toFront;
        std::vector<CGraphicElement*> moved;
        Order expected;
    } cases[] = {
        {true, {a.get(), b.get()}, {c.get(), a.get(), b.get()}},
        {true, {b.get(), a.get()}, {c.get(), b.get(), a.get()}},
        {false, {b.get(), c.get()}, {c.get(), b.get(), a.get()}},
        {false, {c.get()}, {c.get(), a.get(), b.get()}},
    };
    for (const Case& k : cases) {
        auto operation = makeOperationFrontBack(document.get(), "", k.toFront);
        for (CGraphicElement* e : k.moved) {
            operation->addElement(e);
        }
        ASSERT_TRUE(operation->execute());
        EXPECT_EQ(order(*document), k.expected);
        operation->undo();
        // The cases share one document, so each relies on the previous undo having restored the
        // start order.
        EXPECT_EQ(order(*document), start);
    }
}

TEST(ElementOperations, DeletingAPlayingAnimationStopsItFirst)
{
    auto document = CGraphicDocument::create();
    orvo::P<graphics::animation::CGraphicAnimationImage> animation =
        graphics::animation::CGraphicAnimationImage::create();
    animation->setAnimation(graphics::animation::CAnimation::create());
    document->addElement(animation);
    animation->play();
    // Makes sure that the animation really runs, as otherwise the check after the deletion would
    // prove nothing.
    ASSERT_TRUE(animation->isPlaying());
    auto operation = makeOperationDeleteElement(document.get(), "Delete Element");
    operation->addElement(animation.get());
    ASSERT_TRUE(operation->execute());
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(document->getElementCount(), 0);
    operation->undo();
    EXPECT_EQ(document->getElement(0).get(), animation.get());
    // Undo brings back the same object but does not resume playing.
    EXPECT_FALSE(animation->isPlaying());
}
