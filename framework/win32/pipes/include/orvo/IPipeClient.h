#pragma once
// One end of a connected named pipe: raw bytes with blocking calls, also
// offered as framework streams.
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/Streams.h"
#include <cstdint>

namespace orvo {

class IPipeClient : public virtual IBase {
public:
    // Connects to the server; true when the client is open (at once when it
    // already is). Gives up after the client's open time-out.
    virtual bool open() = 0;
    // Closes the pipe end; always true. While another thread is inside an
    // operation on this client the handle is closed when that operation ends.
    virtual bool close() = 0;
    // Probes the pipe; false (and the client closed) once the other end has
    // gone. May be called from any thread while another one uses the client.
    virtual bool isConnected() = 0;
    // One pipe message of all the bytes. CException "Invalid pipe handle" or
    // "Error write data to pipe".
    virtual void write(const void* data, std::int32_t size) = 0;
    // One message of one byte; false when it was not written.
    virtual bool writeByte(std::uint8_t value) = 0;
    // Blocks until exactly size bytes have arrived. CException "Invalid pipe
    // handle" or "Error read data from pipe" (also for a message longer than
    // asked on a message-mode end).
    virtual void read(void* buffer, std::uint32_t size) = 0;
    // The bytes left in the pending message, on a byte-mode end as well (the
    // pipe is message-type: later messages are not counted); 0 when nothing
    // is pending or the probe fails.
    virtual std::int32_t peek() = 0;
    // The client's streams while it is connected, else null. They must not
    // outlive the client.
    virtual P<IInStream> getInStream() = 0;
    virtual P<IOutStream> getOutStream() = 0;
};

} // namespace orvo
