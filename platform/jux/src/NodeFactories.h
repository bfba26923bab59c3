// Factories of the built-in node types, one per behaviour.
#pragma once

#include "Media.h"

namespace jux {

// These factories share one signature so that nodeTypes() can keep them in a single table, each
// beside its module and type name. The caller owns the returned behaviour; n is passed as a plain
// pointer.
std::unique_ptr<NodeBehaviour> makeImageConverter(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeImageResizer(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeFrameRateConverter(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeAudioConverter(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeDecoder(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeEncoder(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeFfmpegMuxer(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeM2tsMuxer(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeFileWriter(JUXNode* n);
std::unique_ptr<NodeBehaviour> makeWmfEncoder(JUXNode* n);

} // namespace jux
