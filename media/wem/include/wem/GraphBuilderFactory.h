#pragma once

// The factory of graph builders for one framework context. In process it
// makes a new builder on every call; out of process it starts the slave
// encoding program "wem_slv" beside the program and returns a proxy of the
// builder made there (both M2TS kinds ask for the same builder).

#include "wem/Engine.h"

struct JUXContext;

namespace wem {

class CGraphBuilderFactory : public orvo::CObject, public virtual IGraphBuilderFactory {
public:
    // The context stays the caller's and must outlive the builders.
    CGraphBuilderFactory(JUXContext* context, std::int32_t passThrough);

    orvo::P<IGraphBuilder>& createWmfGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                  const orvo::IURI* outputFile, bool twoPass) override;
    orvo::P<IGraphBuilder>& createFfmpegGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                     const orvo::IURI* outputFile, const char* formatName,
                                                     const orvo::IURI* tempFolder, bool twoPass) override;
    orvo::P<IGraphBuilder>& createBlurayM2TSGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                         const orvo::IURI* outputFile,
                                                         const orvo::IURI* tempFolder, bool twoPass) override;
    orvo::P<IGraphBuilder>& createBlurayM2TSH264GraphBuilder(orvo::P<IGraphBuilder>& builder,
                                                             bool outOfProcess, const orvo::IURI* outputFile,
                                                             const orvo::IURI* tempFolder,
                                                             bool twoPass) override;
    // Hands the window to the plug-in binding.
    void setFocusWindow(std::uintptr_t window) override;

private:
    JUXContext* m_context;
    std::int32_t m_passThrough;
};

orvo::P<IGraphBuilderFactory> createGraphBuilderFactory(JUXContext* context, std::int32_t passThrough);

// The slave program that out-of-process builders start from now on; null
// restores "wem_slv" beside the program. Returns the previous one (null for
// the default). Call on the factories' thread.
orvo::P<orvo::IURI> setSlaveProgram(const orvo::IURI* program);

} // namespace wem
