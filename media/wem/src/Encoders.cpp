/*
 * Drives finished encoding graphs step by step until they report that they are done. Both encoders
 * call the listener before each work step and turn a failed step into a CError that carries the
 * graph.
 */
#include "wem/Encoders.h"

#include "wem/Error.h"
#include "wem/JuxHandle.h"

namespace wem {

// Takes over the caller's reference: none is added here, yet the destructor releases one.
CWmfEncoder::CWmfEncoder(JUXGraph* graph) : m_graph(graph) {}

CWmfEncoder::~CWmfEncoder()
{
    jux_release(m_graph);
}

bool CWmfEncoder::run(IGraphWorkListener* listener)
{
    while (!jux_graphGetFinishedForNow(m_graph)) {
        if (listener) {
            listener->onGraphWork(this);
        }
        if (!jux_graphWork(m_graph)) {
            throw CError(CError::kJUXGraphError, "Error during wmv-encode", m_graph);
        }
    }
    return true;
}

CFfmpegEncoder::~CFfmpegEncoder()
{
    for (JUXGraph* graph : m_graphs) {
        jux_release(graph);
    }
}

void CFfmpegEncoder::addGraph(JUXGraph* graph)
{
    // The list needs its own reference, because the caller still releases its own.
    jux_addRef(graph);
    m_graphs.push_back(graph);
}

bool CFfmpegEncoder::run(IGraphWorkListener* listener)
{
    // Taken out before working so that an exception from the listener
    // still releases every graph.
    std::vector<JuxHandle<JUXGraph>> graphs;
    for (JUXGraph* graph : m_graphs) {
        graphs.emplace_back(graph);
    }
    // The handles now own the references, so the destructor must not find them here again. A
    // second run has no graphs and returns true at once.
    m_graphs.clear();
    for (auto& graph : graphs) {
        while (!jux_graphGetFinishedForNow(graph)) {
            if (listener) {
                listener->onGraphWork(this);
            }
            if (!jux_graphWork(graph)) {
                // Keeps the failed graph alive while CError reads it, after the others are
                // released.
                JuxHandle<JUXGraph> failed(graph.detach());
                graphs.clear();
                throw CError(CError::kJUXGraphError, "Error during ffmpeg-encode", failed);
            }
        }
        graph.reset();
    }
    return true;
}

} // namespace wem
