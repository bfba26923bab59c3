#pragma once

// The encoders the builders hand out: they own the graphs of one encode and
// work them slice by slice on the calling thread, calling the listener
// before every slice.

#include "wem/Engine.h"

#include <vector>

struct JUXGraph;

namespace wem {

// One graph whose encoder node takes every pass.
class CWmfEncoder : public orvo::CObject, public virtual IEncoder {
public:
    // Takes over the caller's reference.
    explicit CWmfEncoder(JUXGraph* graph);
    ~CWmfEncoder() override;
    CWmfEncoder(const CWmfEncoder&) = delete;
    CWmfEncoder& operator=(const CWmfEncoder&) = delete;
    // A second run on the finished graph returns true at once.
    bool run(IGraphWorkListener* listener) override;
    // Borrowed.
    JUXGraph* getGraph() const { return m_graph; }

private:
    JUXGraph* m_graph;
};

// One graph per pass, worked in order; each is released when it finished.
class CFfmpegEncoder : public virtual IEncoder, public orvo::CObject {
public:
    CFfmpegEncoder() = default;
    ~CFfmpegEncoder() override;
    CFfmpegEncoder(const CFfmpegEncoder&) = delete;
    CFfmpegEncoder& operator=(const CFfmpegEncoder&) = delete;
    // Adds a reference of its own; the caller keeps its reference.
    void addGraph(JUXGraph* graph);
    std::size_t getGraphCount() const { return m_graphs.size(); }
    // Borrowed; in pass order.
    JUXGraph* getGraph(std::size_t index) const { return m_graphs.at(index); }
    // Runs once: afterwards the list is empty and run returns true at once.
    bool run(IGraphWorkListener* listener) override;

private:
    std::vector<JUXGraph*> m_graphs;
};

} // namespace wem
