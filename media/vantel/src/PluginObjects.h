#pragma once

// The C++ faces of the plug-in's C objects. Each adapter takes over the one
// reference it is made with and gives it back once when it is destroyed.

#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/Context.h"
#include "vantel/FileTypes.h"
#include "vantel/JUXNode.h"
#include "vantel/vantel.h"

#include "orvo/SmartPointers.h"

namespace vantel {

// Each takes over `object` and is none for null.
orvo::P<IContext> adoptContext(VantelContext* object);
orvo::P<IMessage> adoptMessage(VantelMessage* object);
orvo::P<IJUXNode> adoptJUXNode(VantelJUXNode* object);
orvo::P<IAnimationExtractor> adoptAnimationExtractor(VantelAnimationExtractor* object);
orvo::P<IAudioExtractor> adoptAudioExtractor(VantelAudioExtractor* object);
orvo::P<IFileTypeEnumerator> adoptFileTypeEnumerator(VantelFileTypeEnumerator* object);

// A plug-in listener over the program's: a C object with one reference for
// the caller, which keeps a reference to `listener`. Null for null.
VantelBufferedExtractorListener* newListenerBridge(IBufferedExtractorListener* listener);

} // namespace vantel
