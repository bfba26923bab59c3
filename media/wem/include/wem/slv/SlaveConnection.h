#pragma once

// The slave program's end of the pipe: its three arguments, the connection to
// the program that started it (its parent, which must also serve the pipe)
// and the exchanges the slave makes.

#include "wem/slv/Packets.h"

#include "orvo/IPipeClient.h"

#include <cstdint>
#include <string>

namespace wem::slv {

struct SlaveArguments {
    std::uint32_t programProcessId = 0;
    std::string pipeName; // without "\\.\pipe\"
    std::string logPath;
};

// Checks "pid pipename loguri" as the process manager passes them: a decimal
// process id, a pipe name "wem_slv-" and three groups of eight hexadecimal
// digits, and the escaped URI of a file. False with the reason.
bool parseSlaveArguments(int argc, const char* const* argv, SlaveArguments& arguments, std::string& error);

class CSlaveConnection {
public:
    // Connects within `timeoutMilliseconds`. CSlvError when the pipe cannot be
    // opened, when the process serving it is not the one named in the
    // arguments, or when that process is not this one's parent.
    void connect(const SlaveArguments& arguments, std::int32_t timeoutMilliseconds);
    void send(const IDataPacket& packet);
    orvo::P<IDataPacket> receive();
    void sendAck();
    // Sends the call and waits for an acknowledgement.
    void callForAck(const CFunctionCallPacket& call);
    // Sends the call and waits for a function call in answer.
    orvo::P<CFunctionCallPacket> callForResult(const CFunctionCallPacket& call);
    orvo::IOutStream* output();
    void close();

private:
    orvo::P<orvo::IPipeClient> m_client;
    orvo::P<orvo::IInStream> m_input;
    orvo::P<orvo::IOutStream> m_output;
};

// Replaces the log file's content with the text (links not followed);
// failures are swallowed.
void writeSlaveLog(const std::string& path, const std::string& text);

} // namespace wem::slv
