/*
 * Turns key presses and releases into callbacks for registered triggers, each of which is a series
 * of key combinations to be met one after another. Key events and the periodic work call all lead
 * to evaluateLocked, which moves every enabled trigger forward under the lock and returns those
 * that completed. The caller then runs their callbacks with the lock released. Progress lives in
 * one TriggerData per registration: the step reached, the time of the last progress, and a flag
 * that stops a held combination from firing again.
 */
#include "orvo/KeyTriggerManager.h"

#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"
#include "orvo/TimeManager.h"

#include <algorithm>

namespace orvo {

CKeyTriggerManager::CKeyTriggerManager(bool liveKeys, IKeyboardManager* keyboard, Clock clock)
    : m_lock(createMutex()), m_clock(clock), m_liveKeys(liveKeys), m_keyboard(keyboard)
{
    m_lastWorkTime = now();
}

CKeyTriggerManager::~CKeyTriggerManager()
{
    while (!m_triggers.empty()) {
        m_triggers.pop_back();
    }
}

std::int64_t CKeyTriggerManager::now() const
{
    return m_clock ? m_clock() : getTimeManager()->nowMillis();
}

void CKeyTriggerManager::addTrigger(IKeyTrigger* trigger)
{
    CMutexLock lock(m_lock);
    auto data = std::make_unique<TriggerData>();
    data->trigger = trigger;
    data->time = now();
    m_triggers.push_back(std::move(data));
}

void CKeyTriggerManager::removeTrigger(IKeyTrigger* trigger)
{
    // Declared before the lock, so it is destroyed after the lock is released and the entry's
    // cleanup runs outside it.
    std::unique_ptr<TriggerData> removed;
    CMutexLock lock(m_lock);
    // Searches from the newest entry and stops at the first match, so a trigger added twice stays
    // registered once.
    for (auto entry = m_triggers.rbegin(); entry != m_triggers.rend(); ++entry) {
        if ((*entry)->trigger.get() == trigger) {
            removed = std::move(*entry);
            // A reverse iterator's base() points one element past it, hence the step forward: for
            // the last entry this gives end() - 1. The slot was emptied by the move, so it must go
            // before the lock is released.
            m_triggers.erase(std::next(entry).base());
            return;
        }
    }
}

void CKeyTriggerManager::keyDown(std::int32_t code)
{
    std::vector<P<IKeyTrigger>> fired;
    {
        CMutexLock lock(m_lock);
        // A repeated press without a release between is dropped here and does not even cause an
        // evaluation.
        if (std::find(m_heldKeys.begin(), m_heldKeys.end(), code) != m_heldKeys.end()) {
            return;
        }
        m_heldKeys.push_back(code);
        fired = evaluateLocked();
    }
    // The trigger registered last is called first. Working on the local list lets a callback add
    // or remove triggers without disturbing the walk.
    for (auto trigger = fired.rbegin(); trigger != fired.rend(); ++trigger) {
        (*trigger)->getCallbacks().callAll(trigger->get());
    }
}

void CKeyTriggerManager::keyUp(std::int32_t code)
{
    std::vector<P<IKeyTrigger>> fired;
    {
        CMutexLock lock(m_lock);
        auto held = std::find(m_heldKeys.begin(), m_heldKeys.end(), code);
        if (held != m_heldKeys.end()) {
            m_heldKeys.erase(held);
        }
        // Evaluation is needed on release too, because seeing the first step unsatisfied is what
        // clears the fired flag.
        fired = evaluateLocked();
    }
    for (auto trigger = fired.rbegin(); trigger != fired.rend(); ++trigger) {
        (*trigger)->getCallbacks().callAll(trigger->get());
    }
}

void CKeyTriggerManager::releaseAllKeys()
{
    CMutexLock lock(m_lock);
    m_heldKeys.clear();
    // Progress is wiped along with the keys, without evaluating, so no callback runs from here.
    for (auto& entry : m_triggers) {
        entry->step = 0;
        entry->fired = false;
    }
}

void CKeyTriggerManager::work()
{
    evaluate();
    CMutexLock lock(m_lock);
    m_lastWorkTime = now();
}

std::int64_t CKeyTriggerManager::getLastWorkTime()
{
    CMutexLock lock(m_lock);
    return m_lastWorkTime;
}

void CKeyTriggerManager::evaluate()
{
    std::vector<P<IKeyTrigger>> fired;
    {
        CMutexLock lock(m_lock);
        fired = evaluateLocked();
    }
    for (auto trigger = fired.rbegin(); trigger != fired.rend(); ++trigger) {
        (*trigger)->getCallbacks().callAll(trigger->get());
    }
}

bool CKeyTriggerManager::isSatisfied(IKeyCombination* combination)
{
    if (!combination) {
        return true;
    }
    std::int32_t count = combination->getKeyCount();
    // The keyboard manager is fetched on first use when live key state is wanted and none was
    // passed in.
    if (m_liveKeys && !m_keyboard) {
        m_keyboard = gui::win32::getKeyboardManager();
    }
    for (std::int32_t n = 0; n < count; ++n) {
        std::int32_t key = combination->getKey(n);
        bool down = m_liveKeys ? m_keyboard->isKeyDown(key)
                               : std::find(m_heldKeys.begin(), m_heldKeys.end(), key) != m_heldKeys.end();
        if (!down) {
            return false;
        }
    }
    return true;
}

std::vector<P<IKeyTrigger>> CKeyTriggerManager::evaluateLocked()
{
    std::vector<P<IKeyTrigger>> fire;
    std::int64_t time = now();

    for (auto& entry : m_triggers) {
        if (!entry->trigger->isEnabled()) {
            // Clearing the flag as well means that a trigger enabled again while its keys are
            // still down can fire at once.
            entry->fired = false;
            entry->step = 0;
        } else if (time - entry->time > entry->trigger->getTimeout()) {
            // Only the progress expires. The fired flag stays, so holding the keys past the
            // timeout does not fire the trigger again.
            entry->step = 0;
        }
    }

    std::size_t count = m_triggers.size();
    // Bounded by both the count at the start and the current size: entries appended during the
    // walk wait for the next evaluation.
    for (std::size_t n = 0; n < count && n < m_triggers.size(); ++n) {
        TriggerData& entry = *m_triggers[n];
        IKeyTrigger* trigger = entry.trigger.get();
        if (!trigger->isEnabled()) {
            continue;
        }
        std::int32_t steps = trigger->getStepCount();
        if (steps < 1) {
            continue;
        }
        // A satisfied step that also satisfies the next one advances again.
        while (true) {
            if (entry.step > steps) {
                entry.step = 0;
            }
            bool satisfied = isSatisfied(trigger->getStep(entry.step).get());
            // With one step, pressing its key raises step from 0 to 1, which equals the step
            // count, so the trigger is collected and reset. While the key stays down, the flag
            // blocks this branch; after a release, the branch for step 0 below clears it.
            if (satisfied && !entry.fired) {
                entry.step += 1;
                entry.time = time;
                if (entry.step == steps) {
                    fire.push_back(entry.trigger);
                    entry.step = 0;
                    entry.fired = true;
                    break;
                }
                continue;
            }
            if (!satisfied && entry.step == 0) {
                entry.fired = false;
            } else if (!satisfied && isSatisfied(trigger->getStep(entry.step - 1).get())) {
                // Holding the previous combination keeps refreshing the time, so the timeout
                // effectively runs from its release. The step is above 0 here, which keeps step -
                // 1 a valid index.
                entry.time = time;
            }
            break;
        }
    }
    return fire;
}

} // namespace orvo
