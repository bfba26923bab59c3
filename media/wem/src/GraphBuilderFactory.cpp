#include "wem/GraphBuilderFactory.h"

#include "wem/Error.h"
#include "wem/FfmpegGraphBuilder.h"
#include "wem/PluginNodes.h"
#include "wem/WmfGraphBuilder.h"

namespace wem {

namespace {

void refuseOutOfProcess(bool outOfProcess)
{
    if (outOfProcess) {
        throw CError(CError::kSlaveError,
                     "Encoding in the slave program is not available in this version; encode in process");
    }
}

} // namespace

CGraphBuilderFactory::CGraphBuilderFactory(JUXContext* context, std::int32_t passThrough)
    : m_context(context), m_passThrough(passThrough)
{
}

orvo::P<IGraphBuilder>& CGraphBuilderFactory::createWmfGraphBuilder(orvo::P<IGraphBuilder>& builder,
                                                                    bool outOfProcess,
                                                                    const orvo::IURI* outputFile,
                                                                    bool twoPass)
{
    refuseOutOfProcess(outOfProcess);
    builder = orvo::createObject<CWmfGraphBuilder>(m_context, m_passThrough, outputFile, twoPass);
    return builder;
}

orvo::P<IGraphBuilder>&
CGraphBuilderFactory::createFfmpegGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                               const orvo::IURI* outputFile, const char* formatName,
                                               const orvo::IURI* tempFolder, bool twoPass)
{
    refuseOutOfProcess(outOfProcess);
    builder = orvo::createObject<CFfmpegGraphBuilder>(m_context, m_passThrough, outputFile, formatName,
                                                      tempFolder, twoPass);
    return builder;
}

orvo::P<IGraphBuilder>& CGraphBuilderFactory::createBlurayM2TSGraphBuilder(orvo::P<IGraphBuilder>& builder,
                                                                           bool outOfProcess,
                                                                           const orvo::IURI* outputFile,
                                                                           const orvo::IURI* tempFolder,
                                                                           bool twoPass)
{
    refuseOutOfProcess(outOfProcess);
    builder = orvo::createObject<CBlurayM2TSGraphBuilder>(m_context, m_passThrough, outputFile, tempFolder,
                                                          twoPass);
    return builder;
}

orvo::P<IGraphBuilder>&
CGraphBuilderFactory::createBlurayM2TSH264GraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                       const orvo::IURI* outputFile,
                                                       const orvo::IURI* tempFolder, bool twoPass)
{
    refuseOutOfProcess(outOfProcess);
    builder = orvo::createObject<CBlurayM2TSH264GraphBuilder>(m_context, m_passThrough, outputFile,
                                                              tempFolder, twoPass);
    return builder;
}

void CGraphBuilderFactory::setFocusWindow(std::uintptr_t window)
{
    getPluginNodeSource()->setFocusWindow(window);
}

orvo::P<IGraphBuilderFactory> createGraphBuilderFactory(JUXContext* context, std::int32_t passThrough)
{
    return orvo::createObject<CGraphBuilderFactory>(context, passThrough);
}

} // namespace wem
