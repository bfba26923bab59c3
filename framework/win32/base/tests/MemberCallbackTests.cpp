/*
 * Checks how a callback binds an object to a member function and who keeps that object alive. The
 * tests read the target's reference count after each bind, copy, assignment and clear, and count
 * calls in the target. The last boolean of bindMemberCallback() decides whether the callback holds
 * a reference; a target outside the framework's object model has none to hold.
 */
#include "orvo/gui/MemberCallback.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

namespace orvo::gui {
namespace {

class CTarget : public test::CTracked {
public:
    using CTracked::CTracked;
    int calls = 0;
    int lastArgument = 0;
    void run() { ++calls; }
    int runConst() const { return 7; }
    void take(int value) { lastArgument = value; }
};

// Lets a function of the base class be bound through a pointer to a derived object.
class CDerivedTarget : public CTarget {};

struct PlainTarget {
    int calls = 0;
    void run() { ++calls; }
};

TEST(MemberCallback, BindingFillsTheFourFieldsAndCalls)
{
    P<CTarget> target = createObject<CTarget>();
    MemberCallback callback;
    MemberCallback& result = bindMemberCallback(callback, target.get(), &CTarget::run, false);
    EXPECT_EQ(&result, &callback);
    EXPECT_EQ(callback.getKeeper(), static_cast<IBase*>(target.get()));
    EXPECT_FALSE(callback.holdsReference());
    EXPECT_EQ(callback.getObject(), target.get());
    // Without a held reference only the local P counts, so the target must outlive the callback.
    EXPECT_EQ(target->getReferenceCount(), 1);
    callback();
    callback();
    EXPECT_EQ(target->calls, 2);
}

TEST(MemberCallback, HeldKeeperIsReferencedByEveryCopyUntilItGoes)
{
    P<CTarget> target = createObject<CTarget>();
    {
        MemberCallback callback;
        bindMemberCallback(callback, target.get(), &CTarget::run, true);
        // One reference belongs to target and one to callback; the copy and the assigned callback
        // below raise this to 3 and then 4.
        EXPECT_EQ(target->getReferenceCount(), 2);
        {
            MemberCallback copy(callback);
            EXPECT_EQ(target->getReferenceCount(), 3);
            MemberCallback assigned;
            assigned = copy;
            EXPECT_EQ(target->getReferenceCount(), 4);
            // Assignment through an alias makes this a self-assignment; the count must stay at 4,
            // with nothing lost or added.
            MemberCallback& same = assigned;
            assigned = same;
            EXPECT_EQ(target->getReferenceCount(), 4);
        }
        // Both inner callbacks have gone out of scope and returned their references, 4 down to 2.
        EXPECT_EQ(target->getReferenceCount(), 2);
        callback.clear();
        EXPECT_EQ(target->getReferenceCount(), 1);
        EXPECT_FALSE(callback);
    }
    // Still 1 after the callback's destructor, so clear() and destruction do not release twice.
    EXPECT_EQ(target->getReferenceCount(), 1);
}

TEST(MemberCallback, KeeperAloneKeepsTheTargetAlive)
{
    std::atomic<int> destroyed{0};
    MemberCallback callback;
    {
        // takeOver adopts the initial reference, so when this scope ends the callback holds the
        // last one.
        P<CTarget> target(new CTarget(&destroyed), takeOver);
        bindMemberCallback(callback, target.get(), &CTarget::run, true);
    }
    callback();
    EXPECT_EQ(destroyed.load(), 0);
    callback.clear();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(MemberCallback, ConstBaseClassAndArgumentFunctions)
{
    P<CDerivedTarget> target = createObject<CDerivedTarget>();
    MemberCallback constCallback;
    bindMemberCallback(constCallback, target.get(), &CTarget::runConst, false);
    // The returned 7 is discarded; binding a const function that returns a value only has to
    // compile and run.
    constCallback();

    MemberCallback inherited;
    bindMemberCallback(inherited, target.get(), &CTarget::run, false);
    inherited();
    EXPECT_EQ(target->calls, 1);

    TMemberCallback<int> withArgument;
    bindMemberCallback(withArgument, target.get(), &CTarget::take, false);
    withArgument(42);
    EXPECT_EQ(target->lastArgument, 42);
}

TEST(MemberCallback, TargetThatIsNoFrameworkObjectHasNoKeeper)
{
    PlainTarget target;
    MemberCallback callback;
    // A reference is asked for, but PlainTarget has no IBase, so the keeper stays null and the
    // callback and its copy work on the bare pointer.
    bindMemberCallback(callback, &target, &PlainTarget::run, true);
    EXPECT_EQ(callback.getKeeper(), nullptr);
    MemberCallback copy(callback);
    copy();
    EXPECT_EQ(target.calls, 1);
}

} // namespace
} // namespace orvo::gui
