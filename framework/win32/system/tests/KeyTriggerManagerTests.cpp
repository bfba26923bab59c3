/*
 * Feeds key presses to a CKeyTriggerManager and checks when registered triggers call back. A
 * trigger is a list of steps and a step is a set of keys. The tests either report keys through
 * keyDown and keyUp or let work read them from a fake keyboard, then look at the trigger's fired
 * count. Time comes from FakeClock, so a timeout is reached by advancing the clock and not by
 * waiting.
 */
#include "orvo/KeyTriggerManager.h"

#include <gtest/gtest.h>
#include <testsupport/FakeClock.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using namespace orvo;

class TestCombination : public CObject, public virtual IKeyCombination {
public:
    explicit TestCombination(std::initializer_list<std::int32_t> keys) : m_keys(keys) {}
    std::int32_t getKeyCount() override { return static_cast<std::int32_t>(m_keys.size()); }
    std::int32_t getKey(std::int32_t index) override { return m_keys[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::int32_t> m_keys;
};

class TestTrigger : public CObject, public virtual IKeyTrigger {
public:
    TestTrigger(std::initializer_list<std::initializer_list<std::int32_t>> steps, std::int64_t timeout = 1000)
        : m_timeout(timeout)
    {
        for (auto keys : steps) {
            m_steps.push_back(createObject<TestCombination>(keys));
        }
        // The trigger puts its own onFired into the list it hands out, so a firing is seen through
        // the same callbacks the manager calls.
        gui::TMemberCallback<IKeyTrigger*> callback;
        gui::bindMemberCallback(callback, this, &TestTrigger::onFired, false);
        pushListNode(m_callbacks, callback);
    }
    bool isEnabled() override { return enabled; }
    std::int32_t getStepCount() override { return static_cast<std::int32_t>(m_steps.size()); }
    P<IKeyCombination> getStep(std::int32_t index) override
    {
        // The vector does no range check, so the index must lie between 0 and getStepCount() - 1.
        return m_steps[static_cast<std::size_t>(index)];
    }
    std::int64_t getTimeout() override { return m_timeout; }
    KeyTriggerCallbackList& getCallbacks() override { return m_callbacks; }

    // Counts before running onFire, so a hook that reads `fired` already sees the current firing.
    // The pointer check proves that the callback is told which trigger fired.
    void onFired(IKeyTrigger* trigger)
    {
        EXPECT_EQ(trigger, static_cast<IKeyTrigger*>(this));
        ++fired;
        if (onFire) {
            onFire();
        }
    }

    bool enabled = true;
    int fired = 0;
    std::function<void()> onFire;

private:
    std::vector<P<IKeyCombination>> m_steps;
    std::int64_t m_timeout;
    KeyTriggerCallbackList m_callbacks;
};

// A negative code for a key that has no character. The keyboard manager tests reach VK_CONTROL
// with the same -2.
constexpr std::int32_t kControl = -2;

class KeyTriggerManagerTest : public ::testing::Test {
protected:
    testsupport::FakeClock clock{1000};
    // With false and no keyboard, the manager knows only the keys that a test reports through
    // keyDown and keyUp.
    P<CKeyTriggerManager> manager =
        createObject<CKeyTriggerManager>(false, nullptr, &testsupport::FakeClock::millis);
};

TEST_F(KeyTriggerManagerTest, ControlSFiresOncePerPress)
{
    auto trigger = createObject<TestTrigger>(
        std::initializer_list<std::initializer_list<std::int32_t>>{{kControl, 's'}});
    manager->addTrigger(trigger.get());
    manager->keyDown(kControl);
    EXPECT_EQ(trigger->fired, 0);
    manager->keyDown('s');
    EXPECT_EQ(trigger->fired, 1);
    manager->keyDown('s'); // already held
    manager->work();
    EXPECT_EQ(trigger->fired, 1);
    // Releasing one key of the combination is enough to arm the trigger again: control stays held,
    // and the next press of s takes the count from 1 to 2.
    manager->keyUp('s');
    manager->keyDown('s');
    EXPECT_EQ(trigger->fired, 2);
    manager->keyDown('x'); // extra keys do not matter
    manager->keyUp('s');
    manager->keyUp(kControl);
    EXPECT_EQ(trigger->fired, 2);
}

TEST_F(KeyTriggerManagerTest, SequenceMustFollowWithinTheTimeout)
{
    auto trigger = createObject<TestTrigger>(
        std::initializer_list<std::initializer_list<std::int32_t>>{{kControl, 'k'}, {kControl, 'd'}}, 500);
    manager->addTrigger(trigger.get());

    manager->keyDown(kControl);
    manager->keyDown('k');
    manager->keyUp('k');
    // 400 of the allowed 500 have passed when d arrives, so the second step still follows the
    // first. Control was never released, so d alone completes it.
    clock.advance(400);
    manager->keyDown('d');
    EXPECT_EQ(trigger->fired, 1);
    manager->keyUp('d');
    manager->keyUp(kControl);

    manager->keyDown(kControl);
    manager->keyDown('k');
    manager->keyUp('k');
    manager->keyUp(kControl);
    // 501 is one past the timeout of 500, so the first step no longer counts. Control and d are
    // then only the second step, and the count stays at 1.
    clock.advance(501);
    manager->work();
    manager->keyDown(kControl);
    manager->keyDown('d');
    EXPECT_EQ(trigger->fired, 1);
}

TEST_F(KeyTriggerManagerTest, HoldingThePreviousStepKeepsTheSequenceAlive)
{
    auto trigger = createObject<TestTrigger>(
        std::initializer_list<std::initializer_list<std::int32_t>>{{kControl}, {kControl, 'd'}}, 500);
    manager->addTrigger(trigger.get());
    manager->keyDown(kControl);
    // Five advances of 400 add up to 2000, four times the timeout. The sequence survives because
    // control, the whole first step, stays held while work runs after each advance.
    for (int n = 0; n < 5; ++n) {
        clock.advance(400);
        manager->work();
    }
    manager->keyDown('d');
    EXPECT_EQ(trigger->fired, 1);
}

TEST_F(KeyTriggerManagerTest, DisabledAndRemovedTriggersDoNotFire)
{
    auto trigger =
        createObject<TestTrigger>(std::initializer_list<std::initializer_list<std::int32_t>>{{'q'}});
    manager->addTrigger(trigger.get());
    // The trigger stays registered here, so the count of 0 comes from isEnabled alone.
    trigger->enabled = false;
    manager->keyDown('q');
    manager->keyUp('q');
    EXPECT_EQ(trigger->fired, 0);
    // Enabled again before the removal, so that only the removal can explain why the last press
    // does not fire.
    trigger->enabled = true;
    manager->removeTrigger(trigger.get());
    manager->removeTrigger(trigger.get()); // not registered: nothing happens
    manager->keyDown('q');
    EXPECT_EQ(trigger->fired, 0);
}

TEST_F(KeyTriggerManagerTest, CallbacksMayRemoveTheirTrigger)
{
    auto trigger =
        createObject<TestTrigger>(std::initializer_list<std::initializer_list<std::int32_t>>{{'q'}});
    manager->addTrigger(trigger.get());
    // The hook runs inside the manager's own keyDown, so the manager's list changes while it is
    // calling out. Capturing by reference keeps the trigger from holding a counted pointer to
    // itself.
    trigger->onFire = [&] { manager->removeTrigger(trigger.get()); };
    manager->keyDown('q');
    manager->keyUp('q');
    manager->keyDown('q');
    EXPECT_EQ(trigger->fired, 1);
}

TEST_F(KeyTriggerManagerTest, ReleaseAllKeysResetsWithoutEvaluating)
{
    auto trigger = createObject<TestTrigger>(
        std::initializer_list<std::initializer_list<std::int32_t>>{{kControl, 's'}});
    manager->addTrigger(trigger.get());
    manager->keyDown(kControl);
    manager->keyDown('s');
    EXPECT_EQ(trigger->fired, 1);
    // Both held keys are forgotten, so the next control and s are fresh presses. Without this call
    // they would count as already held and the count would stay at 1.
    manager->releaseAllKeys();
    EXPECT_EQ(trigger->fired, 1);
    manager->keyDown(kControl);
    manager->keyDown('s');
    EXPECT_EQ(trigger->fired, 2);
}

// The `down` list is the whole keyboard state: a test assigns it, and both key queries search it.
class FakeKeyboard : public CObject, public virtual IKeyboardManager {
public:
    bool isKeyDown(std::int32_t code) override
    {
        return std::find(down.begin(), down.end(), code) != down.end();
    }
    bool isAvailable() override { return true; }
    bool isKeyDownAsync(std::int32_t code) override { return isKeyDown(code); }
    String getKeyName(std::int32_t) override { return String(null); }
    std::int32_t getKeyCode(const String&) override { return 0; }
    std::vector<std::int32_t> down;
};

TEST_F(KeyTriggerManagerTest, LiveKeysAreReadFromTheKeyboard)
{
    auto keyboard = createObject<FakeKeyboard>();
    auto live = createObject<CKeyTriggerManager>(true, keyboard.get(), &testsupport::FakeClock::millis);
    auto trigger = createObject<TestTrigger>(
        std::initializer_list<std::initializer_list<std::int32_t>>{{kControl, 's'}});
    live->addTrigger(trigger.get());
    EXPECT_EQ(live->getInterval(), 50);
    // No keyDown is reported: the manager finds both keys by itself during the next work.
    keyboard->down = {kControl, 's'};
    live->work();
    EXPECT_EQ(trigger->fired, 1);
    EXPECT_EQ(live->getLastWorkTime(), clock.now());
    // The same keys are still down, so a second look at the keyboard is not a second press.
    live->work();
    EXPECT_EQ(trigger->fired, 1);
}

} // namespace
