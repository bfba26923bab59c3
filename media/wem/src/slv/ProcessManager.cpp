/*
 * Runs a helper process and trades packets and pictures with it over a named pipe, as the pipe's
 * server. start opens the pipe, has the process launched while it waits for the client, then
 * begins the watchdog thread. Each exchange goes through guarded, which sets a deadline; when that
 * passes, the watchdog terminates the process so that the blocked call can fail. A pipe failure
 * leads to handleFailure, which ends the process, drops the connection and turns the log file into
 * the exception's text. Deadline, armed flag and stop flag are shared by the two threads under
 * m_watchMutex.
 */
#include "wem/slv/ProcessManager.h"

#include "Text.h"

#include "vantel/juxstatus/StatusImages.h"

#include "orvo/IPipeManager.h"
#include "orvo/ISystem.h"
#include "orvo/Streams.h"
#include "posix/Retry.h"
#include "winapi/kernel32.h"
#include "winapi/shell32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace wem::slv {

namespace {

// The largest crash report read back.
constexpr std::int64_t kMaxLogBytes = 1 << 20;

orvo::String fromUtf8(const std::string& text)
{
    return orvo::String::fromUTF8AsUTF16(text.data(), int(text.size()));
}

std::u16string utf16(const orvo::String& text)
{
    orvo::String converted = text.toUTF16();
    if (converted->isNull()) {
        return {};
    }
    return std::u16string(static_cast<const char16_t*>(converted->getData()));
}

// The width is fixed at eight digits, so 0x1a2b gives 00001a2b; isPipeName on the other side
// counts on that length.
std::string hex8(std::uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", value);
    return buffer;
}

// Serves bytes read ahead first, then the stream's own.
class CPrefixedInStream : public orvo::CObject, public virtual orvo::IInStream {
public:
    // Copies the prefix but only borrows the rest, which must outlive this stream.
    CPrefixedInStream(const std::uint8_t* prefix, std::int32_t size, orvo::IInStream* rest)
        : m_prefix(prefix, prefix + size), m_rest(rest)
    {
    }
    std::int64_t getPosition() const override { return -1; }
    std::int64_t getSize() const override { return -1; }
    bool isClosed() const override { return m_rest->isClosed(); }
    void close() override {}
    orvo::P<orvo::IURI> getURI() const override { return nullptr; }
    void copyTo(orvo::IOutStream*, void*, std::int32_t) override
    {
        throw CSlvError(std::string("copyTo is not offered"));
    }
    // A request may straddle the two sources: with 8 bytes left in the prefix, a request for 12
    // copies those 8 and reads 4 more from the stream behind them.
    void readFully(void* buffer, std::int32_t count) override
    {
        std::int32_t taken = take(buffer, count);
        if (taken < count) {
            m_rest->readFully(static_cast<std::uint8_t*>(buffer) + taken, count - taken);
        }
    }
    std::int32_t read(void* buffer, std::int32_t count) override
    {
        std::int32_t taken = take(buffer, count);
        return taken > 0 ? taken : m_rest->read(buffer, count);
    }
    std::int32_t readAvailable(void* buffer, std::int32_t count) override { return read(buffer, count); }
    void skipFully(std::int32_t) override {}
    std::int32_t skip(std::int32_t) override { return 0; }
    std::int32_t skipAvailable(std::int32_t) override { return 0; }
    bool isAtEnd() const override { return false; }

private:
    // Hands out at most what is left and moves m_used on, so each prefix byte is served once. An
    // empty remainder or a negative count gives 0.
    std::int32_t take(void* buffer, std::int32_t count)
    {
        std::int32_t n = std::min<std::int32_t>(count, std::int32_t(m_prefix.size() - m_used));
        if (n > 0) {
            std::memcpy(buffer, m_prefix.data() + m_used, std::size_t(n));
            m_used += std::size_t(n);
        }
        return std::max(n, 0);
    }
    std::vector<std::uint8_t> m_prefix;
    std::size_t m_used = 0;
    orvo::IInStream* m_rest;
};

// Reads the picture's size, refuses one above the limit and lets the image
// read the rest.
template <class Image> orvo::P<Image> readPicture(orvo::IInStream* input)
{
    std::int32_t width = readInt(input);
    std::int32_t height = readInt(input);
    // A picture without columns has no rows either: they would be empty
    // reads.
    if (width < 0 || height < 0 || (width == 0 && height > 0)) {
        throw CSlvError(format("Picture width %d", width) + format(" and height %d invalid", height));
    }
    // Both sizes are below 2^31, so their product fits; a line alone is
    // bounded too, for a picture without rows.
    if (std::int64_t(width) * height > kMaxPictureBytes / 4 || width > kMaxPictureBytes / 4) {
        throw CSlvError(format("Picture width %d", width) +
                        format(" and height %d exceed the limit", height));
    }
    // The size has been taken off the stream, but the image reads it again itself, so it is
    // written back as eight little-endian bytes. A width of 320 (0x140) becomes 40 01 00 00.
    std::uint8_t prefix[8];
    for (int i = 0; i < 4; ++i) {
        prefix[i] = std::uint8_t(std::uint32_t(width) >> (8 * i));
        prefix[4 + i] = std::uint8_t(std::uint32_t(height) >> (8 * i));
    }
    orvo::P<CPrefixedInStream> stream = orvo::createObject<CPrefixedInStream>(prefix, 8, input);
    orvo::P<Image> image = orvo::createObject<Image>();
    image->read(stream.get());
    return image;
}

} // namespace

orvo::P<vantel::juxstatus::IRGBImage> readRGBImageFrom(orvo::IInStream* input)
{
    return readPicture<vantel::juxstatus::CRGBImage>(input);
}

orvo::P<vantel::juxstatus::IYUV420Image> readYUV420ImageFrom(orvo::IInStream* input)
{
    return readPicture<vantel::juxstatus::CYUV420Image>(input);
}

// Clones the URI so the caller's object is not needed later, and has the log file created up
// front; the process itself is launched only by start.
CProcessManager::CProcessManager(const orvo::IURI* slaveProgram)
    : m_slaveProgram(slaveProgram->clone()), m_logFile(orvo::getSystem()->createUniqueFile(
                                                 orvo::getSystem()->getTempFolder().get(), "wemslv_", "_log"))
{
}

// The order matters: the watchdog is joined before the process handle is closed, because it uses
// that handle, and the pipe is closed before the wait, so that the process can notice and leave by
// itself within kExitWait.
CProcessManager::~CProcessManager()
{
    {
        std::lock_guard lock(m_watchMutex);
        m_stopWatching = true;
    }
    m_watchChanged.notify_all();
    if (m_watchdog.joinable()) {
        m_watchdog.join();
    }
    if (m_client) {
        m_client->close();
        m_client = nullptr;
    }
    if (m_server) {
        m_server->stop();
        m_server = nullptr;
    }
    endSlave(kExitWait);
    try {
        orvo::P<orvo::ISystem> system = orvo::getSystem();
        if (system->exists(m_logFile.get()) && system->getFileSize(m_logFile.get()) == 0) {
            system->deleteFilePermanently(m_logFile.get());
        }
    } catch (const orvo::CException&) {
        // A crash report, or a file that cannot be read, stays.
    }
}

// Process id, thread id and the low 32 bits of the object's address make the name. start and
// startSlave each build it anew, so both must run on the same thread, or the process would be told
// a name no server has.
orvo::String CProcessManager::makePipeName() const
{
    std::string name = "wem_slv-" + hex8(winapi::GetCurrentProcessId()) + "-" +
                       hex8(winapi::GetCurrentThreadId()) + "-" +
                       hex8(std::uint32_t(reinterpret_cast<std::uintptr_t>(this)));
    return fromUtf8(name);
}

// acceptClient gets this object as its listener, and onPipeCreated launches the process once there
// is a pipe to connect to. Meant for one call per object: assigning to m_watchdog while its thread
// is joinable would terminate the program.
void CProcessManager::start()
{
    orvo::String name = makePipeName();
    m_server = orvo::getPipeManager()->createServer(name);
    m_server->setAcceptTimeout(m_connectTimeout);
    m_client = m_server->acceptClient(this);
    if (!m_client) {
        if (!m_process) {
            throw CSlvError(std::string("Client connection disappeared after connecting."));
        }
        // Ended before the log is read, so that the process cannot still be writing to it.
        endSlave(0);
        std::string text;
        if (readLog(text) && !text.empty()) {
            throw CSlvError("Error in wem_slv:\n\n" + text);
        }
        // Rounds up to whole seconds: 1500 ms is reported as 2 s, 5000 ms as 5 s.
        throw CSlvError(format("wem_slv did not connect within %d s", (m_connectTimeout + 999) / 1000));
    }
    m_watchdog = std::thread([this] { watch(); });
}

bool CProcessManager::onPipeCreated()
{
    return startSlave();
}

std::int32_t CProcessManager::getClientProcessId()
{
    return std::int32_t(m_slavePid);
}

bool CProcessManager::startSlave()
{
    std::string parameters = std::to_string(winapi::GetCurrentProcessId()) + " " + utf8(makePipeName()) +
                             " " + escapedText(m_logFile.get());
    // These strings must stay alive until ShellExecuteExW returns, as info only points into them.
    std::u16string program = utf16(orvo::getSystem()->uriToPath(m_slaveProgram.get(), false));
    std::u16string folder =
        utf16(orvo::getSystem()->uriToPath(orvo::getSystem()->getCurrentFolder().get(), false));
    std::u16string wideParameters = utf16(fromUtf8(parameters));
    winapi::SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = winapi::SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = wideParameters.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = winapi::SW_HIDE;
    winapi::ShellExecuteExW(&info);
    auto result = std::int32_t(reinterpret_cast<std::intptr_t>(info.hInstApp));
    if (result <= 32) {
        throw CSlvError(format("Error while executing slave. Errorcode: %d", result));
    }
    m_process = info.hProcess;
    m_slavePid = m_process ? winapi::GetProcessId(m_process) : 0;
    return true;
}

bool CProcessManager::isSlaveRunning()
{
    return m_client && m_client->getInStream() && m_client->getOutStream();
}

// Runs one pipe exchange under a deadline and returns its result. After a pipe failure
// handleFailure throws on every path, which is why the catch block has no return.
template <class Step> auto CProcessManager::guarded(std::int32_t timeoutMilliseconds, Step&& step)
{
    if (!m_client) {
        throw CSlvError(std::string("Can't send packet, because there is no slave process running"));
    }
    arm(timeoutMilliseconds);
    try {
        // A slave that went away is a pipe failure: its log tells why.
        if (!isSlaveRunning()) {
            throw orvo::CException("wem_slv closed the pipe", "Error");
        }
        auto result = step();
        disarm();
        return result;
    } catch (const orvo::CException& failure) {
        // After this the watchdog cannot terminate the process any more, because it does so only
        // while armed and holding the mutex. endSlave is then free to close the handle.
        disarm();
        handleFailure(failure);
    }
}

void CProcessManager::sendPacket(const IDataPacket* packet)
{
    guarded(m_answerTimeout, [&] {
        writePacket(m_client->getOutStream().get(), *packet);
        return true;
    });
}

orvo::P<IDataPacket> CProcessManager::receivePacket()
{
    return receivePacket(m_answerTimeout);
}

orvo::P<IDataPacket> CProcessManager::receivePacket(std::int32_t timeoutMilliseconds)
{
    return guarded(timeoutMilliseconds, [&] { return readPacket(m_client->getInStream().get()); });
}

// Sending and waiting for the answer each get a full m_answerTimeout. A wrong answer type throws
// but leaves process and connection in place.
void CProcessManager::sendPacketBlocking(const IDataPacket* packet)
{
    sendPacket(packet);
    orvo::P<IDataPacket> answer = receivePacket();
    if (utf8(answer->getTypeName()) != "CAckPacket") {
        throw CSlvError(std::string("sendPacketBlocking, no ack packet returned"));
    }
}

orvo::P<vantel::juxstatus::IYUV420Image> CProcessManager::readYUV420Image()
{
    return guarded(m_answerTimeout, [&] { return readYUV420ImageFrom(m_client->getInStream().get()); });
}

orvo::P<vantel::juxstatus::IRGBImage> CProcessManager::readRGBImage()
{
    return guarded(m_answerTimeout, [&] { return readRGBImageFrom(m_client->getInStream().get()); });
}

// Picks the most telling message: the log's text if there is some, else the note that no answer
// came if the watchdog struck, else the pipe failure itself. Later calls find m_client null and
// are refused by guarded.
void CProcessManager::handleFailure(const orvo::CException& failure)
{
    // The pipe is out of step or gone: the slave is given a moment to finish
    // its report, then ended, and the connection dropped.
    const bool silenced = m_watchdogFired.load();
    endSlave(silenced ? 0 : 1000);
    m_client = nullptr;

    std::string text;
    if (!readLog(text)) {
        if (silenced) {
            throw CSlvError(std::string("wem_slv did not answer"));
        }
        throw orvo::CException(failure.getText(), failure.getType());
    }
    if (text.empty()) {
        if (silenced) {
            throw CSlvError(std::string("wem_slv did not answer"));
        }
        throw CSlvError("Error in wem_slv:\n\n" + utf8(failure.getText()));
    }
    throw CSlvError("Error in wem_slv:\n\n" + text);
}

// False means there is no log file; an empty log gives true with empty text. handleFailure tells
// the two apart.
bool CProcessManager::readLog(std::string& text)
{
    text.clear();
    orvo::P<orvo::ISystem> system = orvo::getSystem();
    if (!system->exists(m_logFile.get())) {
        return false;
    }
    std::string report = "wem_slv: crash crashlogfile: " + escapedText(m_logFile.get()) + "\n";
    winapi::OutputDebugStringA(report.c_str());
    std::string path = utf8(system->uriToPath(m_logFile.get(), false));
    int fd = -1;
    // Ten tries with 500 ms after each allow about five seconds for the file to become available.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Never through a link: the file is the one this manager made.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            break;
        }
        winapi::Sleep(500);
    }
    if (fd < 0) {
        throw CSlvError("crash in slave, but errorfile could not be opened!" + path);
    }
    std::int64_t size = 0;
    try {
        size = std::min(system->getFileSize(m_logFile.get()), kMaxLogBytes);
    } catch (const orvo::CException&) {
        size = 0;
    }
    std::string bytes(std::size_t(std::max<std::int64_t>(size, 0)), '\0');
    std::size_t done = 0;
    // A read may return only part, so the loop goes on until the end, an error or the full count;
    // resize then cuts off the unfilled tail.
    while (done < bytes.size()) {
        ssize_t n = posix::retryOnSignal(-1, ::read, fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    text = utf8(orvo::String::fromUTF8AsUTF16(bytes.data(), int(bytes.size())));
    return true;
}

// Does nothing without a handle, so a second call is harmless. A negative wait is raised to 0,
// because -1 as a DWORD would mean to wait forever.
void CProcessManager::endSlave(std::int32_t waitMilliseconds)
{
    if (!m_process) {
        return;
    }
    if (winapi::WaitForSingleObject(m_process, winapi::DWORD(std::max(waitMilliseconds, 0))) !=
        winapi::WAIT_OBJECT_0) {
        winapi::TerminateProcess(m_process, 1);
        // Termination is not immediate; the wait keeps callers from reading the log too early.
        winapi::WaitForSingleObject(m_process, 10000);
    }
    winapi::CloseHandle(m_process);
    m_process = nullptr;
}

// The notification is needed because the watchdog may be in its wait without a time limit.
void CProcessManager::arm(std::int32_t milliseconds)
{
    {
        std::lock_guard lock(m_watchMutex);
        m_armed = true;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    m_watchChanged.notify_all();
}

// Sends no notification: the watchdog wakes at the old deadline, finds m_armed false and goes back
// to waiting.
void CProcessManager::disarm()
{
    std::lock_guard lock(m_watchMutex);
    m_armed = false;
}

void CProcessManager::watch()
{
    std::unique_lock lock(m_watchMutex);
    while (!m_stopWatching) {
        if (!m_armed) {
            m_watchChanged.wait(lock);
            continue;
        }
        // The caller may have disarmed or set a new deadline while the wait was getting the mutex
        // back, so flag and clock are checked again before anything is terminated.
        if (m_watchChanged.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed &&
            std::chrono::steady_clock::now() >= m_deadline) {
            m_armed = false;
            // Set before the process is ended, so that the caller whose read then fails sees it
            // and reports a missing answer.
            m_watchdogFired = true;
            // The handle stays open until the caller's thread closes it.
            winapi::TerminateProcess(m_process, 1);
        }
    }
}

} // namespace wem::slv
