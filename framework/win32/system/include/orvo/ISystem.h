#pragma once

// The framework's system facade: process facts, the sub-system registry and
// the GUI thread's cooperative machinery (the work step driven by a window
// timer, posted actions, the message loop and idle callbacks).

#include "orvo/CallbackList.h"
#include "orvo/Enumerators.h"
#include "orvo/IURI.h"
#include "orvo/String.h"
#include "orvo/WorkerManager.h"

#include <cstdint>

namespace orvo {

// A job posted to the GUI thread.
class IAction : public virtual IBase {
public:
    virtual void run() = 0;
};

// Byte counts of the machine's memory.
struct MemoryStatus {
    std::uint64_t totalVirtual = 0;
    std::uint64_t availableVirtual = 0;
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
};

// The running system's version (getOSVersion).
struct OSVersion {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    std::uint32_t servicePackMajor = 0;
    std::uint32_t servicePackMinor = 0;
    bool isNT = false;
    // The name users see (getOSName).
    String name;
};

// Called without arguments whenever the GUI thread has become idle.
using IdleCallbackList = TCallbackList<>;

// The worker operations may be called from any thread, as may postAction,
// requestQuit, isQuitRequested, the sub-system operations and the stored
// integer. The loops and pumps belong to the thread that made the facade.
class ISystem : public virtual IWorkerManager {
public:
    virtual std::uint32_t getCurrentProcessId() = 0;
    // The running system's name and release, as users know it.
    virtual String getOSName() = 0;
    virtual OSVersion& getOSVersion(OSVersion& version) = 0;
    virtual MemoryStatus& getMemoryStatus(MemoryStatus& status) = 0;
    virtual std::int32_t getProcessorCount() = 0;
    // The same list on every call; link nodes with pushListNode on the GUI
    // thread.
    virtual IdleCallbackList& getIdleCallbacks() = 0;
    // Opens the file (or address) with the desktop's program for it; the
    // path is handed over as one argument. Failures are not reported.
    virtual void shellOpen(const IURI* uri) = 0;

    // Type names compare without regard to case; several objects may share
    // a type.
    virtual void registerSubSystem(const String& type, IBase* object) = 0;
    // A null type searches every type; true when the object was registered.
    virtual bool unregisterSubSystem(const String& type, IBase* object) = 0;
    // The first object registered under the type; CNoSuchObjectError when none.
    virtual P<IBase> getSubSystem(const String& type) = 0;
    // The first object registered under the type, or null.
    virtual P<IBase> findSubSystem(const String& type) = 0;
    // Every object of the type (a null type: of every type).
    virtual P<IEnum> getSubSystems(const String& type) = 0;

    // The running executable, fixed when the facade is made.
    virtual P<IURI> getProgramURI() = 0;

    // The program that opens the file, or null when the desktop cannot tell.
    virtual P<IURI> getAssociatedProgram(const IURI* uri) = 0;
    // Folders as folder URIs (ending with "/"); null when there is none.
    virtual P<IURI> getApplicationDataFolder() = 0;
    virtual P<IURI> getDesktopFolder() = 0;
    // Throws the system's error when the folder cannot be read.
    virtual P<IURI> getCurrentFolder() = 0;
    // "HOST\user".
    virtual String getUserName() = 0;
    // Kind 0 and 4 documents, 1 music, 2 videos, 3 pictures, 5 autostart,
    // 6 shared pictures, 7 shared videos; the documents folder stands in for
    // a missing one.
    virtual P<IURI> getDocumentsFolder(std::int32_t kind) = 0;
    virtual P<IURI> getWindowsFolder() = 0;
    // The private per-user temp folder.
    virtual P<IURI> getTempFolder() = 0;
    // A new empty file named prefix, eight upper-case hexadecimal digits and
    // suffix; the folder URI must end with "/".
    virtual P<IURI> createTempFile(const String& prefix, const String& suffix) = 0;
    virtual P<IURI> createUniqueFile(const IURI* folder, const String& prefix, const String& suffix) = 0;
    // The same for a new folder; the result is a folder URI.
    virtual P<IURI> createTempFolder(const String& prefix, const String& suffix) = 0;
    virtual P<IURI> createUniqueFolder(const IURI* folder, const String& prefix, const String& suffix) = 0;

    virtual String getLineSeparator() = 0;

    // A file that can be opened; false for folders.
    virtual bool exists(const IURI* uri) = 0;
    virtual bool folderExists(const IURI* uri) = 0;
    // Throws CFileNotFoundError for a missing file.
    virtual std::int64_t getFileSize(const IURI* uri) = 0;
    // With overwrite an existing destination is replaced: for a file in one
    // atomic rename, for a folder only once the source has moved.
    virtual void moveFile(const IURI* source, const IURI* destination, bool overwrite) = 0;
    virtual void moveFolder(const IURI* source, const IURI* destination, bool overwrite) = 0;
    virtual void copyFile(const IURI* source, const IURI* destination, bool overwrite) = 0;
    // The deletes give false when there is nothing to delete (and for URIs
    // that are not local files) and throw CError on other failures.
    virtual bool deleteFilePermanently(const IURI* uri) = 0;
    // To the trash.
    virtual bool deleteFile(const IURI* uri) = 0;
    virtual bool deleteEmptyFolder(const IURI* uri) = 0;
    // Everything below the folder; links are removed, never followed.
    virtual bool deleteFolderTree(const IURI* uri) = 0;
    // To the trash.
    virtual bool deleteFolder(const IURI* uri) = 0;
    // Creates the folder and every missing parent; an existing folder
    // throws only with failIfExists.
    virtual void createFolder(const IURI* uri, bool failIfExists) = 0;

    // Handles messages until the quit flag is set.
    virtual void runMessageLoop() = 0;
    // Waits for one message and handles it.
    virtual void processNextMessage() = 0;
    // Runs the action in the next work step (within one work interval) on the
    // GUI thread, after every action posted before it. Any thread.
    virtual void postAction(IAction* action) = 0;
    // Sets the quit flag and wakes runMessageLoop. Any thread.
    virtual void requestQuit() = 0;
    virtual bool isQuitRequested() = 0;
    virtual void setIntegerValue(std::int32_t value) = 0;
    virtual std::int32_t getIntegerValue() = 0;
    // The paths service's conversions (orvo/Pathes.h); any thread.
    virtual String uriToPath(const IURI* uri, bool otherURIText) = 0;
    virtual P<IURI> pathToURI(const String& path) = 0;
    virtual bool isTouchInputReady() = 0;
};

// The process-wide facade, made on first use on the calling thread, which
// becomes the thread of its work step (the GUI thread).
const P<ISystem>& getSystem();

} // namespace orvo
