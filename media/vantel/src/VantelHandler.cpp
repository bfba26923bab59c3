#include "halv/VantelHandler.h"

#include "PluginError.h"
#include "PluginLibrary.h"
#include "halv/Error.h"
#include "halv/VantelDisplaySettings.h"
#include "halv/VantelError.h"
#include "orvo/String.h"
#include "vantel/vantel.h"
#include "wxutil/WxString.h"

#include <wx/string.h>

#include <string>

namespace halv {

namespace {

wxString fromUtf8(const std::string& text)
{
    return wxutil::toWxString(orvo::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

} // namespace

const char* const CVantelHandler::kLibraryName = "vantelplugin.dll";

CVantelHandlerDisplaySystemInfo::CVantelHandlerDisplaySystemInfo(VantelDisplayInfo* info) : m_info(info) {}

CVantelHandlerDisplaySystemInfo::~CVantelHandlerDisplaySystemInfo()
{
    m_info->functions->release(m_info);
}

std::int32_t CVantelHandlerDisplaySystemInfo::getOutputWidth() const
{
    return m_info->functions->getWidth(m_info);
}

double CVantelHandlerDisplaySystemInfo::getFrameDuration() const
{
    return 1.0 / m_info->functions->getFrameRate(m_info);
}

double CVantelHandlerDisplaySystemInfo::getDisplayAspect() const
{
    return m_info->functions->getDisplayAspect(m_info);
}

CVantelHandler::CVantelHandler(const IVantelDisplaySettings& settings) : m_settings(settings)
{
    m_module = vantel::binding::loadPluginLibrary();
    if (!m_module) {
        throw CError(CError::kPluginLibraryMissing, fromUtf8(vantel::binding::loadFailureText()));
    }
}

CVantelHandler::~CVantelHandler()
{
    vantel::binding::freePluginLibrary(m_module);
}

CVantelHandler::Function CVantelHandler::lookUp(const char* name) const
{
    Function function = vantel::binding::findFunction(m_module, name);
    if (!function) {
        throw CError(CError::kPluginLibraryMissing, fromUtf8(vantel::binding::missingFunctionText(name)));
    }
    return function;
}

void CVantelHandler::setFocusWindow(std::uintptr_t window)
{
    bind<VantelSetFocusWindowFunction>("Vantel_setFocusWindow")(window);
}

wxString CVantelHandler::getDecodeInfoStoreXmlDebugInfo()
{
    VantelText* text =
        bind<VantelGetDecodeInfoStoreXMLDebugInfoFunction>("Vantel_getDecodeInfoStoreXMLDebugInfo")(0);
    if (!text) {
        return wxString();
    }
    const char* bytes = text->functions->getText(text);
    const size_t length = text->functions->getLength(text);
    wxString result;
    if (bytes && length <= static_cast<size_t>(INT32_MAX)) {
        result = wxutil::toWxString(orvo::String::fromUTF8(bytes, static_cast<int>(length)));
    }
    text->functions->release(text);
    return result;
}

orvo::P<CVantelHandlerDisplaySystemInfo> CVantelHandler::queryDisplayInfo()
{
    VantelDisplayInfo* info = bind<VantelQueryDisplayInfoFunction>("Vantel_queryDisplayInfo")(
        m_settings.getDiscFormat(), m_settings.getDisplayNorm(), m_settings.getAspectRatio());
    if (!info) {
        throw CVantelError(
            vantel::adoptPluginError(bind<VantelGetLastErrorFunction>("Vantel_getLastError")()));
    }
    return orvo::P<CVantelHandlerDisplaySystemInfo>(new CVantelHandlerDisplaySystemInfo(info),
                                                    orvo::takeOver);
}

} // namespace halv
