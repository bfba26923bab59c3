#pragma once

// The process-wide binding to the disc-authoring plug-in "vantelplugin.dll":
// contexts, messages, extractors and the rendering nodes of the media graph.
// It loads its own handle to the library when made and looks each function
// up by name at every call. Called from the GUI thread and from worker
// threads; the plug-in is safe to call from several threads, so the binding
// takes no lock.

#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/Context.h"
#include "vantel/Error.h"
#include "vantel/JUXNode.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

struct VantelShowRecord;
struct VantelSoundRecord;
struct VantelGraphRecord;

namespace vantel::wx::handler {

class CVantelHandler : public orvo::CObject {
public:
    // Loads the plug-in by absolute path (program folder, then ../lib);
    // wxutil::CWXError "Could not load vantelplugin.dll" when it cannot.
    CVantelHandler();
    ~CVantelHandler() override;
    CVantelHandler(const CVantelHandler&) = delete;
    CVantelHandler& operator=(const CVantelHandler&) = delete;

    // A native window handle (GtkWidget*); the plug-in ignores it.
    void setFocusWindow(std::uintptr_t window);
    // The calling thread's last plug-in error; none when nothing failed.
    orvo::P<vantel::IError> getLastError();

    orvo::P<vantel::IMessage> createMessage(std::int32_t kind);
    // Any kind (0 preview and renderer, 2 disc side); CVantelError with the
    // plug-in's last error when it gives none.
    orvo::P<vantel::IContext> createContext(std::int32_t kind);

    // Calls the plug-in with (0, context, show, flag1, flag2, listener);
    // none when it gives none (its reason is the last error).
    orvo::P<vantel::IAnimationExtractor> getAnimationExtractor(const VantelShowRecord* show,
                                                               vantel::IContext* context, std::int32_t flag1,
                                                               std::int32_t flag2,
                                                               vantel::IBufferedExtractorListener* listener);
    // Calls the plug-in with (0, context, sound, flag1, flag2).
    orvo::P<vantel::IAudioExtractor> getAudioExtractor(const VantelSoundRecord* sound,
                                                       vantel::IContext* context, std::int32_t flag1,
                                                       std::int32_t flag2);

    // The rendering nodes, made inside the record's graph; none when the
    // plug-in gives none.
    orvo::P<vantel::IJUXNode> getAnimationJUXNode(const VantelGraphRecord* graph,
                                                  const VantelShowRecord* show);
    orvo::P<vantel::IJUXNode> getAudioJUXNode(const VantelGraphRecord* graph, const VantelSoundRecord* sound);

protected:
    using Function = void (*)();
    // The named function; wxutil::CWXError "Could not find function in dll:
    // Functionname: <name>" when the plug-in has none.
    Function lookUp(const char* name) const;
    template <class F> F bind(const char* name) const { return reinterpret_cast<F>(lookUp(name)); }

private:
    void* m_module = nullptr;
};

// The process-wide binding, made on first use under the framework's
// singleton lock; wxutil::CWXError when the plug-in is missing (the next call
// tries again).
const orvo::P<CVantelHandler>& getVantelHandler();

// Passes the window to the process-wide binding.
void setFocusWindow(std::uintptr_t window);

} // namespace vantel::wx::handler
