#pragma once

// The base of every in-process graph builder: it owns the status nodes it
// registered, the plug-in nodes it was given and the lists of temporary and
// output files, and it makes the nodes the format builders put together.
// Used on one thread (the GUI thread in the program); takes no locks.

#include "wem/Engine.h"
#include "wem/PluginNodes.h"

#include "orvo/IURI.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <vector>

struct JUXContext;
struct JUXGraph;

namespace vantel::juxstatus {
class CJUXStatusNodeRGB;
class IProcessListener;
} // namespace vantel::juxstatus

namespace wem {

// Kept by each builder for its lifetime.
class CVantelHandler : public orvo::CObject {};

class CGraphBuilder : public virtual IGraphBuilder, public orvo::CObject {
public:
    // The context stays the caller's and must outlive the builder.
    CGraphBuilder(JUXContext* context, std::int32_t passThrough);
    // Removes the status nodes' plug-ins from the context.
    ~CGraphBuilder() override;
    CGraphBuilder(const CGraphBuilder&) = delete;
    CGraphBuilder& operator=(const CGraphBuilder&) = delete;

    void setOutputFileUri(const orvo::IURI* uri) override;
    void deleteTemporaryFiles() override;
    void deleteOutputFiles() override;

    std::vector<orvo::P<orvo::IURI>> getTemporaryFiles() const { return m_temporaryFiles; }
    std::vector<orvo::P<orvo::IURI>> getOutputFiles() const;
    std::size_t getStatusNodeCount() const { return m_statusNodes.size(); }

    // Node ids; each failure throws CError code 1.
    std::uint64_t createNode(JUXGraph* graph, const char* type, bool inBox);
    void addImageConverter(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output);
    void addImageResizer(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output);
    void addFrameRateConverter(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output);
    void addAudioConverter(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output);
    // "juxstatus.<number of status nodes so far>".
    void addStatusNode(JUXGraph* graph, vantel::juxstatus::IProcessListener* listener, std::uint64_t& input,
                       std::uint64_t& output);

protected:
    // The output port of a new plug-in node, kept for the builder's life;
    // 0 when the source made none.
    std::uint64_t addAnimationNode(JUXGraph* graph, const VideoEncoderInfo& video,
                                   std::uintptr_t showContext);
    std::uint64_t addAudioNode(JUXGraph* graph, const AudioEncoderInfo& audio, std::uintptr_t showContext);
    void addTemporaryFile(const orvo::IURI* uri);
    // Notes what stands at the path now, so that deleteOutputFiles never
    // removes a file that was there before this encode.
    void addOutputFile(const orvo::IURI* uri);
    // Connects two ports or throws CError code 1 with the message and graph.
    static void connect(JUXGraph* graph, std::uint64_t a, std::uint64_t b, const char* failure);

    JUXContext* m_context;
    std::int32_t m_passThrough;
    orvo::P<orvo::IURI> m_setOutputFileUri;

private:
    struct OutputFile {
        orvo::P<orvo::IURI> uri;
        bool existed = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    void addConverter(JUXGraph* graph, const char* type, const char* inputName, const char* outputName,
                      const char* failure, std::uint64_t& input, std::uint64_t& output);

    orvo::P<CVantelHandler> m_vantelHandler;
    orvo::P<IPluginNodeSource> m_pluginSource;
    std::vector<orvo::P<vantel::juxstatus::CJUXStatusNodeRGB>> m_statusNodes;
    std::vector<orvo::P<orvo::IURI>> m_temporaryFiles;
    std::vector<OutputFile> m_outputFiles;
    std::vector<orvo::P<IPluginNode>> m_pluginNodes;
};

} // namespace wem
