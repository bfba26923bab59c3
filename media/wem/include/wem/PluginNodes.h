#pragma once

// Where the builders get the show's rendering nodes: the animation node that
// gives the pictures and the audio node that gives the sound. The program's
// source is the disc-authoring plug-in's binding; tests install their own.

#include "orvo/SmartPointers.h"

#include <cstdint>

struct JUXGraph;

namespace wem {

// {pass-through word, graph, show context}.
struct PluginGraphRecord {
    std::int32_t passThrough = 0;
    JUXGraph* graph = nullptr;
    std::uintptr_t showContext = 0;
};

// The show as the animation node renders it; texts as in VideoEncoderInfo.
struct PluginShowRecord {
    std::int32_t height = 0;
    std::int32_t width = 0;
    const char* infile = nullptr;
    const char* baseUri = nullptr;
    std::int32_t frameRateNum = 0;
    std::int32_t frameRateDen = 0;
    const char* filterBaseUri = nullptr;
    const char* animationBaseUri = nullptr;
    const char* themeBaseUri = nullptr;
    std::int32_t pixelAspectNum = 0;
    std::int32_t pixelAspectDen = 0;
};

struct PluginSoundRecord {
    std::int32_t sampleRate = 0;
    std::int32_t bitrate = 0;
    const char* infile = nullptr;
    const char* baseUri = nullptr;
};

// A node the source made in a graph; releasing the object releases the
// source's hold on it.
class IPluginNode : public virtual orvo::IBase {
public:
    // The id of the node's output port in the graph, 0 when it failed.
    virtual std::uint64_t getOutputPort() const = 0;
};

class IPluginNodeSource : public virtual orvo::IBase {
public:
    // Null (or a node with port 0) when it cannot make one.
    virtual orvo::P<IPluginNode> getAnimationJUXNode(const PluginGraphRecord& graph,
                                                     const PluginShowRecord& show) = 0;
    virtual orvo::P<IPluginNode> getAudioJUXNode(const PluginGraphRecord& graph,
                                                 const PluginSoundRecord& sound) = 0;
    // The window the plug-in's own windows belong to.
    virtual void setFocusWindow(std::uintptr_t window) = 0;
};

// The default: the process-wide binding to the disc-authoring plug-in
// (vantel::wx::handler::getVantelHandler). Its errors (a missing plug-in)
// pass through; a node the plug-in does not give is none.
class CVantelPluginNodeSource : public orvo::CObject, public virtual IPluginNodeSource {
public:
    orvo::P<IPluginNode> getAnimationJUXNode(const PluginGraphRecord& graph,
                                             const PluginShowRecord& show) override;
    orvo::P<IPluginNode> getAudioJUXNode(const PluginGraphRecord& graph,
                                         const PluginSoundRecord& sound) override;
    void setFocusWindow(std::uintptr_t window) override;
};

// The source builders made from now on use; null restores the default.
// Returns the previous one (null for the default). Call on the builders'
// thread.
orvo::P<IPluginNodeSource> setPluginNodeSource(IPluginNodeSource* source);
orvo::P<IPluginNodeSource> getPluginNodeSource();

} // namespace wem
