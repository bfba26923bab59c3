#pragma once

// The engine's interfaces: a factory hands out the graph builder of an output
// format, the builder builds every graph of an encode and hands out an
// encoder, and the encoder works the graphs on the calling thread. All of it
// is used on one thread (the GUI thread in the program).

#include "wem/EncoderInfo.h"

#include "orvo/IURI.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <vector>

namespace wem {

class IEncoder;

class IGraphWorkListener {
public:
    // Called on the running thread before every slice of graph work; may
    // throw, which ends the run with that exception.
    virtual void onGraphWork(IEncoder* encoder) = 0;

protected:
    ~IGraphWorkListener() = default;
};

class IEncoder : public virtual orvo::IBase {
public:
    // Works every graph to its end: true when all finished; a graph error
    // throws CError code 5. An encoder runs once.
    virtual bool run(IGraphWorkListener* listener) = 0;
};

class IGraphBuilder : public virtual orvo::IBase {
public:
    // Kept; the ffmpeg family hands its text to the video stream as
    // "muxer.metadatauri".
    virtual void setOutputFileUri(const orvo::IURI* uri) = 0;
    // Builds every graph of the encode (CError code 1 or 4 on failure).
    virtual orvo::P<IEncoder>& build(orvo::P<IEncoder>& encoder, const std::vector<VideoEncoderInfo>& videos,
                                     const std::vector<AudioEncoderInfo>& audios, std::uintptr_t showContext) = 0;
    // The first-pass stream and two-pass log.
    virtual void deleteTemporaryFiles() = 0;
    // Deletes what this encode created at its output paths; a file that
    // stood at a target before build is never deleted.
    virtual void deleteOutputFiles() = 0;
};

class IGraphBuilderFactory : public virtual orvo::IBase {
public:
    virtual orvo::P<IGraphBuilder>& createWmfGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                          const orvo::IURI* outputFile, bool twoPass) = 0;
    virtual orvo::P<IGraphBuilder>& createFfmpegGraphBuilder(orvo::P<IGraphBuilder>& builder, bool outOfProcess,
                                                             const orvo::IURI* outputFile, const char* formatName,
                                                             const orvo::IURI* tempFolder, bool twoPass) = 0;
    virtual orvo::P<IGraphBuilder>& createBlurayM2TSGraphBuilder(orvo::P<IGraphBuilder>& builder,
                                                                 bool outOfProcess, const orvo::IURI* outputFile,
                                                                 const orvo::IURI* tempFolder, bool twoPass) = 0;
    virtual orvo::P<IGraphBuilder>& createBlurayM2TSH264GraphBuilder(orvo::P<IGraphBuilder>& builder,
                                                                     bool outOfProcess,
                                                                     const orvo::IURI* outputFile,
                                                                     const orvo::IURI* tempFolder, bool twoPass) = 0;
    virtual void setFocusWindow(std::uintptr_t window) = 0;
};

} // namespace wem
