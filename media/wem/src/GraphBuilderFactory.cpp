/*
 * Creates graph builders either directly in this process or inside a separate slave program. For
 * the slave, the arguments are packed into a function call packet, a process is started, and the
 * handle it answers with is wrapped in a proxy that also receives the process manager. The JUX
 * context and the pass-through value are used only for builders made in this process; the packets
 * do not carry them. The path of the slave program is one setting shared by all factories, changed
 * through setSlaveProgram.
 */
#include "wem/GraphBuilderFactory.h"

#include "wem/Error.h"
#include "wem/FfmpegGraphBuilder.h"
#include "wem/PluginNodes.h"
#include "wem/WmfGraphBuilder.h"
#include "wem/slv/BoxedGraphBuilder.h"

#include "Text.h"

#include "orvo/ISystem.h"
#include "orvo/URI.h"

namespace wem {

namespace {

// Starts a slave beside the program, asks it for the builder and returns the
// proxy.
orvo::P<orvo::IURI>& slaveProgram()
{
    // Null means that no program was set and createInSlave works out the default.
    static orvo::P<orvo::IURI> program;
    return program;
}

// Runs one full exchange with a new slave. Each call starts its own process, so two builders made
// this way do not share a slave.
orvo::P<IGraphBuilder> createInSlave(slv::CFunctionCallPacket& call)
{
    // Works on a copy of the pointer, so the default found below is not written back and
    // setSlaveProgram can still report that nothing was set.
    orvo::P<orvo::IURI> slave = slaveProgram();
    if (!slave) {
        orvo::P<orvo::IURI> program = orvo::getSystem()->getProgramURI();
        orvo::P<orvo::IURI> name = orvo::createObject<orvo::CURI>(orvo::String("wem_slv.exe"));
        // Resolves the name against the program's own URI, as with a relative link: a program at
        // /opt/app/main gives /opt/app/wem_slv.exe.
        slave = orvo::createObject<orvo::CURI>(program.get(), name.get());
    }
    orvo::P<slv::CProcessManager> manager = orvo::createObject<slv::CProcessManager>(slave.get());
    // The order is fixed: the process must run before the packet is sent, and the answer exists
    // only after the call has arrived.
    manager->start();
    manager->sendPacket(&call);
    orvo::P<slv::IDataPacket> answer = manager->receivePacket();
    std::int32_t handle =
        orvo::checkedCast<slv::CFunctionCallPacket>(answer.get())->getIntParameter("intresult");
    // The handle is just a number that stands for the builder in that one slave, so the proxy
    // needs the matching manager along with it.
    return orvo::createObject<slv::CBoxedGraphBuilder>(handle, manager);
}

orvo::String escaped(const orvo::IURI* uri)
{
    // A null URI travels as an empty string, since a packet parameter needs some value.
    return uri ? uri->toASCIIString() : orvo::String();
}

orvo::P<IGraphBuilder> createM2TSInSlave(const orvo::IURI* outputFile, const orvo::IURI* tempFolder,
                                         bool twoPass)
{
    slv::CFunctionCallPacket call(4);
    call.setParameter("outputfileuri", escaped(outputFile));
    call.setParameter("temppathuri", escaped(tempFolder));
    call.setParameter("twopassencoding", twoPass);
    return createInSlave(call);
}

} // namespace

CGraphBuilderFactory::CGraphBuilderFactory(JUXContext* context, std::int32_t passThrough)
    : m_context(context), m_passThrough(passThrough)
{
}

// The result is written to the caller's variable and the returned reference is that same variable,
// so it must not be used after the variable is gone. If creation throws, the assignment is not
// reached and the variable keeps its old value.
orvo::P<IGraphBuilder>& CGraphBuilderFactory::createWmfGraphBuilder(orvo::P<IGraphBuilder>& builder,
                                                                    bool outOfProcess,
                                                                    const orvo::IURI* outputFile,
                                                                    bool twoPass)
{
    if (outOfProcess) {
        slv::CFunctionCallPacket call(2);
        call.setParameter("outputfileuri", escaped(outputFile));
        call.setParameter("twopassencoding", twoPass);
        builder = createInSlave(call);
        return builder;
    }
    builder = orvo::createObject<CWmfGraphBuilder>(m_context, m_passThrough, outputFile, twoPass);
    return builder;
}

orvo::P<IGraphBuilder>&
CGraphBuilderFactory::createFfmpegGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                               const orvo::IURI* outputFile, const char* formatName,
                                               const orvo::IURI* tempFolder, bool twoPass)
{
    if (outOfProcess) {
        slv::CFunctionCallPacket call(3);
        call.setParameter("outputfileuri", escaped(outputFile));
        // A null name becomes an empty string for the packet, while the builder in this process
        // receives the pointer as it is.
        call.setParameter("juxformatname", formatName ? formatName : "");
        call.setParameter("temppathuri", escaped(tempFolder));
        call.setParameter("twopassencoding", twoPass);
        builder = createInSlave(call);
        return builder;
    }
    // Here formatName and the URIs are passed on as plain pointers, without the conversion to text
    // that the packet needs.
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
    if (outOfProcess) {
        // Both M2TS kinds ask the slave for the same builder.
        builder = createM2TSInSlave(outputFile, tempFolder, twoPass);
        return builder;
    }
    builder = orvo::createObject<CBlurayM2TSGraphBuilder>(m_context, m_passThrough, outputFile, tempFolder,
                                                          twoPass);
    return builder;
}

orvo::P<IGraphBuilder>&
CGraphBuilderFactory::createBlurayM2TSH264GraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                       const orvo::IURI* outputFile,
                                                       const orvo::IURI* tempFolder, bool twoPass)
{
    if (outOfProcess) {
        // Both M2TS kinds ask the slave for the same builder.
        builder = createM2TSInSlave(outputFile, tempFolder, twoPass);
        return builder;
    }
    builder = orvo::createObject<CBlurayM2TSH264GraphBuilder>(m_context, m_passThrough, outputFile,
                                                              tempFolder, twoPass);
    return builder;
}

void CGraphBuilderFactory::setFocusWindow(std::uintptr_t window)
{
    // Goes to whichever source is current at this moment; it is not stored in the factory.
    getPluginNodeSource()->setFocusWindow(window);
}

// Returns the former setting so that a caller can put it back later. Null in either direction
// stands for the default program.
orvo::P<orvo::IURI> setSlaveProgram(const orvo::IURI* program)
{
    // Must be read before the assignment below, which would otherwise overwrite the only reference
    // to the old URI.
    orvo::P<orvo::IURI> previous = slaveProgram();
    // Cloned, so changes the caller makes to its URI afterwards do not redirect later slaves.
    slaveProgram() = program ? program->clone() : nullptr;
    return previous;
}

orvo::P<IGraphBuilderFactory> createGraphBuilderFactory(JUXContext* context, std::int32_t passThrough)
{
    return orvo::createObject<CGraphBuilderFactory>(context, passThrough);
}

} // namespace wem
