/*
 * Drives the application's main loop and holds its shared services: workers, queued actions, idle
 * callbacks, message filters and registered sub systems. Control enters through runMessageLoop,
 * which fetches messages, and through a window timer whose ticks run workStep. A work step calls
 * the workers, drains the message queue, runs the posted actions and, if any message or action was
 * handled, calls the idle callbacks. One lock guards most of the state and is released around
 * workers, messages and actions, so lists may change at those points.
 */
#include "orvo/win32/CSystem.h"

#include "SystemPaths.h"

#include "orvo/Exceptions.h"
#include "orvo/FrameworkClock.h"
#include "orvo/Localize.h"
#include "orvo/MutexFactory.h"
#include "orvo/MutexLock.h"
#include "orvo/TimeManager.h"

#include "winapi/kernel32.h"
#include "winapi/winmm.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace orvo {

P<win32::CWindowTimer> createWindowTimer(winapi::HWND parent)
{
    return createObject<win32::CWindowTimer>(parent, 0);
}

} // namespace orvo

namespace orvo::win32 {

using namespace winapi;

namespace {

// Shared by the whole process and read by whichever thread runs a work step, hence atomic.
std::atomic<CSystem::ToolkitEventPump> toolkitEventPump{nullptr};
// Set while this thread's toolkit pump runs, so that a work step reached
// from inside it does not pump again.
thread_local bool pumpingToolkit = false;

// Releases the lock for a scope and takes it again at its end.
class CUnlockedScope {
public:
    // The calling thread must hold the lock when this is created, and it holds it again afterwards
    // even if the scope is left by an exception.
    explicit CUnlockedScope(IMutex* mutex) : m_mutex(mutex) { m_mutex->unlock(); }
    CUnlockedScope(const CUnlockedScope&) = delete;
    CUnlockedScope& operator=(const CUnlockedScope&) = delete;
    ~CUnlockedScope() { m_mutex->lock(); }

private:
    IMutex* m_mutex;
};

} // namespace

CSystem::ToolkitEventPump CSystem::setToolkitEventPump(ToolkitEventPump pump) noexcept
{
    // Hands back the pump that was installed before, so a caller can restore it later.
    return toolkitEventPump.exchange(pump, std::memory_order_acq_rel);
}

CSystem::CSystem()
    : m_pathes(getPathes()), m_messageWindow(createObject<CMessageWindow>(nullptr)),
      m_subSystems(createPartitionedBucket()), m_lineSeparator("\r\n")
{
    // Keeps Windows from showing its own dialogs for critical errors and missing files; the
    // failing call returns an error instead.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Must exist before the timer starts, because each tick locks it.
    m_lock = createMutex();
    m_workTimer = createWindowTimer(m_messageWindow->getHandle());
    m_workTimer->addListener(this);
    updateWorkTimerInterval();
    m_workTimer->restart();
    std::srand(timeGetTime());
    m_programURI = findProgramURI();
}

P<IURI> CSystem::findProgramURI()
{
    std::u16string buffer(1000, u'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A result equal to the buffer size means the path was cut off, so the size doubles from
        // 1000 to 2000 and the call is repeated. A failure returns 0 and ends the loop with an
        // empty path.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return pathToURI(fromUTF16(buffer));
}

CSystem::~CSystem()
{
    {
        // The workers are told by the base manager's destructor.
        CMutexLock lock(m_lock);
        m_idleCallbacks.clear();
        m_actions.clear();
        m_subSystems->clear(String(null));
    }
    m_workTimer->removeListener(this);
}

void CSystem::updateWorkTimerInterval()
{
    // An interval of 0 selects the default, and other values below 20 are raised to 20: 5 becomes
    // 20, while 250 stays as it is.
    std::int32_t interval = m_innerManager.getInterval();
    if (interval == 0) {
        interval = kWorkIntervalMillis;
    } else if (interval < 20) {
        interval = 20;
    }
    m_workTimer->setInterval(interval);
}

std::int64_t CSystem::getLastWorkTime()
{
    CMutexLock lock(m_lock);
    return m_innerManager.getLastWorkTime();
}

std::int32_t CSystem::getInterval()
{
    CMutexLock lock(m_lock);
    return m_innerManager.getInterval();
}

void CSystem::addManager(IWorkerManager* manager)
{
    CMutexLock lock(m_lock);
    m_innerManager.addManager(manager);
}

bool CSystem::removeManager(IWorkerManager* manager)
{
    CMutexLock lock(m_lock);
    return m_innerManager.removeManager(manager);
}

void CSystem::addWorker(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::addWorker(worker);
}

void CSystem::addOwnedWorker(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::addOwnedWorker(worker);
}

void CSystem::removeWorker(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::removeWorker(worker);
}

void CSystem::workersChanged(IWorker* worker)
{
    CMutexLock lock(m_lock);
    CWorkerManager::workersChanged(worker);
    // A changed worker can change the shortest interval needed, so the timer has to follow.
    updateWorkTimerInterval();
}

void CSystem::work()
{
    workStep(true);
}

void CSystem::onTimer(CWindowTimer*)
{
    workStep(false);
}

// The timer path passes false, so only an explicit work() call runs the toolkit's event pump.
void CSystem::workStep(bool pumpToolkit)
{
    P<CSystem> keep(this);
    CMutexLock lock(m_lock);

    // Workers, the most recently added first, each called without the system
    // lock so that other threads can post while a worker runs. Entries removed
    // during the walk are skipped.
    setLastWorkTime(frameworkNowMillis());
    for (std::int32_t n = getWorkerCount() - 1; n >= 0; --n) {
        // The list may have shrunk while the lock was released. If three of five workers go during
        // the call at index 4, indexes 3 and 2 are passed over and the walk resumes at 1.
        if (n >= getWorkerCount()) {
            continue;
        }
        PFrail<IWorker> worker = getWorker(n);
        if (!worker) {
            continue;
        }
        // Declared after the worker reference, so the lock is taken again before that reference is
        // dropped.
        CUnlockedScope unlocked(m_lock.get());
        worker->work();
    }

    int handled = 0;
    {
        CUnlockedScope unlocked(m_lock.get());
        MSG msg{};
        // With no window given, this fetches messages for all windows of the thread and those
        // posted to the thread itself, until none is left.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            handleMessage(this, msg);
            ++handled;
        }
        ToolkitEventPump pump = toolkitEventPump.load(std::memory_order_acquire);
        if (pumpToolkit && pump && !pumpingToolkit) {
            pumpingToolkit = true;
            // A destructor clears the flag, so an exception from the pump cannot leave it set and
            // block later pumping on this thread.
            struct Reset {
                ~Reset() { pumpingToolkit = false; }
            } reset;
            pump();
        }
    }

    setLastWorkTime(frameworkNowMillis());

    // Actions run in posting order, including those added while the loop runs. Each is taken off
    // the queue before the lock is released, so a nested work step cannot run it a second time.
    while (!m_actions.empty()) {
        P<IAction> action = std::move(m_actions.front());
        m_actions.pop_front();
        ++handled;
        CUnlockedScope unlocked(m_lock.get());
        action->run();
    }

    if (handled > 0) {
        callIdleCallbacks();
    }
}

void CSystem::callIdleCallbacks()
{
    m_idleCallbacks.callAll();
}

void CSystem::handleMessage(CSystem* system, MSG& message)
{
    // A quit message sets the flag and then continues through normal dispatch. Without a system
    // argument the global one is asked to quit.
    if (message.message == WM_QUIT) {
        if (system) {
            system->requestQuit();
        } else {
            getSystem()->requestQuit();
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (system) {
        // Filters see the message after its window has handled it, so their result cannot prevent
        // the dispatch.
        system->dispatchToMessageFilters(&message);
    }
}

bool CSystem::processPendingMessage()
{
    // The lock stays held during dispatch, and a WM_QUIT leads to requestQuit, which locks again.
    // The mutex must therefore allow repeated locking by one thread.
    CMutexLock lock(m_lock);
    return dispatchPendingMessage(this);
}

bool CSystem::dispatchPendingMessage(CSystem* system)
{
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    handleMessage(system, msg);
    return true;
}

void CSystem::runMessageLoopOnce(CSystem* system)
{
    MSG msg{};
    BOOL result = GetMessageW(&msg, nullptr, 0, 0);
    // -1 (an error) is ignored; 0 is WM_QUIT, which handleMessage turns into
    // a quit request.
    if (result != -1) {
        handleMessage(system, msg);
    }
}

bool CSystem::dispatchToMessageFilters(MSG* message)
{
    // Asks the handler added last first and stops at the first one that returns true. The index is
    // checked again because a handler may remove others.
    for (std::int32_t n = m_messageHandlers.getCount() - 1; n >= 0; --n) {
        if (n >= m_messageHandlers.getCount()) {
            continue;
        }
        PFrail<IWin32SystemMessageHandler> handler = m_messageHandlers.get(n);
        if (handler && handler->handleSystemMessage(message)) {
            return true;
        }
    }
    return false;
}

void CSystem::addMessageHandler(IWin32SystemMessageHandler* handler)
{
    m_messageHandlers.addWeak(handler);
}

bool CSystem::removeMessageHandler(IWin32SystemMessageHandler* handler)
{
    return m_messageHandlers.removeListener(handler);
}

std::uint32_t CSystem::getCurrentProcessId()
{
    return GetCurrentProcessId();
}

MemoryStatus& CSystem::getMemoryStatus(MemoryStatus& status)
{
    // The extended record: the 32-bit one saturates at 4 GiB.
    MEMORYSTATUSEX memory{};
    // GlobalMemoryStatusEx fails unless the size is filled in first.
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory)) {
        status.totalVirtual = memory.ullTotalVirtual;
        status.availableVirtual = memory.ullAvailVirtual;
        status.totalPhysical = memory.ullTotalPhys;
        status.availablePhysical = memory.ullAvailPhys;
    } else {
        status = MemoryStatus{};
    }
    return status;
}

std::int32_t CSystem::getProcessorCount()
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<std::int32_t>(info.dwNumberOfProcessors);
}

IdleCallbackList& CSystem::getIdleCallbacks()
{
    return m_idleCallbacks;
}

void CSystem::registerSubSystem(const String& type, IBase* object)
{
    CMutexLock lock(m_lock);
    m_subSystems->add(type, object);
}

bool CSystem::unregisterSubSystem(const String& type, IBase* object)
{
    CMutexLock lock(m_lock);
    return m_subSystems->remove(type, object);
}

P<IBase> CSystem::findSubSystem(const String& type)
{
    CMutexLock lock(m_lock);
    P<IEnum> objects = m_subSystems->getEnum(type);
    // An unknown type gives null here, while getSubSystem turns that into an exception. With
    // several objects of one type, the first in the enumeration is returned.
    if (!objects->hasNext()) {
        return nullptr;
    }
    return objects->nextMutable();
}

P<IBase> CSystem::getSubSystem(const String& type)
{
    P<IBase> object = findSubSystem(type);
    if (!object) {
        String text =
            localizeText("orvo.win32.CSystem.NoSuchSubSystem", "No sub system of type %TYPE% was found.");
        throw CNoSuchObjectError(text.replace(String("%TYPE%"), type));
    }
    return object;
}

P<IEnum> CSystem::getSubSystems(const String& type)
{
    CMutexLock lock(m_lock);
    return m_subSystems->getEnum(type);
}

P<IURI> CSystem::getProgramURI()
{
    return m_programURI;
}

String CSystem::getLineSeparator()
{
    return m_lineSeparator;
}

void CSystem::runMessageLoop()
{
    CMutexLock lock(m_lock);
    while (!m_quitRequested) {
        // The lock is needed only to read the quit flag; holding it while waiting for a message
        // would block every other thread.
        CUnlockedScope unlocked(m_lock.get());
        if (!m_idleCallbacks.isEmpty()) {
            // Idle callbacks run only once the queue is empty, and just before the blocking wait.
            // As long as messages are pending, each round handles one and starts over.
            if (!dispatchPendingMessage(this)) {
                {
                    CMutexLock idleLock(m_lock);
                    callIdleCallbacks();
                }
                runMessageLoopOnce(this);
            }
        } else {
            runMessageLoopOnce(this);
        }
    }
}

void CSystem::processNextMessage()
{
    CMutexLock lock(m_lock);
    runMessageLoopOnce(this);
}

void CSystem::postAction(IAction* action)
{
    CMutexLock lock(m_lock);
    // Only queues the action, without waking the message loop; it runs in the next work step.
    m_actions.emplace_back(action);
}

void CSystem::requestQuit()
{
    CMutexLock lock(m_lock);
    m_quitRequested = true;
    // The loop may be blocked in GetMessageW, and this message makes it return and look at the
    // flag.
    m_messageWindow->postMessage(kWakeUpMessage, 0, 0);
}

bool CSystem::isQuitRequested()
{
    CMutexLock lock(m_lock);
    return m_quitRequested;
}

void CSystem::setIntegerValue(std::int32_t value)
{
    CMutexLock lock(m_lock);
    m_integerValue = value;
}

std::int32_t CSystem::getIntegerValue()
{
    CMutexLock lock(m_lock);
    return m_integerValue;
}

String CSystem::uriToPath(const IURI* uri, bool otherURIText)
{
    return m_pathes->uriToPath(uri, otherURIText);
}

P<IURI> CSystem::pathToURI(const String& path)
{
    return m_pathes->pathToURI(path);
}

bool CSystem::isTouchInputReady()
{
    int digitizer = GetSystemMetrics(SM_DIGITIZER);
    // Bit 0x80 is required together with at least one of 0x40 and 0x01: 0xC0 and 0x81 give true,
    // 0x80 alone and 0x41 give false.
    return (digitizer & 0x80) != 0 && (digitizer & (0x40 | 0x01)) != 0;
}

} // namespace orvo::win32
