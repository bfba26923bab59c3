/*
 * Tests how a worker manager combines the intervals of its workers, runs them and passes changes
 * on to the managers above it. Test workers and recording managers add their one-letter names to a
 * shared log, so the order of calls can be read off as a string. The fixture puts a fake clock in
 * place of the framework clock, which makes the stored work time exact. A manager is itself a
 * worker, and the propagation case builds on this by adding one manager to two others.
 */
#include "orvo/FrameworkClock.h"
#include "orvo/WorkerManager.h"

#include <gtest/gtest.h>
#include <testsupport/FakeClock.h>

#include <functional>
#include <string>
#include <vector>

using namespace orvo;

namespace {

// Logs its letter first and then runs the optional onWork hook, so a test can change the manager
// in the middle of a walk. The managers it is told about are kept as plain pointers without a
// reference, and removeManager() takes out one registration per call.
class CTestWorker : public CObject, public virtual IWorker {
public:
    CTestWorker(char name, std::int32_t interval, std::string& log)
        : m_name(name), m_interval(interval), m_log(log)
    {
    }
    void work() override
    {
        m_log += m_name;
        if (onWork) {
            onWork();
        }
    }
    std::int64_t getLastWorkTime() override { return 0; }
    std::int32_t getInterval() override { return m_interval; }
    void addManager(IWorkerManager* manager) override { managers.push_back(manager); }
    bool removeManager(IWorkerManager* manager) override
    {
        for (auto it = managers.begin(); it != managers.end(); ++it) {
            if (*it == manager) {
                managers.erase(it);
                return true;
            }
        }
        return false;
    }
    std::function<void()> onWork;
    std::vector<IWorkerManager*> managers;

private:
    char m_name;
    std::int32_t m_interval;
    std::string& m_log;
};

// A manager that records when it is told that its workers changed.
class CRecordingManager : public CWorkerManager {
public:
    CRecordingManager(char name, std::string& log) : m_name(name), m_log(log) {}
    void workersChanged(IWorker* worker) override
    {
        m_log += m_name;
        // Passing the call on keeps the normal handling in place; the recorder only adds its
        // letter before it.
        CWorkerManager::workersChanged(worker);
    }

private:
    char m_name;
    std::string& m_log;
};

class WorkerManagerTest : public ::testing::Test {
protected:
    // The clock is a framework-wide setting, so the former one is kept and put back in TearDown();
    // otherwise later tests would run on the fake time.
    void SetUp() override { m_previousClock = setFrameworkClock(&testsupport::FakeClock::millis); }
    void TearDown() override { setFrameworkClock(m_previousClock); }

    P<CTestWorker> worker(char name, std::int32_t interval)
    {
        return createObject<CTestWorker>(name, interval, m_log);
    }

    testsupport::FakeClock m_clock{0};
    std::string m_log;
    P<CWorkerManager> m_manager = createObject<CWorkerManager>();

private:
    MillisClock m_previousClock = nullptr;
};

} // namespace

TEST(GreatestCommonDivisorTest, Values)
{
    // A zero on either side gives 1, not the other number. A manager therefore has to leave zero
    // intervals out: folding an idle worker into an interval of 10 would turn it into 1.
    const std::int32_t cases[][3] = {{0, 30, 1},    {30, 0, 1}, {48, 18, 6}, {18, 48, 6},
                                     {50, 120, 10}, {7, 5, 1},  {9, 9, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(greatestCommonDivisor(c[0], c[1]), c[2]) << c[0] << ", " << c[1];
    }
}

TEST_F(WorkerManagerTest, IntervalIsTheGcdOfNonZeroIntervals)
{
    EXPECT_EQ(m_manager->getInterval(), 0);
    P<CTestWorker> w50 = worker('a', 50), w120 = worker('b', 120), idle = worker('c', 0);
    m_manager->addOwnedWorker(w50.get());
    EXPECT_EQ(m_manager->getInterval(), 50);
    m_manager->addOwnedWorker(w120.get());
    // 120 leaves 20 over 50, 50 leaves 10 over 20, and 20 divides by 10, so both workers fall on
    // multiples of 10. Removing the 120 worker later brings the interval back to 50.
    EXPECT_EQ(m_manager->getInterval(), 10);
    m_manager->addOwnedWorker(idle.get());
    EXPECT_EQ(m_manager->getInterval(), 10);
    m_manager->removeWorker(w120.get());
    EXPECT_EQ(m_manager->getInterval(), 50);

    CWorkerManager coprime;
    P<CTestWorker> w7 = worker('d', 7), w5 = worker('e', 5);
    coprime.addWorker(w7.get());
    coprime.addWorker(w5.get());
    EXPECT_EQ(coprime.getInterval(), 1);
    // The workers are declared after this manager and are destroyed before it. addWorker() does
    // not keep them alive, so they are taken out first.
    coprime.removeWorker(w7.get());
    coprime.removeWorker(w5.get());

    CWorkerManager idleOnly;
    idleOnly.addWorker(idle.get());
    EXPECT_EQ(idleOnly.getInterval(), 0);
    idleOnly.removeWorker(idle.get());
}

TEST_F(WorkerManagerTest, WorkStoresTheTimeAndCallsEveryWorkerLastFirst)
{
    P<CTestWorker> a = worker('a', 100), b = worker('b', 300), c = worker('c', 0);
    for (CTestWorker* w : {a.get(), b.get(), c.get()}) {
        m_manager->addOwnedWorker(w);
    }
    m_clock.set(123456);
    m_manager->work();
    // One call to work() reaches all three workers whatever their intervals, including the one
    // with interval 0.
    EXPECT_EQ(m_log, "cba");
    EXPECT_EQ(m_manager->getLastWorkTime(), 123456);
}

TEST_F(WorkerManagerTest, WorkerRemovingItselfDoesNotStopTheWalk)
{
    P<CTestWorker> a = worker('a', 10), b = worker('b', 10), c = worker('c', 10);
    for (CTestWorker* w : {a.get(), b.get(), c.get()}) {
        m_manager->addOwnedWorker(w);
    }
    CTestWorker* self = b.get();
    // The hook captures a plain pointer, since an owning one would make the worker hold itself.
    // With b cleared below, the manager has the lasting reference, so the worker is removed while
    // its own work() is still running and must survive until that call returns.
    b->onWork = [this, self] { m_manager->removeWorker(self); };
    b = nullptr;
    m_manager->work();
    EXPECT_EQ(m_log, "cba");
    m_log.clear();
    m_manager->work();
    EXPECT_EQ(m_log, "ca");
}

TEST_F(WorkerManagerTest, OwnedWorkersAreKeptAliveWeakOnesAreNot)
{
    P<CTestWorker> owned = worker('o', 10), weak = worker('w', 10);
    m_manager->addOwnedWorker(owned.get());
    m_manager->addWorker(weak.get());
    EXPECT_EQ(owned->getReferenceCount(), 2);
    EXPECT_EQ(weak->getReferenceCount(), 1);
    ASSERT_EQ(owned->managers.size(), 1u);
    m_manager->removeWorker(weak.get());
    EXPECT_TRUE(weak->managers.empty());
    // Releasing the manager must both drop its reference to the owned worker and remove itself
    // from that worker's list of managers.
    m_manager = nullptr;
    EXPECT_EQ(owned->getReferenceCount(), 1);
    EXPECT_TRUE(owned->managers.empty());
}

TEST_F(WorkerManagerTest, ChangesPropagateToManagersAboveLastRegisteredFirst)
{
    P<CRecordingManager> top1 = createObject<CRecordingManager>('1', m_log);
    P<CRecordingManager> top2 = createObject<CRecordingManager>('2', m_log);
    P<CTestWorker> leaf = worker('x', 40);
    top1->addWorker(m_manager.get());
    top2->addWorker(m_manager.get());
    // Discards what the setup may have logged, so that the checks below see only the effect of
    // changing the leaf.
    m_log.clear();

    m_manager->addOwnedWorker(leaf.get());
    EXPECT_EQ(m_log, "21");
    EXPECT_EQ(top1->getInterval(), 40);
    EXPECT_EQ(top2->getInterval(), 40);
    m_log.clear();
    m_manager->removeWorker(leaf.get());
    EXPECT_EQ(m_log, "21");
    EXPECT_EQ(top1->getInterval(), 0);

    // The upper managers are locals and go away before the fixture's manager, so the links are
    // undone here; the empty log afterwards shows that they are no longer told.
    top1->removeWorker(m_manager.get());
    top2->removeWorker(m_manager.get());
    m_log.clear();
    m_manager->addOwnedWorker(leaf.get());
    EXPECT_EQ(m_log, "");
}
