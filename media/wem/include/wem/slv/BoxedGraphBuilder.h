#pragma once

// The program's side of a graph builder and encoder that live in the slave
// encoding program: every operation is a function call over the process
// manager's pipe, and a run serves the slave's callbacks.

#include "wem/Engine.h"
#include "wem/slv/ProcessManager.h"

#include <deque>
#include <map>
#include <vector>

namespace wem::slv {

// Listener ids are the positions of the video entries, from 0.
using ListenerMap = std::map<std::int32_t, vantel::juxstatus::IProcessListener*>;

class CBoxedGraphBuilder : public orvo::CObject, public virtual IGraphBuilder {
public:
    CBoxedGraphBuilder(std::int32_t handle, orvo::P<CProcessManager> manager);

    // Function 5 with the URI's plain text.
    void setOutputFileUri(const orvo::IURI* uri) override;
    // Function 8; the answer's "intresult" is the encoder's handle.
    orvo::P<IEncoder>& build(orvo::P<IEncoder>& encoder, const std::vector<VideoEncoderInfo>& videos,
                             const std::vector<AudioEncoderInfo>& audios,
                             std::uintptr_t showContext) override;
    // The slave keeps its temporary files.
    void deleteTemporaryFiles() override {}
    // Function 7, while the slave runs.
    void deleteOutputFiles() override;

    orvo::P<CFunctionCallPacket> callWithHandle(std::int32_t functionId) const;
    std::int32_t getHandle() const { return m_handle; }
    const orvo::P<CProcessManager>& getProcessManager() const { return m_manager; }

private:
    std::int32_t m_handle;
    orvo::P<CProcessManager> m_manager;
};

class CBoxedEncoder : public orvo::CObject, public virtual IEncoder {
public:
    CBoxedEncoder(std::int32_t builderHandle, std::int32_t encoderHandle, ListenerMap listeners,
                  orvo::P<CProcessManager> manager);
    // Function 9, then the callbacks 10 to 13 until function 1 or an abort.
    bool run(IGraphWorkListener* listener) override;
    void keepListener(vantel::juxstatus::IProcessListener* listener);
    void sendAck();

private:
    vantel::juxstatus::IProcessListener* listenerFor(const CFunctionCallPacket& call) const;

    std::int32_t m_encoderHandle;
    std::int32_t m_builderHandle;
    orvo::P<CProcessManager> m_manager;
    ListenerMap m_listeners;
    std::vector<orvo::P<vantel::juxstatus::IProcessListener>> m_kept;
};

orvo::P<CBoxedEncoder> newBoxedEncoder(std::int32_t builderHandle, std::int32_t encoderHandle,
                                       ListenerMap listeners, orvo::P<CProcessManager> manager);

// The encoder settings as printed XML, one character per printed byte.
orvo::String writeVideoEncoderInfo(const std::vector<VideoEncoderInfo>& videos, ListenerMap& listeners);
orvo::String writeAudioEncoderInfo(const std::vector<AudioEncoderInfo>& audios);

// The slave's reading of the two texts (as sent: characters for bytes). The
// entries' texts point into `texts`, which must outlive them; minBitrate and
// maxBitrate come back from their swapped attributes. False for a text that
// is no such document.
struct ReadVideoInfo {
    std::vector<VideoEncoderInfo> entries;
    std::vector<std::int32_t> listenerIds;
};
bool readVideoEncoderInfo(const orvo::String& text, ReadVideoInfo& info, std::deque<std::string>& texts);
bool readAudioEncoderInfo(const orvo::String& text, std::vector<AudioEncoderInfo>& entries,
                          std::deque<std::string>& texts);

} // namespace wem::slv
