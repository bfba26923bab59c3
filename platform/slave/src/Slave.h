#pragma once

// The slave encoding program's work: the builders and encoders it made for
// the program, by handle, and the function calls that drive them.

#include "wem/Engine.h"
#include "wem/slv/SlaveConnection.h"

#include <deque>
#include <map>
#include <string>

struct JUXContext;

namespace wem::slv {

class CSlave {
public:
    // The connection and the context stay the caller's.
    CSlave(CSlaveConnection& connection, JUXContext* context);

    // Serves calls until the program closes the pipe. A failure of the
    // protocol or of a build passes through.
    void serve();

    // For the status listeners: callbacks stop after an abort was answered.
    CSlaveConnection& connection() { return m_connection; }
    bool isAborted() const { return m_aborted; }
    void setAborted() { m_aborted = true; }
    // A callback's exchange failed inside the graph's work: the run is
    // stopped and the failure raised once the graph returned.
    void setFailed(const std::string& text)
    {
        m_failure = text;
        m_aborted = true;
    }

private:
    struct Encoder {
        orvo::P<IEncoder> encoder;
        std::deque<std::string> texts;
    };

    void answer(std::int32_t result);
    void createBuilder(const CFunctionCallPacket& call);
    void buildEncoder(const CFunctionCallPacket& call);
    void runEncoder(const CFunctionCallPacket& call);
    IGraphBuilder* builderFor(const CFunctionCallPacket& call);

    CSlaveConnection& m_connection;
    orvo::P<IGraphBuilderFactory> m_factory;
    std::map<std::int32_t, orvo::P<IGraphBuilder>> m_builders;
    std::map<std::int32_t, Encoder> m_encoders;
    std::int32_t m_nextHandle = 1;
    bool m_aborted = false;
    std::string m_failure;
};

} // namespace wem::slv
