#pragma once

// The Windows system facade. Its work step runs every 100 ms from a window
// timer on the thread that made it: workers, pending window messages, posted
// actions in posting order, then the idle callbacks.

#include "orvo/ISystem.h"
#include "orvo/Mutex.h"
#include "orvo/PartitionedBucket.h"
#include "orvo/Pathes.h"
#include "orvo/Random.h"
#include "orvo/win32/CMessageWindow.h"
#include "orvo/win32/CWindowTimer.h"

#include "winapi/kernel32.h"
#include "winapi/shell32.h"
#include "winapi/user32.h"

#include <atomic>

#include <deque>

namespace orvo::win32 {

// A filter that sees every message the facade's pumps dispatch; true ends
// the walk.
class IWin32SystemMessageHandler : public virtual IBase {
public:
    virtual bool handleSystemMessage(winapi::MSG* message) = 0;
};

// The Windows-only operations of the facade (shell item lists, module
// versions, version tests) join this interface.
class IWin32System : public virtual ISystem {
public:
    // (major << 16) | minor of the module's DllGetVersion; 0 when the module
    // or the function is missing.
    virtual std::uint32_t getDllVersion(const String& name) = 0;
    // Cached; a module without a version counts as 4.0.
    virtual std::uint32_t getShell32Version() = 0;
    virtual std::uint32_t getShlwapiVersion() = 0;
    virtual std::uint32_t getComctl32Version() = 0;
    virtual bool isShell32VersionAtLeast(std::uint32_t major, std::uint32_t minor) = 0;
    virtual bool isShlwapiVersionAtLeast(std::uint32_t major, std::uint32_t minor) = 0;
    virtual bool isComctl32VersionAtLeast(std::uint32_t major, std::uint32_t minor) = 0;

    // Item ID lists. Lists returned are the caller's, to free with
    // freeShellMemory; null pointers stand for failures.
    // The list without its last item; *lastItem (when given) gets that item.
    virtual winapi::LPITEMIDLIST splitItemIdList(winapi::LPCITEMIDLIST list,
                                                 winapi::LPITEMIDLIST* lastItem) = 0;
    virtual void* bindToParentFolder(winapi::LPCITEMIDLIST list, winapi::REFIID iid,
                                     winapi::LPITEMIDLIST* lastItem) = 0;
    virtual void* bindToFolder(winapi::LPCITEMIDLIST list, winapi::REFIID iid) = 0;
    virtual void* getUIObjectOf(winapi::LPCITEMIDLIST list, winapi::REFIID iid, winapi::HWND owner) = 0;
    virtual winapi::LPITEMIDLIST resolveShellLink(winapi::LPCITEMIDLIST list, bool copyWhenNoLink) = 0;
    virtual winapi::IShellFolder* getShellDesktopFolder() = 0;
    // The item's path (folders with a trailing separator), or the null String.
    virtual String getPathFromItemIdList(winapi::LPCITEMIDLIST list, bool resolveLinks) = 0;
    virtual P<IURI> getURIFromItemIdList(winapi::LPCITEMIDLIST list, bool resolveLinks) = 0;
    virtual winapi::LPITEMIDLIST copyItemIdList(winapi::LPCITEMIDLIST list) = 0;
    virtual void freeShellMemory(void* pointer) = 0;
    virtual void* allocShellMemory(std::uint32_t bytes) = 0;

    virtual bool isWindowsNT() = 0;
    virtual bool isWindows98OrLater() = 0;
    virtual bool isWindowsMeOrLater() = 0;
    virtual bool isWindows2000OrLater() = 0;
    virtual bool isWindowsXPOrLater() = 0;
    virtual bool isWindowsVistaOrLater() = 0;
    virtual bool isWindows7OrLater() = 0;
    // The folder URI of a CSIDL folder, or null.
    virtual P<IURI> getSpecialFolderURI(std::int32_t csidl) = 0;
};

class CSystem : public CWorkerManager,
                public virtual IWin32System,
                public virtual CWindowTimer::ITimerListener {
public:
    // Posted to the facade's window to wake a waiting message loop.
    static constexpr winapi::UINT kWakeUpMessage = winapi::WM_USER + 333;
    // The work timer's period.
    static constexpr std::int32_t kWorkIntervalMillis = 100;

    // Lets the toolkit process its pending events; installed by the GUI glue.
    using ToolkitEventPump = void (*)();
    // Returns the pump installed before; null removes it. Any thread.
    static ToolkitEventPump setToolkitEventPump(ToolkitEventPump pump) noexcept;

    // Makes the windows on the calling thread, which must pump them.
    CSystem();
    ~CSystem() override;

    // IWorker: the work step when called directly. The step also lets the
    // toolkit process its pending events (not while it is already doing so
    // further up this thread's stack), so that long work on the GUI thread
    // that calls it keeps the windows alive. Exceptions of workers and
    // actions leave the step; what is left waits for the next one.
    void work() override;
    std::int64_t getLastWorkTime() override;
    std::int32_t getInterval() override;
    void addManager(IWorkerManager* manager) override;
    bool removeManager(IWorkerManager* manager) override;

    // IWorkerManager, each under the system lock.
    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void workersChanged(IWorker* worker) override;

    // ISystem
    std::uint32_t getCurrentProcessId() override;
    MemoryStatus& getMemoryStatus(MemoryStatus& status) override;
    std::int32_t getProcessorCount() override;
    IdleCallbackList& getIdleCallbacks() override;
    void registerSubSystem(const String& type, IBase* object) override;
    bool unregisterSubSystem(const String& type, IBase* object) override;
    P<IBase> getSubSystem(const String& type) override;
    P<IBase> findSubSystem(const String& type) override;
    P<IEnum> getSubSystems(const String& type) override;
    P<IURI> getProgramURI() override;
    String getLineSeparator() override;
    void runMessageLoop() override;
    void processNextMessage() override;
    void postAction(IAction* action) override;
    void requestQuit() override;
    bool isQuitRequested() override;
    void setIntegerValue(std::int32_t value) override;
    std::int32_t getIntegerValue() override;
    String uriToPath(const IURI* uri, bool otherURIText) override;
    P<IURI> pathToURI(const String& path) override;
    bool isTouchInputReady() override;

    // Shell, versions and special folders.
    String getOSName() override;
    OSVersion& getOSVersion(OSVersion& version) override;
    void shellOpen(const IURI* uri) override;
    P<IURI> getAssociatedProgram(const IURI* uri) override;
    P<IURI> getApplicationDataFolder() override;
    P<IURI> getDesktopFolder() override;
    P<IURI> getCurrentFolder() override;
    String getUserName() override;
    P<IURI> getDocumentsFolder(std::int32_t kind) override;
    P<IURI> getWindowsFolder() override;
    std::uint32_t getDllVersion(const String& name) override;
    std::uint32_t getShell32Version() override;
    std::uint32_t getShlwapiVersion() override;
    std::uint32_t getComctl32Version() override;
    bool isShell32VersionAtLeast(std::uint32_t major, std::uint32_t minor) override;
    bool isShlwapiVersionAtLeast(std::uint32_t major, std::uint32_t minor) override;
    bool isComctl32VersionAtLeast(std::uint32_t major, std::uint32_t minor) override;
    winapi::LPITEMIDLIST splitItemIdList(winapi::LPCITEMIDLIST list, winapi::LPITEMIDLIST* lastItem) override;
    void* bindToParentFolder(winapi::LPCITEMIDLIST list, winapi::REFIID iid,
                             winapi::LPITEMIDLIST* lastItem) override;
    void* bindToFolder(winapi::LPCITEMIDLIST list, winapi::REFIID iid) override;
    void* getUIObjectOf(winapi::LPCITEMIDLIST list, winapi::REFIID iid, winapi::HWND owner) override;
    winapi::LPITEMIDLIST resolveShellLink(winapi::LPCITEMIDLIST list, bool copyWhenNoLink) override;
    winapi::IShellFolder* getShellDesktopFolder() override;
    String getPathFromItemIdList(winapi::LPCITEMIDLIST list, bool resolveLinks) override;
    P<IURI> getURIFromItemIdList(winapi::LPCITEMIDLIST list, bool resolveLinks) override;
    winapi::LPITEMIDLIST copyItemIdList(winapi::LPCITEMIDLIST list) override;
    void freeShellMemory(void* pointer) override;
    void* allocShellMemory(std::uint32_t bytes) override;
    bool isWindowsNT() override;
    bool isWindows98OrLater() override;
    bool isWindowsMeOrLater() override;
    bool isWindows2000OrLater() override;
    bool isWindowsXPOrLater() override;
    bool isWindowsVistaOrLater() override;
    bool isWindows7OrLater() override;
    P<IURI> getSpecialFolderURI(std::int32_t csidl) override;
    // The value as a String read with a read-only registry store; the
    // default when it is missing or cannot be read.
    String readRegistryString(winapi::HKEY root, const String& keyPath, const String& valueName,
                              const String& defaultValue);
    // Null on this platform: there are no drive letters.
    P<IURI> getFirstFixedDriveURI();

    // Files and folders.
    P<IURI> getTempFolder() override;
    P<IURI> createTempFile(const String& prefix, const String& suffix) override;
    P<IURI> createUniqueFile(const IURI* folder, const String& prefix, const String& suffix) override;
    P<IURI> createTempFolder(const String& prefix, const String& suffix) override;
    P<IURI> createUniqueFolder(const IURI* folder, const String& prefix, const String& suffix) override;
    bool exists(const IURI* uri) override;
    bool folderExists(const IURI* uri) override;
    std::int64_t getFileSize(const IURI* uri) override;
    void moveFile(const IURI* source, const IURI* destination, bool overwrite) override;
    void moveFolder(const IURI* source, const IURI* destination, bool overwrite) override;
    void copyFile(const IURI* source, const IURI* destination, bool overwrite) override;
    bool deleteFilePermanently(const IURI* uri) override;
    bool deleteFile(const IURI* uri) override;
    bool deleteEmptyFolder(const IURI* uri) override;
    bool deleteFolderTree(const IURI* uri) override;
    bool deleteFolder(const IURI* uri) override;
    void createFolder(const IURI* uri, bool failIfExists) override;
    // Deletes a file (or link), read-only or not; false when it is missing.
    bool deleteFileByPath(const String& path);
    // Deletes an empty folder; false when it is missing.
    bool deleteFolderByPath(const String& path);
    // Deletes the folder with everything in it, never following a link;
    // false when it is missing.
    bool deleteFolderTreeByPath(const String& folderPath);
    // Moves the file or folder to the trash; 0 or the shell's error.
    std::int32_t shellFileOperation(const IURI* uri);
    // The process's generator of unique names, made on first use.
    static P<CMersenneTwisterRandomNumberGenerator> getUniqueNameRandom();

    // The work timer's expiry: the work step, without the toolkit pump (the
    // timer is being dispatched by a loop already).
    void onTimer(CWindowTimer* timer) override;

    // Handles one pending message, if any; true when there was one.
    bool processPendingMessage();
    // One PeekMessageW (PM_REMOVE): WM_QUIT requests quit; the message is
    // translated, dispatched and offered to the facade's handlers when given.
    static bool dispatchPendingMessage(CSystem* system);
    // One GetMessageW; handled as above unless it failed; WM_QUIT requests quit.
    static void runMessageLoopOnce(CSystem* system);
    // The handlers from the last added to the first; true when one took it.
    virtual bool dispatchToMessageFilters(winapi::MSG* message);

    void addMessageHandler(IWin32SystemMessageHandler* handler);
    bool removeMessageHandler(IWin32SystemMessageHandler* handler);

    CMessageWindow* getMessageWindow() const noexcept { return m_messageWindow.get(); }
    CWindowTimer* getWorkTimer() const noexcept { return m_workTimer.get(); }

private:
    // Translates, dispatches and offers one retrieved message to the handlers.
    static void handleMessage(CSystem* system, winapi::MSG& message);
    void workStep(bool pumpToolkit);
    // The work timer's interval from the inner manager's: 0 gives 100 ms,
    // below 20 gives 20 ms.
    void updateWorkTimerInterval();
    void callIdleCallbacks();
    // GetUserNameExW, or null when the system has none.
    static winapi::FARPROC findGetUserNameEx();
    // The executable's path (GetModuleFileNameW, the buffer doubling from
    // 1000 characters until the name fits) as a URI.
    P<IURI> findProgramURI();

    // Declared first: released after everything that may still name files.
    P<IPathes> m_pathes;
    CWorkerManager m_innerManager;
    TFrailArray<IWin32SystemMessageHandler> m_messageHandlers;
    P<CMessageWindow> m_messageWindow;
    P<CWindowTimer> m_workTimer;
    P<IMutex> m_lock;
    P<IPartitionedBucket> m_subSystems;
    bool m_quitRequested = false;
    std::int32_t m_integerValue = 0;
    std::deque<P<IAction>> m_actions;
    String m_lineSeparator;
    P<IURI> m_programURI;
    IdleCallbackList m_idleCallbacks;
    winapi::FARPROC m_getUserNameEx = findGetUserNameEx();
    // shell32, shlwapi and comctl32; -1 until asked.
    std::atomic<std::int32_t> m_dllVersions[3] = {-1, -1, -1};
};

} // namespace orvo::win32

namespace orvo {

// A stopped window timer with the parent and interval 0.
P<win32::CWindowTimer> createWindowTimer(winapi::HWND parent);

} // namespace orvo
