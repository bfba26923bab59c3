/*
 * Binds the plug-in for the wx side of the program through one shared handler. Making the handler
 * loads the library and hands it the title and credits drawers, so that it can call back into the
 * program's drawing code; destroying it takes them out again before the library is freed. The
 * create and get methods call a plug-in function by name and wrap the returned object in an
 * adapter that owns its one reference.
 */
#include "PluginError.h"
#include "PluginLibrary.h"
#include "PluginObjects.h"
#include "TitleDrawer.h"
#include "graphics/WXError.h"
#include "orvo/Singleton.h"
#include "vantel/vantel.h"
#include "vantel/wx/VantelError.h"
#include "vantel/wx/VantelHandler.h"

#include <wx/string.h>

#include <utility>

namespace vantel::wx::handler {

namespace {

orvo::P<CVantelHandler> createHandler()
{
    return orvo::P<CVantelHandler>(new CVantelHandler(), orvo::takeOver);
}

} // namespace

// The base class gets empty texts because the getters below answer from the plug-in error or, for
// the message alone, from the given text.
CVantelError::CVantelError(orvo::P<vantel::IError> error, std::string text)
    : orvo::CError(orvo::String(""), orvo::String("")), m_error(std::move(error)), m_text(std::move(text))
{
}

orvo::P<orvo::CException> CVantelError::clone() const
{
    return orvo::P<orvo::CException>(new CVantelError(*this), orvo::takeOver);
}

const char* CVantelError::getWhat() const
{
    return m_error ? m_error->getWhat() : nullptr;
}

const char* CVantelError::getXML() const
{
    return m_error ? m_error->getXML() : nullptr;
}

const char* CVantelError::getMessage() const
{
    // Falls back to the stored text, whereas getWhat and getXML return null without a plug-in
    // error.
    return m_error ? m_error->getString() : m_text.c_str();
}

CVantelHandler::CVantelHandler()
{
    m_module = binding::loadPluginLibrary();
    // A constructor that throws gets no destructor call, so nothing is uninstalled or freed after
    // a failed load.
    if (!m_module)
        throw wxutil::CWXError(wxString::FromUTF8(binding::loadFailureText()));
    // The plug-in has no wx: it draws titles through the program's drawing
    // layer, on the thread that makes its nodes and extractors.
    if (auto install = reinterpret_cast<VantelSetTitleRendererFunction>(
            binding::findFunction(m_module, "Vantel_setTitleRenderer")))
        install(&drawTitleDocument, nullptr);
    // Looked up with findFunction and not lookUp, which would throw: a plug-in lacking this
    // function still loads, just without the drawer.
    if (auto install = reinterpret_cast<VantelSetCreditsRendererFunction>(
            binding::findFunction(m_module, "Vantel_setCreditsRenderer")))
        install(&drawCreditsDocument, nullptr);
}

CVantelHandler::~CVantelHandler()
{
    // Clears both drawers while the module is still loaded, since finding the functions needs it
    // and the plug-in should keep no pointer into the program.
    if (auto install = reinterpret_cast<VantelSetTitleRendererFunction>(
            binding::findFunction(m_module, "Vantel_setTitleRenderer")))
        install(nullptr, nullptr);
    if (auto install = reinterpret_cast<VantelSetCreditsRendererFunction>(
            binding::findFunction(m_module, "Vantel_setCreditsRenderer")))
        install(nullptr, nullptr);
    binding::freePluginLibrary(m_module);
}

CVantelHandler::Function CVantelHandler::lookUp(const char* name) const
{
    Function function = binding::findFunction(m_module, name);
    if (!function)
        throw wxutil::CWXError(wxString::FromUTF8(binding::missingFunctionText(name)));
    return function;
}

void CVantelHandler::setFocusWindow(std::uintptr_t window)
{
    bind<VantelSetFocusWindowFunction>("Vantel_setFocusWindow")(window);
}

orvo::P<vantel::IError> CVantelHandler::getLastError()
{
    // The returned error owns the reference the plug-in handed out.
    return adoptPluginError(bind<VantelGetLastErrorFunction>("Vantel_getLastError")());
}

orvo::P<vantel::IMessage> CVantelHandler::createMessage(std::int32_t kind)
{
    return adoptMessage(bind<VantelCreateMessageFunction>("Vantel_createMessage")(kind));
}

orvo::P<vantel::IContext> CVantelHandler::createContext(std::int32_t kind)
{
    VantelContext* context = bind<VantelCreateContextFunction>("Vantel_createContext")(kind, 0);
    // The last error is read straight after the failure, before any other plug-in call.
    if (!context)
        throw CVantelError(getLastError());
    return adoptContext(context);
}

orvo::P<vantel::IAnimationExtractor>
CVantelHandler::getAnimationExtractor(const VantelShowRecord* show, vantel::IContext* context,
                                      std::int32_t flag1, std::int32_t flag2,
                                      vantel::IBufferedExtractorListener* listener)
{
    // Bound before the bridge is made: if the function is missing, the exception leaves no bridge
    // behind unreleased.
    auto function = bind<VantelGetAnimationExtractorFunction>("Vantel_getAnimationExtractor");
    // The plug-in adds its own reference to the bridge when it keeps it.
    VantelBufferedExtractorListener* bridge = newListenerBridge(listener);
    VantelAnimationExtractor* extractor =
        function(0, context ? context->getHandle() : nullptr, show, flag1, flag2, bridge);
    // Gives back the caller's reference whether or not an extractor came out; a null listener made
    // no bridge. The bridge then lives on only through references the plug-in added.
    if (bridge)
        bridge->functions->release(bridge);
    // A null extractor is returned as none, not thrown as createContext does, so callers must
    // check.
    return adoptAnimationExtractor(extractor);
}

orvo::P<vantel::IAudioExtractor> CVantelHandler::getAudioExtractor(const VantelSoundRecord* sound,
                                                                   vantel::IContext* context,
                                                                   std::int32_t flag1, std::int32_t flag2)
{
    auto function = bind<VantelGetAudioExtractorFunction>("Vantel_getAudioExtractor");
    // A null context is passed on as a null handle, and a null result comes back as none.
    return adoptAudioExtractor(function(0, context ? context->getHandle() : nullptr, sound, flag1, flag2));
}

orvo::P<vantel::IJUXNode> CVantelHandler::getAnimationJUXNode(const VantelGraphRecord* graph,
                                                              const VantelShowRecord* show)
{
    // Both node getters pass the records through unchanged and return none when the plug-in
    // returns null.
    return adoptJUXNode(bind<VantelGetAnimationJUXNodeFunction>("Vantel_getAnimationJUXNode")(graph, show));
}

orvo::P<vantel::IJUXNode> CVantelHandler::getAudioJUXNode(const VantelGraphRecord* graph,
                                                          const VantelSoundRecord* sound)
{
    return adoptJUXNode(bind<VantelGetAudioJUXNodeFunction>("Vantel_getAudioJUXNode")(graph, sound));
}

// Supplies the handler that the free setFocusWindow below goes through, with createHandler as its
// maker.
ORVO_DEFINE_SINGLETON_ACCESSOR(CVantelHandler, getVantelHandler, &createHandler)

void setFocusWindow(std::uintptr_t window)
{
    getVantelHandler()->setFocusWindow(window);
}

} // namespace vantel::wx::handler
