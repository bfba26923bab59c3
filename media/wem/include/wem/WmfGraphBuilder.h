#pragma once

// The builder of Windows Media files: one graph whose encoder node takes both
// passes (with two passes the picture chain is built twice) and writes the
// file itself.

#include "wem/GraphBuilder.h"

namespace wem {

class CWmfGraphBuilder : public CGraphBuilder {
public:
    CWmfGraphBuilder(JUXContext* context, std::int32_t passThrough, const orvo::IURI* outputFile,
                     bool twoPass);

    orvo::P<IEncoder>& build(orvo::P<IEncoder>& encoder, const std::vector<VideoEncoderInfo>& videos,
                             const std::vector<AudioEncoderInfo>& audios,
                             std::uintptr_t showContext) override;

private:
    orvo::P<orvo::IURI> m_outputFile;
    bool m_twoPass;
};

} // namespace wem
