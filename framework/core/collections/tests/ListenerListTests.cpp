/*
 * Checks a listener list that is changed while it is being notified. Each listener appends its
 * letter to a shared log and may then run a callback that edits the list, so the log shows who was
 * called and in which order. Notification walks from the last index down to the first, and that
 * explains most of the expected logs.
 */
#include "orvo/Exceptions.h"
#include "orvo/ListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvo;

namespace {

class IPing : public virtual IBase {
public:
    virtual void ping() = 0;
};

class CPing : public CObject, public virtual IPing {
public:
    // The log is held by reference and must outlive the listener.
    CPing(char name, std::string& log) : m_name(name), m_log(log) {}
    void ping() override
    {
        m_log += m_name;
        // The letter is logged before the callback runs, so a listener that removes itself still
        // appears. Calling an empty std::function would throw, hence the test.
        if (onPing) {
            onPing();
        }
    }
    std::function<void()> onPing;

private:
    char m_name;
    std::string& m_log;
};

class ListenerListTest : public ::testing::Test {
protected:
    P<CPing> make(char name) { return createObject<CPing>(name, m_log); }
    void notify()
    {
        notifyListeners(m_list, [](IPing* listener) { listener->ping(); });
    }

    // Declared before the list, so it is destroyed after the list has released its listeners.
    std::string m_log;
    TFrailArray<IPing> m_list;
};

} // namespace

TEST_F(ListenerListTest, CallsTheLastAddedFirst)
{
    P<CPing> a = make('A'), b = make('B'), c = make('C');
    m_list.addStrong(a.get());
    m_list.addStrong(b.get());
    m_list.addStrong(c.get());
    notify();
    EXPECT_EQ(m_log, "CBA");
}

// Entries are not made unique: each add needs its own removal. Removing a listener that was never
// added returns false.
TEST_F(ListenerListTest, TwiceAddedIsCalledTwiceAndRemovedOnce)
{
    P<CPing> a = make('A');
    m_list.addStrong(a.get());
    m_list.addStrong(a.get());
    notify();
    EXPECT_EQ(m_log, "AA");
    EXPECT_TRUE(m_list.removeListener(a.get()));
    EXPECT_EQ(m_list.getCount(), 1);
    EXPECT_FALSE(m_list.removeListener(make('X').get()));
}

TEST_F(ListenerListTest, StrongEntriesHoldAReferenceWeakOnesDoNot)
{
    P<CPing> strong = make('S'), weak = make('W');
    m_list.addStrong(strong.get());
    m_list.addWeak(weak.get());
    EXPECT_EQ(strong->getReferenceCount(), 2);
    EXPECT_EQ(weak->getReferenceCount(), 1);
    EXPECT_TRUE(m_list.removeListener(strong.get()));
    EXPECT_EQ(strong->getReferenceCount(), 1);
    // A weak entry took no reference, so removing it must not release one: the count stays at 1.
    EXPECT_TRUE(m_list.removeListener(weak.get()));
    EXPECT_EQ(weak->getReferenceCount(), 1);
}

TEST_F(ListenerListTest, SelfRemovalDuringANotification)
{
    P<CPing> a = make('A'), b = make('B'), c = make('C');
    m_list.addStrong(a.get());
    m_list.addStrong(b.get());
    m_list.addStrong(c.get());
    // A raw pointer, because a counted one in the callback would keep the listener alive through
    // itself.
    CPing* self = b.get();
    b->onPing = [this, self] { m_list.removeListener(self); };
    b = nullptr; // the list holds the only reference now
    // B drops the list's last reference to itself inside its own call. The notification must hold
    // B until ping returns, and then goes on to A.
    notify();
    EXPECT_EQ(m_log, "CBA");
    EXPECT_EQ(m_list.getCount(), 2);
}

TEST_F(ListenerListTest, RemovingOthersNeverReadsPastTheList)
{
    P<CPing> a = make('A'), b = make('B'), c = make('C'), d = make('D');
    for (CPing* listener : {a.get(), b.get(), c.get(), d.get()}) {
        m_list.addStrong(listener);
    }
    // D, called first, removes three listeners: the walk skips the indexes
    // now beyond the list and ends.
    d->onPing = [this, &a, &b, &c] {
        m_list.removeListener(a.get());
        m_list.removeListener(b.get());
        m_list.removeListener(c.get());
    };
    notify();
    // D is called at index 3 and leaves itself alone at index 0. Indexes 2 and 1 are skipped, then
    // index 0 calls D again, whose removals now find nothing.
    EXPECT_EQ(m_log, "DD");
    EXPECT_EQ(m_list.getCount(), 1);
}

TEST_F(ListenerListTest, AddedDuringANotificationIsCalledNextTime)
{
    P<CPing> a = make('A'), late = make('L');
    m_list.addStrong(a.get());
    a->onPing = [this, &late, &a] {
        m_list.addStrong(late.get());
        // Keeps the second notification from adding L once more.
        a->onPing = nullptr;
    };
    notify();
    // L lands at index 1 while the walk is at 0 and moving down, so it is not reached. The next
    // walk calls L and then A.
    EXPECT_EQ(m_log, "A");
    notify();
    EXPECT_EQ(m_log, "ALA");
}

TEST_F(ListenerListTest, FrailEnumeratorCopiesTheFlags)
{
    P<CPing> strong = make('S'), weak = make('W');
    m_list.addStrong(strong.get());
    m_list.addWeak(weak.get());
    P<IFrailEnum> e = m_list.getEnum();
    EXPECT_EQ(e->getCount(), 2);
    // Enumeration follows the order of adding, the reverse of notification.
    EXPECT_TRUE(e->next().isStrong());
    FrailEntry second = e->next();
    EXPECT_FALSE(second.isStrong());
    EXPECT_EQ(second.get(), static_cast<IBase*>(weak.get()));
    EXPECT_FALSE(e->hasNext());
    EXPECT_THROW(e->next(), CEndOfEnumError);
    e->reset();
    EXPECT_TRUE(e->hasNext());
    // The list does not keep weak listeners alive, so the entry is taken out before the object
    // goes.
    m_list.removeListener(weak.get());
}
