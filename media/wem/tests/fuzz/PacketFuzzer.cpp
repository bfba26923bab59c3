// Fuzz entry point of the slave protocol's reader: any byte stream reads as a
// run of packets and pictures, or ends in a framework error, with bounded
// memory.

#include "vantel/juxstatus/StatusImages.h"
#include "wem/slv/Packets.h"
#include "wem/slv/ProcessManager.h"

#include "orvo/MemoryStreams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::P<orvo::CMemoryIOStream> stream = orvo::createObject<orvo::CMemoryIOStream>();
    stream->write(data, static_cast<std::int32_t>(size));
    stream->seekTo(0);
    try {
        while (!stream->isAtEnd()) {
            orvo::P<wem::slv::IDataPacket> packet = wem::slv::readPacket(stream.get());
            packet->toString();
            auto* call = orvo::dynamicCast<wem::slv::CFunctionCallPacket>(packet.get());
            if (call && call->getFunctionId() == 13) {
                // The picture that follows, in the form the call names.
                const auto& parameters = call->getParameters();
                const auto type = parameters.find("imagetype");
                if (type != parameters.end() && type->second == "IYUV420Image") {
                    wem::slv::readYUV420ImageFrom(stream.get());
                } else {
                    wem::slv::readRGBImageFrom(stream.get());
                }
            }
        }
    } catch (const orvo::CException&) {
        // Refused input is the expected outcome for most mutations.
    }
    return 0;
}
