/*
 * Forms the helper process's end of the pipe: it checks the three command-line arguments, connects
 * to the program that launched it and trades packets. parseSlaveArguments fills the struct that
 * connect needs, and connect must have succeeded before anything is sent or received, since the
 * streams are set only there. close lets them go again. writeSlaveLog works apart from the pipe
 * and leaves a text at the log path, where the program can read it.
 */
#include "wem/slv/SlaveConnection.h"

#include "Text.h"

#include "orvo/ISystem.h"
#include "orvo/Streams.h"
#include "orvo/win32/CPipeClient.h"
#include "posix/Retry.h"
#include "winapi/kernel32.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace wem::slv {

namespace {

// After the prefix come 26 characters: three groups of eight hex digits and two dashes. Counted
// from the end of the prefix, the dashes stand at 8 and 17, the places where the position modulo 9
// is 8.
bool isPipeName(const std::string& name)
{
    static const std::string prefix = "wem_slv-";
    if (name.size() != prefix.size() + 26 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const std::size_t group = i - prefix.size();
        const char c = name[i];
        if (group % 9 == 8 ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

// On false, error holds the reason and arguments may be partly filled, so it must not be used.
bool parseSlaveArguments(int argc, const char* const* argv, SlaveArguments& arguments, std::string& error)
{
    if (argc != 4) {
        error = "expected three arguments: process id, pipe name, log file URI";
        return false;
    }
    const char* pid = argv[1];
    std::uint32_t value = 0;
    auto [end, failure] = std::from_chars(pid, pid + std::strlen(pid), value);
    // The number has to fill the whole argument: 12x stops at the x, and a value beyond 32 bits is
    // reported as a failure.
    if (failure != std::errc() || *end != '\0' || value == 0 ||
        !std::isdigit(static_cast<unsigned char>(pid[0]))) {
        error = "the process id is no positive decimal number";
        return false;
    }
    arguments.programProcessId = value;
    arguments.pipeName = argv[2];
    if (!isPipeName(arguments.pipeName)) {
        error = "the pipe name is not one the program makes";
        return false;
    }
    const std::string uriText = argv[3];
    if (uriText.rfind("file:", 0) != 0) {
        error = "the log file is no file URI";
        return false;
    }
    orvo::P<orvo::IURI> uri = uriOf(uriText);
    arguments.logPath = utf8(orvo::getSystem()->uriToPath(uri.get(), false));
    if (arguments.logPath.empty() || arguments.logPath[0] != '/') {
        error = "the log file URI names no local file";
        return false;
    }
    return true;
}

void CSlaveConnection::connect(const SlaveArguments& arguments, std::int32_t timeoutMilliseconds)
{
    if (std::uint32_t(::getppid()) != arguments.programProcessId) {
        throw CSlvError(std::string("the program named in the arguments is not this process's parent"));
    }
    std::string path = "\\\\.\\pipe\\" + arguments.pipeName;
    // Widening each char by itself is right only for ASCII, which isPipeName has ensured.
    std::u16string widePath(path.begin(), path.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    winapi::HANDLE handle = winapi::INVALID_HANDLE_VALUE;
    // Tries at least once, even with a timeout of 0.
    for (;;) {
        handle = winapi::CreateFileW(widePath.c_str(), winapi::GENERIC_READ | winapi::GENERIC_WRITE, 0,
                                     nullptr, winapi::OPEN_EXISTING, 0, nullptr);
        // The program made the pipe before it started this process: only a
        // busy instance is worth another try.
        if (handle != winapi::INVALID_HANDLE_VALUE || winapi::GetLastError() != winapi::ERROR_PIPE_BUSY ||
            std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        winapi::Sleep(20);
    }
    if (handle == winapi::INVALID_HANDLE_VALUE) {
        throw CSlvError(format("could not open the pipe (error %d)", int(winapi::GetLastError())));
    }
    winapi::ULONG server = 0;
    // Makes sure of the server before a single packet is exchanged. The handle is closed by hand
    // because no client object has taken it yet.
    if (!winapi::GetNamedPipeServerProcessId(handle, &server) || server != arguments.programProcessId) {
        winapi::CloseHandle(handle);
        throw CSlvError(std::string("the pipe is served by another process"));
    }
    m_client = orvo::createObject<orvo::win32::CPipeClient>(handle);
    m_input = m_client->getInStream();
    m_output = m_client->getOutStream();
    if (!m_input || !m_output) {
        throw CSlvError(std::string("the pipe closed at once"));
    }
}

void CSlaveConnection::send(const IDataPacket& packet)
{
    writePacket(m_output.get(), packet);
}

orvo::P<IDataPacket> CSlaveConnection::receive()
{
    return readPacket(m_input.get());
}

void CSlaveConnection::sendAck()
{
    send(CAckPacket());
}

void CSlaveConnection::callForAck(const CFunctionCallPacket& call)
{
    send(call);
    orvo::P<IDataPacket> answer = receive();
    if (utf8(answer->getTypeName()) != "CAckPacket") {
        throw CSlvError("expected an acknowledgement, got " + utf8(answer->getTypeName()));
    }
}

// Here the answer is itself a function call packet, not a bare acknowledgement.
orvo::P<CFunctionCallPacket> CSlaveConnection::callForResult(const CFunctionCallPacket& call)
{
    send(call);
    orvo::P<IDataPacket> answer = receive();
    return orvo::P<CFunctionCallPacket>(orvo::checkedCast<CFunctionCallPacket>(answer.get()));
}

// The pointer is borrowed and must not be used after close.
orvo::IOutStream* CSlaveConnection::output()
{
    return m_output.get();
}

// May be called again: with m_client null nothing is left to do.
void CSlaveConnection::close()
{
    m_input = nullptr;
    m_output = nullptr;
    if (m_client) {
        m_client->close();
        m_client = nullptr;
    }
}

// Replaces any earlier text. If the file cannot be opened, the text is dropped and the caller is
// not told.
void writeSlaveLog(const std::string& path, const std::string& text)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    // The log is the slave's last word; a failed write leaves what got through.
    (void)posix::writeAll(fd, text.data(), text.size());
    ::close(fd);
}

} // namespace wem::slv
