/*
 * Tests the object model through small fixture classes: counted lifetime, run-time casts, smart
 * pointers, scoped mutex locking and error texts. The fixtures report what happened to them
 * through counters or canned answers, so a test sees which path the library took and not just its
 * result. Cast tests pass objects as IBase pointers and get raw pointers back, so the P handles in
 * the test body must stay alive while a result is used. New objects start with one reference,
 * which a handle adopts with takeOver; a handle built from a raw pointer alone adds its own.
 */
#include "orvo/Exceptions.h"
#include "orvo/MutexLock.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include "StringTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace orvo {
namespace {

class ITestTarget : public virtual IBase {
public:
    virtual int value() const = 0;
};

class IOther : public virtual IBase {};

// Counts its destructions; optionally touches its own count while dying.
class CCounted : public CObject, public virtual ITestTarget {
public:
    explicit CCounted(int* destroyed, bool refInDestructor = false)
        : m_destroyed(destroyed), m_refInDestructor(refInDestructor)
    {
    }
    // When the flag is set, the inner handle takes and drops a reference after the count has
    // already run out. If that drop started a second destruction, the increment below would run
    // twice and the test would see 2. The braces end the handle's life before the increment.
    ~CCounted() override
    {
        if (m_refInDestructor) {
            P<IBase> self(static_cast<IBase*>(this));
        }
        ++*m_destroyed;
    }
    int value() const override { return 1; }

private:
    // Points at a counter owned by the test, which must outlive the object because the destructor
    // writes through it.
    int* m_destroyed;
    bool m_refInDestructor;
};

// Answers queryCast as configured.
class CCastProbe : public CObject, public virtual IOther {
public:
    // The four fields are the script for queryCast. The delegate and the list nodes are plain
    // pointers, so the test has to keep their targets alive.
    bool answer = true;
    IBase* delegate = nullptr;
    IBase::CastNode* subObjects = nullptr;
    int queries = 0;

    // Ignores the requested type and gives the same answer to each question. What a cast then
    // returns depends on how the cast code uses the delegate, the object's own type and the list.
    bool queryCast(const std::type_info&, IBase*& d, CastNode*& s) override
    {
        ++queries;
        d = delegate;
        s = subObjects;
        return answer;
    }
};

class CTarget : public CObject, public virtual ITestTarget {
public:
    explicit CTarget(int v) : m_value(v) {}
    int value() const override { return m_value; }

private:
    int m_value;
};

// Inherits ITestTarget through CTarget, so the type system alone would accept the cast. A null
// result can therefore come only from the refusal.
class CRefusingTarget : public CTarget {
public:
    CRefusingTarget() : CTarget(9) {}
    bool queryCast(const std::type_info&, IBase*&, CastNode*&) override { return false; }
};

TEST(ObjectModel, NewObjectHasOneReferenceAndIsDestroyedOnce)
{
    int destroyed = 0;
    auto* object = new CCounted(&destroyed);
    EXPECT_EQ(object->getReferenceCount(), 1);
    // The count goes 1, 2, 1, 0 here, and the counter must change only at the last step.
    object->addRef();
    EXPECT_EQ(object->getReferenceCount(), 2);
    object->release();
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, ReferenceTakenInDestructorDoesNotDestroyTwice)
{
    // The only reference is dropped at once, so the destructor runs with the flag set and touches
    // the count again.
    int destroyed = 0;
    (new CCounted(&destroyed, true))->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, CopyStartsWithOneReference)
{
    CTarget original(5);
    // The count belongs to the object and not to its value: the original reaches 3, yet the copy
    // begins at 1. Both objects live on the stack, so their counts must not be released down to
    // zero.
    original.addRef();
    original.addRef();
    CTarget copy(original);
    EXPECT_EQ(copy.getReferenceCount(), 1);
    EXPECT_EQ(original.getReferenceCount(), 3);
}

TEST(ObjectModel, ToStringNamesTheMostDerivedClass)
{
    P<CTarget> target = createObject<CTarget>(1);
    // The class name is that of the run-time type, spelled with its namespaces.
    EXPECT_EQ(test::codePoints(target->toString()), U"orvo::(anonymous namespace)::CTarget object");
}

TEST(DynamicCast, NullYieldsNull)
{
    EXPECT_EQ(dynamicCast<ITestTarget>(static_cast<IBase*>(nullptr)), nullptr);
}

TEST(DynamicCast, UsesTheTypeSystemAfterAsking)
{
    P<CTarget> target = createObject<CTarget>(3);
    // IBase is a virtual base, so static_cast cannot go back down from it. The cast has to find
    // ITestTarget at run time.
    ITestTarget* cast = dynamicCast<ITestTarget>(static_cast<IBase*>(target.get()));
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->value(), 3);
    EXPECT_EQ(dynamicCast<IOther>(static_cast<IBase*>(target.get())), nullptr);
}

TEST(DynamicCast, RefusalWinsOverTheType)
{
    P<CRefusingTarget> target = createObject<CRefusingTarget>();
    EXPECT_EQ(dynamicCast<ITestTarget>(static_cast<IBase*>(target.get())), nullptr);
}

TEST(CheckedCast, NullStaysNullAndAMismatchThrows)
{
    EXPECT_EQ(checkedCast<ITestTarget>(static_cast<IBase*>(nullptr)), nullptr);
    P<CTarget> target = createObject<CTarget>(3);
    EXPECT_EQ(checkedCast<ITestTarget>(static_cast<IBase*>(target.get()))->value(), 3);
    try {
        // The object has no IOther, so this must throw. If it returned instead, FAIL would end the
        // test as failed.
        checkedCast<IOther>(static_cast<IBase*>(target.get()));
        FAIL() << "no error";
    } catch (const CCastError& error) {
        EXPECT_EQ(test::codePoints(error.getType()), U"Cast error");
        // The error reports the object that was passed in, at the same IBase address.
        EXPECT_EQ(error.getObject(), static_cast<IBase*>(target.get()));
    }
}

TEST(DynamicCast, DelegateIsFollowedOnlyWhenAsked)
{
    // The delegate holds 7 and the sub-object 8, so the value returned tells which of the two
    // answered.
    P<CTarget> delegateTarget = createObject<CTarget>(7);
    P<CTarget> subTarget = createObject<CTarget>(8);
    // The node lives on the stack and the probe only points to it. It is declared before the
    // probe, so it is still there when the probe is destroyed.
    IBase::CastNode node{subTarget.get(), nullptr};
    P<CCastProbe> probe = createObject<CCastProbe>();
    probe->delegate = delegateTarget.get();
    probe->subObjects = &node;

    // Followed: the delegate answers; the sub-objects are not tried.
    EXPECT_EQ(dynamicCast<ITestTarget>(static_cast<IBase*>(probe.get()))->value(), 7);
    // Not followed: the object itself, then its sub-objects.
    EXPECT_EQ(dynamicCast<ITestTarget>(static_cast<IBase*>(probe.get()), false)->value(), 8);
    // The probe itself matches before its sub-objects.
    EXPECT_EQ(dynamicCast<IOther>(static_cast<IBase*>(probe.get()), false),
              static_cast<IOther*>(probe.get()));
}

TEST(DynamicCast, SubObjectsAreTriedInOrder)
{
    P<CCastProbe> empty = createObject<CCastProbe>();
    P<CTarget> first = createObject<CTarget>(1);
    P<CTarget> second = createObject<CTarget>(2);
    // The list is built from back to front because a node needs the address of its successor. The
    // search order is empty, first, second.
    IBase::CastNode last{second.get(), nullptr};
    IBase::CastNode middle{first.get(), &last};
    IBase::CastNode head{empty.get(), &middle};
    P<CCastProbe> probe = createObject<CCastProbe>();
    probe->subObjects = &head;
    EXPECT_EQ(dynamicCast<ITestTarget>(static_cast<IBase*>(probe.get()))->value(), 1);
    // The empty probe is asked once, accepts, but has no ITestTarget to offer. The search then
    // moves on to first, whose value is 1, and does not reach second.
    EXPECT_EQ(empty->queries, 1);
}

TEST(DynamicCast, DelegateOfASubObjectIsIgnored)
{
    P<CTarget> hidden = createObject<CTarget>(4);
    P<CCastProbe> sub = createObject<CCastProbe>();
    // The hidden target is reachable only through the delegate of a sub-object. Following it would
    // return an object with value 4, so null shows that delegates count only on the object being
    // cast.
    sub->delegate = hidden.get();
    IBase::CastNode node{sub.get(), nullptr};
    P<CCastProbe> probe = createObject<CCastProbe>();
    probe->subObjects = &node;
    EXPECT_EQ(dynamicCast<ITestTarget>(static_cast<IBase*>(probe.get())), nullptr);
}

// ---- Smart pointers ----

struct SmartPointerTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so the counter starts at 0. It also outlives
    // the handles declared in the test body.
    int destroyed = 0;
    // The returned object carries one reference that nobody owns yet; the caller has to adopt it
    // with takeOver.
    CCounted* make() { return new CCounted(&destroyed); }
};

TEST_F(SmartPointerTest, TakeOverKeepsTheCountAtOne)
{
    {
        // Without takeOver the handle would add a second reference. The count would then fall only
        // from 2 to 1 at the end of the block, and the object would stay alive.
        P<CCounted> p(make(), takeOver);
        EXPECT_EQ(p->getReferenceCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(SmartPointerTest, SelfAssignmentKeepsTheObject)
{
    P<CCounted> p(make(), takeOver);
    CCounted* raw = p.get();
    // The handle owns the sole reference. Dropping the old pointer before counting the new one
    // would take the count from 1 to 0 and destroy the object being assigned.
    p = raw;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(raw->getReferenceCount(), 1);
    P<CCounted>& alias = p;
    // The same rule for copy assignment, with the handle itself on both sides.
    p = alias;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(raw->getReferenceCount(), 1);
}

TEST_F(SmartPointerTest, MoveLeavesTheSourceNull)
{
    P<CCounted> source(make(), takeOver);
    CCounted* raw = source.get();
    // The move also converts to an interface pointer. The reference is handed over, so the count
    // stays at 1 and the source ends up null.
    P<ITestTarget> target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(raw->getReferenceCount(), 1);
    // The target now holds the last reference, so clearing it destroys the object.
    target = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(SmartPointerTest, CopiesShareAndConstPointersCount)
{
    P<CCounted> a(make(), takeOver);
    {
        P<CCounted> b = a;
        PC<CCounted> c(a.get());
        // One reference each for a, b and the pointer to const. The last two are given back at the
        // end of the block.
        EXPECT_EQ(a->getReferenceCount(), 3);
    }
    EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST_F(SmartPointerTest, FrailPointersCountOnlyWhenStrong)
{
    P<CCounted> owner(make(), takeOver);
    {
        // The second argument decides whether the pointer counts. A weak one does not keep the
        // object alive, so the owner must outlive it.
        PFrail<CCounted> weak(owner.get(), false);
        EXPECT_EQ(owner->getReferenceCount(), 1);
        PFrail<CCounted> strong(owner.get(), true);
        EXPECT_EQ(owner->getReferenceCount(), 2);
        // Resetting a strong pointer gives its reference back and leaves it null.
        strong.reset();
        EXPECT_EQ(owner->getReferenceCount(), 1);
        EXPECT_EQ(strong.get(), nullptr);

        // Copying a weak pointer into a strong one makes it weak.
        PFrail<CCounted> target(owner.get(), true);
        // The target had raised the count to 2. Assignment copies the mode as well as the pointer,
        // so that reference is dropped and none is taken.
        target = weak;
        EXPECT_FALSE(target.isStrong());
        EXPECT_EQ(owner->getReferenceCount(), 1);
    }
    EXPECT_EQ(owner->getReferenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(SmartPointerTest, DefaultFrailPointerIsNullAndStrong)
{
    PFrail<CCounted> frail;
    EXPECT_EQ(frail.get(), nullptr);
    EXPECT_TRUE(frail.isStrong());
    // Clearing affects the pointer only; the mode stays strong.
    frail.reset();
    EXPECT_TRUE(frail.isStrong());
}

// Counts calls without blocking, so a test can compare locks with unlocks on a single thread.
class CTestMutex : public CObject, public virtual IMutex {
public:
    int locks = 0;
    int unlocks = 0;
    void lock() override { ++locks; }
    void unlock() override { ++unlocks; }
    bool tryLock(std::int32_t) override { return false; }
};

TEST(MutexLock, ExceptionLeavesTheMutexUnlockedAndReleased)
{
    P<CTestMutex> mutex = createObject<CTestMutex>();
    try {
        CMutexLock lock(P<IMutex>(mutex.get()));
        EXPECT_EQ(mutex->locks, 1);
        // One reference belongs to the test and one to the lock. The temporary handle is gone by
        // the end of its statement.
        EXPECT_EQ(mutex->getReferenceCount(), 2);
        // Unwinding destroys the lock before the handler runs, which must both unlock the mutex
        // and give the reference back.
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(mutex->unlocks, 1);
    EXPECT_EQ(mutex->getReferenceCount(), 1);
}

// ---- Errors ----

TEST(Errors, NullTextsGetDefaultsAndEmptyOnesStay)
{
    // Both kinds of text have length 0, so the defaults cannot be chosen by length. The null state
    // decides, and an empty text is kept as given.
    CError defaults{String(null), String(null)};
    EXPECT_STREQ(defaults.what(), "Unspecified error");
    EXPECT_EQ(test::codePoints(defaults.getType()), U"Error");
    CError empty{String(""), String("")};
    EXPECT_STREQ(empty.what(), "");
    EXPECT_TRUE(empty.getType()->isEmpty());
}

TEST(Errors, ObjectDescriptions)
{
    P<CTarget> target = createObject<CTarget>(1);
    // A given object is described by its own toString text, a class alone by its name, and neither
    // by a fixed phrase.
    CObjectError withObject(target.get(), nullptr, String(null));
    EXPECT_STREQ(withObject.what(), "object: orvo::(anonymous namespace)::CTarget object");
    CObjectError withClass(nullptr, &typeid(CTarget), String(null));
    EXPECT_STREQ(withClass.what(), "object class: orvo::(anonymous namespace)::CTarget");
    CObjectError withNothing(nullptr, nullptr, String(null));
    EXPECT_STREQ(withNothing.what(), "unknown object");
}

TEST(Errors, MethodAndArgumentTexts)
{
    // An empty method name is replaced by a phrase, while a missing object and class leave their
    // place in the text empty.
    EXPECT_STREQ(CMethodNotImplementedError(String(""), nullptr, nullptr).what(),
                 "Method not implemented (): unspecified method.");
    EXPECT_STREQ(CMethodNotImplementedError(String("run"), nullptr, nullptr).what(),
                 "Method not implemented (): run.");
    EXPECT_STREQ(CInvalidArgError(String("bad size"), String(""), nullptr, nullptr).what(),
                 "An invalid argument was passed to method 'unspecified method' of '': bad size");
}

TEST(Errors, CastErrorNamesBothTypes)
{
    P<CTarget> target = createObject<CTarget>(1);
    // The first name comes from the object's run-time type, the second from the type that was
    // asked for.
    CCastError error(target.get(), typeid(IOther));
    EXPECT_STREQ(error.what(), "Error casting a 'orvo::(anonymous namespace)::CTarget' object to "
                               "'orvo::(anonymous namespace)::IOther'.");
    EXPECT_EQ(test::codePoints(error.getType()), U"Cast error");
}

TEST(Errors, CloneKeepsTypeAndTextWithOneReference)
{
    CInvalidArgError error(String("x"), String("m"), nullptr, nullptr);
    P<CException> copy = error.clone();
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_STREQ(copy->what(), error.what());
    // The handle is typed as CException, so this run-time cast shows that the clone kept the
    // derived class.
    EXPECT_NE(dynamicCast<CInvalidArgError>(static_cast<IBase*>(copy.get())), nullptr);
}

TEST(Errors, WhatOfNonLatinTextIsCodePage)
{
    CError error(String(u"caf\u00E9 \u20AC"), String("Error"));
    // U+00E9 fits in one byte, 0xE9. The euro sign has no place in this encoding and becomes a
    // question mark.
    EXPECT_STREQ(error.what(), "caf\xE9 ?");
    CError codePage(String::fromCodePage("plain", -1), String("Error"));
    // Addresses are compared here, not characters: text already in the code page is handed out
    // without a converted copy.
    EXPECT_EQ(codePage.what(), codePage.getText()->getData());
}

TEST(ObjectModel, ReferenceCountIsSafeAcrossThreads)
{
    String shared = String::fromUTF8("shared between threads", -1);
    // IString does not offer the count here, so a cross cast reaches the counting base of the same
    // object.
    const int before = dynamic_cast<CReferencable*>(shared.get())->getReferenceCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            // Each round takes two references to the shared object and drops both. Four threads
            // make 160000 increments and as many decrements, so one lost update would shift the
            // final count.
            for (int i = 0; i < 20000; ++i) {
                String copy = shared;
                String other(copy.get());
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joining must come first: destroying a joinable std::thread ends the program, and the
        // count is settled only when the threads are done.
        thread.join();
    }
    EXPECT_EQ(dynamic_cast<CReferencable*>(shared.get())->getReferenceCount(), before);
}

} // namespace
} // namespace orvo
