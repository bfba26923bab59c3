#pragma once

// Keyboard shortcuts that may take several steps: a sequence of key
// combinations, each entered within a time-out after the previous one. The
// manager watches held keys (fed by a window, or read live from the
// keyboard) and fires triggers whose whole sequence was entered.

#include "orvo/CallbackList.h"
#include "orvo/KeyboardManager.h"
#include "orvo/Mutex.h"
#include "orvo/WorkerManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvo {

class IKeyTrigger;

// Callbacks get the trigger that fired.
using KeyTriggerCallbackList = TCallbackList<IKeyTrigger*>;

// Keys that must be down together.
class IKeyCombination : public virtual IBase {
public:
    virtual std::int32_t getKeyCount() = 0;
    virtual std::int32_t getKey(std::int32_t index) = 0;
};

class IKeyTrigger : public virtual IBase {
public:
    virtual bool isEnabled() = 0;
    virtual std::int32_t getStepCount() = 0;
    virtual P<IKeyCombination> getStep(std::int32_t index) = 0;
    // Milliseconds allowed between two steps.
    virtual std::int64_t getTimeout() = 0;
    virtual KeyTriggerCallbackList& getCallbacks() = 0;
};

// Every operation takes the manager's (recursive) lock; callbacks run after
// it is released, so they may add or remove triggers.
class CKeyTriggerManager : public CObject, public virtual IWorker {
public:
    // Framework milliseconds (since 1900-01-01 UTC).
    using Clock = std::int64_t (*)();

    // Live-key mode tests combinations against the keyboard manager (null:
    // the toolkit's) instead of the keys fed by keyDown and keyUp. A null
    // clock reads the time manager.
    explicit CKeyTriggerManager(bool liveKeys, IKeyboardManager* keyboard = nullptr, Clock clock = nullptr);
    ~CKeyTriggerManager() override;

    void addTrigger(IKeyTrigger* trigger);
    // Nothing happens for a trigger that is not registered.
    void removeTrigger(IKeyTrigger* trigger);
    void keyDown(std::int32_t code);
    void keyUp(std::int32_t code);
    // Forgets the held keys and sets every trigger back; no evaluation.
    void releaseAllKeys();

    // IWorker: evaluates the triggers every 50 ms (time-outs, live keys).
    void work() override;
    std::int64_t getLastWorkTime() override;
    std::int32_t getInterval() override { return 50; }
    void addManager(IWorkerManager*) override {}
    bool removeManager(IWorkerManager*) override { return false; }

private:
    struct TriggerData {
        P<IKeyTrigger> trigger;
        std::int32_t step = 0;
        bool fired = false;
        std::int64_t time = 0;
    };

    std::int64_t now() const;
    bool isSatisfied(IKeyCombination* combination);
    // Under the lock; returns the triggers to fire in firing order.
    std::vector<P<IKeyTrigger>> evaluateLocked();
    void evaluate();

    std::vector<std::unique_ptr<TriggerData>> m_triggers;
    P<IMutex> m_lock;
    Clock m_clock;
    std::int64_t m_lastWorkTime = 0;
    bool m_liveKeys;
    P<IKeyboardManager> m_keyboard;
    std::vector<std::int32_t> m_heldKeys;
};

} // namespace orvo
