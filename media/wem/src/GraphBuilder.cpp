/*
 * Lays the common groundwork for building a JUX graph: it creates nodes, looks up their ports,
 * connects them and keeps track of the files a build writes. The add methods hand back port ids,
 * by reference or as a result, which can then be joined with connect. The JUX helpers throw CError
 * on failure, while the two plug-in methods answer 0. Files are noted through addTemporaryFile and
 * addOutputFile and deleted only when one of the delete methods is called. The destructor removes
 * the status plug-ins but touches no files.
 */
#include "wem/GraphBuilder.h"

#include "Text.h"
#include "wem/Error.h"
#include "wem/JuxHandle.h"

#include "vantel/juxstatus/StatusNode.h"

#include "orvo/ISystem.h"

#include <sys/stat.h>

namespace wem {

namespace {

// The file at the URI's path: device and inode, false when there is none.
bool fileIdentity(const orvo::IURI* uri, std::uint64_t& device, std::uint64_t& inode)
{
    std::string path;
    try {
        path = utf8(orvo::getSystem()->uriToPath(uri, false));
    } catch (...) {
        return false;
    }
    struct stat st;
    // lstat does not follow symbolic links, so for a link this gives the identity of the link
    // itself, not of its target. On any failure device and inode keep the caller's values, so they
    // mean something only after a true result.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    device = std::uint64_t(st.st_dev);
    inode = std::uint64_t(st.st_ino);
    return true;
}

void deleteIfExists(const orvo::IURI* uri)
{
    try {
        const orvo::P<orvo::ISystem>& system = orvo::getSystem();
        if (system->exists(uri)) {
            system->deleteFilePermanently(uri);
        }
    } catch (...) {
        // A file that cannot be deleted is left; the next one is tried.
    }
}

} // namespace

CGraphBuilder::CGraphBuilder(JUXContext* context, std::int32_t passThrough)
    : m_context(context), m_passThrough(passThrough), m_vantelHandler(orvo::createObject<CVantelHandler>()),
      m_pluginSource(getPluginNodeSource())
{
}

// Takes this builder's status plug-ins out of the context before the objects behind them are let
// go.
CGraphBuilder::~CGraphBuilder()
{
    for (const auto& node : m_statusNodes) {
        if (JUXPlugin* plugin = jux_findPluginWithName(m_context, node->getName().c_str())) {
            // The name alone is not proof enough: another owner could have a plug-in of that name.
            // The user data was set from a CJUXStatusNode pointer, so the comparison casts to that
            // same type; with a pointer to the derived class the address could differ.
            if (jux_pluginGetUserData(plugin) ==
                static_cast<vantel::juxstatus::CJUXStatusNode*>(node.get())) {
                jux_removePlugin(m_context, plugin);
            }
            jux_release(plugin);
        }
    }
    m_statusNodes.clear();
    m_pluginNodes.clear();
}

void CGraphBuilder::setOutputFileUri(const orvo::IURI* uri)
{
    // The clone keeps later changes to the caller's URI out of the builder. Null clears the
    // setting.
    m_setOutputFileUri = uri ? uri->clone() : nullptr;
}

std::vector<orvo::P<orvo::IURI>> CGraphBuilder::getOutputFiles() const
{
    std::vector<orvo::P<orvo::IURI>> out;
    for (const auto& file : m_outputFiles) {
        out.push_back(file.uri);
    }
    return out;
}

void CGraphBuilder::deleteTemporaryFiles()
{
    for (const auto& uri : m_temporaryFiles) {
        deleteIfExists(uri.get());
    }
    // Entries are dropped even if their deletion failed, so a second call does not try them again.
    m_temporaryFiles.clear();
}

void CGraphBuilder::deleteOutputFiles()
{
    for (const auto& file : m_outputFiles) {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        // Looks at the disk again and compares with what addOutputFile saw. If inode 12 stood
        // there before and stands there now, the file is kept, even if its content was overwritten
        // in place. If 12 has become 40, or there was no file before, the present file came with
        // the build and is deleted.
        bool exists = fileIdentity(file.uri.get(), device, inode);
        // What stood there before the build is still there: not ours.
        if (exists && file.existed && device == file.device && inode == file.inode) {
            continue;
        }
        if (exists) {
            deleteIfExists(file.uri.get());
        }
    }
    m_outputFiles.clear();
}

void CGraphBuilder::addTemporaryFile(const orvo::IURI* uri)
{
    // Both passes name the same two-pass log.
    std::string text = escapedText(uri);
    for (const auto& known : m_temporaryFiles) {
        if (escapedText(known.get()) == text) {
            return;
        }
    }
    // Unlike setOutputFileUri this shares the caller's object instead of cloning it, so the URI
    // must not be altered afterwards.
    m_temporaryFiles.push_back(orvo::P<orvo::IURI>(const_cast<orvo::IURI*>(uri)));
}

// Call this before anything creates the file. The identity is taken here, and a file already made
// by the build would count as an earlier one and survive deleteOutputFiles.
void CGraphBuilder::addOutputFile(const orvo::IURI* uri)
{
    OutputFile file;
    file.uri = const_cast<orvo::IURI*>(uri);
    // Without a file device and inode are not filled in; deleteOutputFiles therefore tests existed
    // before it compares them.
    file.existed = fileIdentity(uri, file.device, file.inode);
    m_outputFiles.push_back(std::move(file));
}

void CGraphBuilder::connect(JUXGraph* graph, std::uint64_t a, std::uint64_t b, const char* failure)
{
    if (!jux_graphCreateConnection(graph, a, b)) {
        throw CError(CError::kCouldNotBuildGraph, failure, graph);
    }
}

std::uint64_t CGraphBuilder::createNode(JUXGraph* graph, const char* type, bool inBox)
{
    std::uint64_t node = inBox ? jux_graphDirectCreateNodeInBox(graph, type, nullptr)
                               : jux_graphDirectCreateNode(graph, type, nullptr);
    if (!node) {
        throw CError(CError::kCouldNotBuildGraph, format("Could not find %s node", type));
    }
    return node;
}

// Creates a node of the given type and finds its two ports by name. A missing node leaves both ids
// 0, so one test covers all three failures.
void CGraphBuilder::addConverter(JUXGraph* graph, const char* type, const char* inputName,
                                 const char* outputName, const char* failure, std::uint64_t& input,
                                 std::uint64_t& output)
{
    std::uint64_t node = jux_graphDirectCreateNode(graph, type, nullptr);
    input = node ? jux_graphFindNodePort(graph, node, inputName) : 0;
    output = node ? jux_graphFindNodePort(graph, node, outputName) : 0;
    if (!node || !input || !output) {
        throw CError(CError::kCouldNotBuildGraph, failure, graph);
    }
}

void CGraphBuilder::addImageConverter(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output)
{
    addConverter(graph, "ffmpeg05.imageconverter", "ffmpeg05.imageconvert.in", "ffmpeg05.imageconvert.out",
                 "Could not add imageconvertnode", input, output);
}

void CGraphBuilder::addImageResizer(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output)
{
    addConverter(graph, "ffmpeg05.imageresizer", "ffmpeg05.imageresize.in", "ffmpeg05.imageresize.out",
                 "Could not add imageresizenode", input, output);
}

void CGraphBuilder::addFrameRateConverter(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output)
{
    addConverter(graph, "framerateconvert", "framerateconvert.in", "framerateconvert.out",
                 "Could not add framerateconvertnode", input, output);
}

void CGraphBuilder::addAudioConverter(JUXGraph* graph, std::uint64_t& input, std::uint64_t& output)
{
    addConverter(graph, "ffmpeg05.audioconvert", "ffmpeg05.audioconvert.in", "ffmpeg05.audioconvert.out",
                 "Could not add audioconvertnode", input, output);
}

void CGraphBuilder::addStatusNode(JUXGraph* graph, vantel::juxstatus::IProcessListener* listener,
                                  std::uint64_t& input, std::uint64_t& output)
{
    // The number is the count of nodes kept so far: juxstatus.0, then juxstatus.1. The name serves
    // as plug-in name, node type and prefix of both port names.
    std::string name = format("juxstatus.%d", int(m_statusNodes.size()));
    auto node = orvo::createObject<vantel::juxstatus::CJUXStatusNodeRGB>(m_context, name);
    // Has to come before the graph node is created, because createNodeAndPorts gives the ports the
    // description filled in here.
    node->initPortDescription();
    node->setListener(listener);
    bool registered = node->isRegistered();
    // Only a node that registered its plug-in is ours to remove later.
    if (registered) {
        // Stored before the graph node is created, so that the destructor still removes the
        // plug-in if the throw below happens.
        m_statusNodes.push_back(node);
    }
    // JUX finds the plug-in by name and calls back into CJUXStatusNode::pluginCreateNode, which
    // makes the node and its ports.
    std::uint64_t id = registered ? jux_graphDirectCreateNode(graph, name.c_str(), nullptr) : 0;
    input = id ? jux_graphFindNodePort(graph, id, (name + ".in").c_str()) : 0;
    output = id ? jux_graphFindNodePort(graph, id, (name + ".out").c_str()) : 0;
    if (!id || !input || !output) {
        throw CError(CError::kCouldNotBuildGraph, "Could not add statusnode", graph);
    }
}

std::uint64_t CGraphBuilder::addAnimationNode(JUXGraph* graph, const VideoEncoderInfo& video,
                                              std::uintptr_t showContext)
{
    // Having no source is not an error here. The caller gets 0 and must check for it before
    // connecting.
    if (!m_pluginSource) {
        return 0;
    }
    PluginGraphRecord record{m_passThrough, graph, showContext};
    PluginShowRecord show;
    show.height = video.height;
    show.width = video.width;
    show.infile = video.infile;
    show.baseUri = video.baseUri;
    show.frameRateNum = video.frameRateNum;
    show.frameRateDen = video.frameRateDen;
    show.filterBaseUri = video.filterBaseUri;
    show.animationBaseUri = video.animationBaseUri;
    show.themeBaseUri = video.themeBaseUri;
    show.pixelAspectNum = video.pixelAspectNum;
    show.pixelAspectDen = video.pixelAspectDen;
    orvo::P<IPluginNode> node = m_pluginSource->getAnimationJUXNode(record, show);
    if (!node) {
        return 0;
    }
    // The port id returned below owns nothing, so the builder holds the node until its own
    // destruction.
    m_pluginNodes.push_back(node);
    return node->getOutputPort();
}

std::uint64_t CGraphBuilder::addAudioNode(JUXGraph* graph, const AudioEncoderInfo& audio,
                                          std::uintptr_t showContext)
{
    if (!m_pluginSource) {
        return 0;
    }
    PluginGraphRecord record{m_passThrough, graph, showContext};
    // Filled by position: the order must match the fields of PluginSoundRecord.
    PluginSoundRecord sound{audio.sampleRate, audio.bitrate, audio.infile, audio.baseUri};
    orvo::P<IPluginNode> node = m_pluginSource->getAudioJUXNode(record, sound);
    if (!node) {
        return 0;
    }
    m_pluginNodes.push_back(node);
    return node->getOutputPort();
}

} // namespace wem
