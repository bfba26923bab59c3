#pragma once

// Starts the slave encoding program for one out-of-process graph builder and
// owns the pipe to it. Only the child it started may connect, every wait for
// the slave is bounded, and a failed exchange ends the slave and reports its
// crash log. At destruction the slave is given a moment to leave, then ended;
// its log file goes unless it holds a crash report.

#include "wem/slv/Packets.h"

#include "orvo/IPipeServer.h"
#include "orvo/IURI.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vantel::juxstatus {
class IRGBImage;
class IYUV420Image;
} // namespace vantel::juxstatus

namespace wem::slv {

// A picture in its stream form from the slave, refused (CSlvError) with a
// negative size, no columns but rows, or above kMaxPictureBytes, before
// anything is allocated.
orvo::P<vantel::juxstatus::IRGBImage> readRGBImageFrom(orvo::IInStream* input);
orvo::P<vantel::juxstatus::IYUV420Image> readYUV420ImageFrom(orvo::IInStream* input);

class CProcessManager : public orvo::CObject, public virtual orvo::IPipeServer::IPipeCreatedListener {
public:
    // Default bounds in milliseconds.
    static constexpr std::int32_t kConnectTimeout = 30000;
    static constexpr std::int32_t kAnswerTimeout = 30000;
    static constexpr std::int32_t kRunTimeout = 60000;
    static constexpr std::int32_t kExitWait = 2000;

    // Creates the empty log file in the temporary folder; starts nothing.
    explicit CProcessManager(const orvo::IURI* slaveProgram);
    ~CProcessManager() override;
    CProcessManager(const CProcessManager&) = delete;
    CProcessManager& operator=(const CProcessManager&) = delete;

    // Creates the pipe, starts the slave and waits for its connection.
    void start();
    // "wem_slv-%08x-%08x-%08x": process id, calling thread id, this manager.
    orvo::String makePipeName() const;
    bool onPipeCreated() override;
    std::int32_t getClientProcessId() override;
    bool isSlaveRunning();

    void sendPacket(const IDataPacket* packet);
    // Waits at most the answer bound for the packet.
    orvo::P<IDataPacket> receivePacket();
    // Waits at most `timeoutMilliseconds` for the packet to begin.
    orvo::P<IDataPacket> receivePacket(std::int32_t timeoutMilliseconds);
    // Sends and expects a "CAckPacket".
    void sendPacketBlocking(const IDataPacket* packet);
    void lock() { m_requestLock.lock(); }
    void unlock() { m_requestLock.unlock(); }
    // A picture in its stream form, at most kMaxPictureBytes.
    orvo::P<vantel::juxstatus::IYUV420Image> readYUV420Image();
    orvo::P<vantel::juxstatus::IRGBImage> readRGBImage();

    // Bounds in milliseconds, set before start.
    void setConnectTimeout(std::int32_t milliseconds) { m_connectTimeout = milliseconds; }
    void setAnswerTimeout(std::int32_t milliseconds) { m_answerTimeout = milliseconds; }
    void setRunTimeout(std::int32_t milliseconds) { m_runTimeout = milliseconds; }
    std::int32_t getRunTimeout() const { return m_runTimeout; }

    const orvo::P<orvo::IURI>& getLogFileUri() const { return m_logFile; }
    // 0 before the slave was started.
    std::uint32_t getSlaveProcessId() const { return m_slavePid; }

private:
    // Starts the program; true, or CSlvError.
    bool startSlave();
    // Runs `step` with the watchdog armed; a failure becomes the crash report.
    template <class Step> auto guarded(std::int32_t timeoutMilliseconds, Step&& step);
    [[noreturn]] void handleFailure(const orvo::CException& failure);
    // The log text when there is a log; false when the file is missing.
    bool readLog(std::string& text);
    void endSlave(std::int32_t waitMilliseconds);
    void arm(std::int32_t milliseconds);
    void disarm();
    void watch();

    orvo::P<orvo::IURI> m_slaveProgram;
    orvo::P<orvo::IURI> m_logFile;
    orvo::P<orvo::IPipeServer> m_server;
    orvo::P<orvo::IPipeClient> m_client;
    std::recursive_mutex m_requestLock;

    void* m_process = nullptr; // the slave's process handle
    std::uint32_t m_slavePid = 0;
    std::int32_t m_connectTimeout = kConnectTimeout;
    std::int32_t m_answerTimeout = kAnswerTimeout;
    std::int32_t m_runTimeout = kRunTimeout;

    // The watchdog ends the slave when an armed deadline passes.
    std::thread m_watchdog;
    std::mutex m_watchMutex;
    std::condition_variable m_watchChanged;
    bool m_armed = false;
    bool m_stopWatching = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_watchdogFired{false};
};

} // namespace wem::slv
