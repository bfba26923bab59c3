/*
 * Gives the program a C++ view of the plug-in's C functions. The handler loads the library when it
 * is made and frees it when it is destroyed; in between, functions are found by name and a missing
 * one throws. Texts, extension lists and media information are copied into the program's own types
 * and their plug-in objects released at once, while the file type enumerator and the display info
 * stay alive inside wrappers that own the reference. Depending on the call, a null result becomes
 * an empty value or an exception built from the plug-in's last error.
 */
#include "halv/VantelHandler.h"

#include "PluginError.h"
#include "PluginLibrary.h"
#include "PluginObjects.h"
#include "halv/Error.h"
#include "halv/VantelDisplaySettings.h"
#include "halv/VantelError.h"
#include "orvo/String.h"
#include "vantel/DecoderProgress.h"
#include "vantel/vantel.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"

#include <wx/log.h>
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
    // Gives back the reference taken over in the constructor. There is no null check here, so the
    // constructor must be given a real object, as queryDisplayInfo makes sure of.
    m_info->functions->release(m_info);
}

std::int32_t CVantelHandlerDisplaySystemInfo::getOutputWidth() const
{
    return m_info->functions->getWidth(m_info);
}

double CVantelHandlerDisplaySystemInfo::getFrameDuration() const
{
    // The reciprocal of the rate in floating point: 25 frames a second give 0.04 seconds.
    return 1.0 / m_info->functions->getFrameRate(m_info);
}

double CVantelHandlerDisplaySystemInfo::getDisplayAspect() const
{
    return m_info->functions->getDisplayAspect(m_info);
}

CVantelHandler::CVantelHandler(const IVantelDisplaySettings& settings, wxutil::ILogManager* log)
    : m_settings(settings), m_log(log)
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

// Throws rather than returning null, so the result can be called without a check.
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

namespace {

// The text object's UTF-8 as a wx text; releases it.
wxString takeText(VantelText* text)
{
    if (!text) {
        return wxString();
    }
    const char* bytes = text->functions->getText(text);
    const size_t length = text->functions->getLength(text);
    wxString result;
    // fromUTF8 takes its length as an int, so a longer text yields an empty result instead of a
    // cut-off length; the object is released either way.
    if (bytes && length <= static_cast<size_t>(INT32_MAX)) {
        result = wxutil::toWxString(orvo::String::fromUTF8(bytes, static_cast<int>(length)));
    }
    // Must stay after the conversion, because the bytes were obtained from this object.
    text->functions->release(text);
    return result;
}

// Code-page (Latin-1) texts of a null-terminated list.
wxArrayString codePageList(const char* const* list)
{
    wxArrayString result;
    // A null list gives an empty array, and the first null entry ends the walk.
    for (; list && *list; ++list) {
        result.Add(wxString(*list, wxConvISO8859_1));
    }
    return result;
}

// A plain C++ listener seen by the plug-in during one call.
class ProgressBridge : public VantelDecoderProgress {
public:
    // The plug-in sees only the C base with its function table; onProgress casts the pointer back
    // to reach the listener. The cast holds because this table is installed by this class alone.
    explicit ProgressBridge(vantel::IDecoderProgress& listener) : m_listener(listener) { functions = &table; }

private:
    // Fills the first two table slots and counts nothing: the bridge belongs to readMediaInfoEx,
    // which destroys it on return, so the plug-in must not use it after the call.
    static std::uint32_t keep(VantelDecoderProgress*) { return 1; }
    // No exception crosses into the plug-in: a failing listener stops the probe.
    static std::int32_t onProgress(VantelDecoderProgress* self, std::int32_t progress, const char* decoder,
                                   const char* port)
    {
        try {
            return static_cast<ProgressBridge*>(self)->m_listener.onDecoderProgress(progress, decoder, port);
        } catch (...) {
            return vantel::IDecoderProgress::kStop;
        }
    }
    static constexpr VantelDecoderProgressFunctions table = {&keep, &keep, &onProgress};

    vantel::IDecoderProgress& m_listener;
};

bool sameIgnoringCase(const wxString& a, const wxString& b)
{
    return a.CmpNoCase(b) == 0;
}

} // namespace

void CVantelHandler::setGraphicsAdapter(std::int32_t adapter)
{
    bind<VantelSetGraphicsAdapterFunction>("Vantel_setGraphicsAdapter")(adapter);
}

std::int32_t CVantelHandler::checkGraphicsAdapter()
{
    return bind<VantelCheckGraphicsAdapterFunction>("Vantel_checkGraphicsAdapter")();
}

wxString CVantelHandler::getGraphicsInfo()
{
    return takeText(bind<VantelGetGraphicsInfoFunction>("Vantel_getGraphicsInfo")());
}

wxString CVantelHandler::getDecodeInfoStoreXmlDebugInfo()
{
    return takeText(
        bind<VantelGetDecodeInfoStoreXMLDebugInfoFunction>("Vantel_getDecodeInfoStoreXMLDebugInfo")(0));
}

wxArrayString CVantelHandler::getValidExtensions1()
{
    VantelValidExtensions* lists = bind<VantelGetValidExtensionsFunction>("Vantel_getValidExtensions")();
    if (!lists) {
        return wxArrayString();
    }
    // The strings are copied into the result before the lists that supplied them are released.
    wxArrayString result = codePageList(lists->functions->getMediaExtensions(lists));
    lists->functions->release(lists);
    return result;
}

wxArrayString CVantelHandler::getValidExtensions2()
{
    VantelValidExtensions* lists = bind<VantelGetValidExtensionsFunction>("Vantel_getValidExtensions")();
    if (!lists) {
        return wxArrayString();
    }
    wxArrayString result = codePageList(lists->functions->getPictureExtensions(lists));
    lists->functions->release(lists);
    return result;
}

orvo::P<vantel::IFileTypeEnumerator> CVantelHandler::enumerateFileTypes()
{
    VantelFileTypeEnumerator* enumerator =
        bind<VantelEnumerateFileTypesFunction>("Vantel_enumerateFileTypes")();
    // The reason is fetched right after the failed call, before another plug-in call could replace
    // it.
    if (!enumerator) {
        throw CVantelError(
            vantel::adoptPluginError(bind<VantelGetLastErrorFunction>("Vantel_getLastError")()));
    }
    return vantel::adoptFileTypeEnumerator(enumerator);
}

// Puts the built-in extensions first and then the plug-in's additional ones; defaultCount marks
// the boundary. For category 0 the count is 3, and if the plug-in reports ".MP3" and ".ogg" as
// audio, only ".ogg" is added, as the fourth entry.
void CVantelHandler::getFileTypes(std::int32_t category, std::int32_t& defaultCount,
                                  wxArrayString& extensions)
{
    static const char* const audio[] = {".mp3", ".wma", ".wav"};
    static const char* const video[] = {".wmv", ".avi", ".mpeg", ".mpg", ".vob", ".asf"};
    static const char* const pictures[] = {".bmp", ".ico", ".jpg", ".jif",  ".jpeg", ".jpe",
                                           ".png", ".tga", ".tif", ".tiff", ".gif",  ".psd"};
    extensions.Clear();
    std::int32_t pluginCategory = 0;
    const auto seed = [&](const auto& defaults, std::int32_t code) {
        for (const char* extension : defaults) {
            extensions.Add(extension);
        }
        pluginCategory = code;
    };
    switch (category) {
    case 0:
        seed(audio, vantel::IFileTypeEnumerator::kAudio);
        break;
    case 1:
        seed(video, vantel::IFileTypeEnumerator::kVideo);
        break;
    case 2:
        seed(pictures, vantel::IFileTypeEnumerator::kPicture);
        break;
    // An unknown category seeds nothing, so defaultCount becomes 0 and the plug-in's entries are
    // compared with code 0.
    default:
        break;
    }
    // Has to be taken before the plug-in's entries are added, or it would count those too.
    defaultCount = static_cast<std::int32_t>(extensions.GetCount());

    try {
        orvo::P<vantel::IFileTypeEnumerator> enumerator = enumerateFileTypes();
        enumerator->reset();
        std::u16string extension;
        std::int32_t itemCategory = 0;
        while (enumerator->next(extension, itemCategory)) {
            if (itemCategory != pluginCategory) {
                continue;
            }
            const wxString text = wxutil::toWxString(orvo::String(extension.c_str()));
            bool known = false;
            // Compares with the list as it grows, so an extension the plug-in reports twice is
            // also added once.
            for (const wxString& present : extensions) {
                known = known || sameIgnoringCase(present, text);
            }
            if (!known) {
                extensions.Add(text);
            }
        }
    } catch (...) {
        // A failure costs only the entries not yet read: the defaults and whatever was already
        // added stay in the list. The log is optional.
        if (m_log) {
            m_log->logInfo("halv", "exception during fetching of filetypes in vantel");
        }
    }
}

// Probes a file and returns its description, or an empty pointer when the plug-in finds nothing or
// the result fails the licence flags. The given width and height also serve as fallback size for
// the info object.
orvo::P<CVantelHandlerMovieInfo> CVantelHandler::readMediaInfoEx(const char* path, std::int32_t width,
                                                                 std::int32_t height, double time,
                                                                 std::int32_t flags,
                                                                 vantel::IDecoderProgress* listener)
{
    auto read = bind<VantelReadMediaInfoExFunction>("Vantel_readMediaInfoEx");
    std::unique_ptr<ProgressBridge> bridge;
    if (listener) {
        bridge = std::make_unique<ProgressBridge>(*listener);
    }
    // Zeroed first, so any field not set below reaches the plug-in as zero.
    VantelMediaInfoRequest request{};
    request.size = sizeof request;
    request.path = path;
    request.width = width;
    request.height = height;
    request.flags = flags;
    request.time = time;
    // Null when no listener was given. The bridge is a local, so it outlives the read call below.
    request.listener = bridge.get();
    VantelMediaInfo* media = read(&request);
    if (!media) {
        return orvo::P<CVantelHandlerMovieInfo>();
    }
    orvo::P<CVantelHandlerMovieInfo> info;
    try {
        // The constructor parses the text and copies the pixels, which is why the media object can
        // be released afterwards. If it throws, the handler below releases the media object before
        // passing the exception on.
        info = orvo::P<CVantelHandlerMovieInfo>(
            new CVantelHandlerMovieInfo(media->functions->getText(media),
                                        media->functions->getThumbnail(media), width, height),
            orvo::takeOver);
    } catch (...) {
        media->functions->release(media);
        throw;
    }
    media->functions->release(media);

    wxLogDebug("Used decoder: %s\n%s\n", info->getAudioDecoderName(),
               info->isAudioLicenseFree() ? "true" : "false");
    // The flags are checked again on the result: with the video flag set, a video decoder entry
    // without a "licensefree" attribute reads as 0 and the whole info is dropped.
    if (((flags & VANTEL_MEDIAINFO_LICENSEFREE_VIDEO) && !info->isVideoLicenseFree()) ||
        ((flags & VANTEL_MEDIAINFO_LICENSEFREE_AUDIO) && !info->isAudioLicenseFree())) {
        return orvo::P<CVantelHandlerMovieInfo>();
    }
    return info;
}

orvo::P<CVantelHandlerDisplaySystemInfo> CVantelHandler::queryDisplayInfo()
{
    // The settings are read anew for each query, so a change to them shows in the next one.
    VantelDisplayInfo* info = bind<VantelQueryDisplayInfoFunction>("Vantel_queryDisplayInfo")(
        m_settings.getDiscFormat(), m_settings.getDisplayNorm(), m_settings.getAspectRatio());
    if (!info) {
        throw CVantelError(
            vantel::adoptPluginError(bind<VantelGetLastErrorFunction>("Vantel_getLastError")()));
    }
    // From here the wrapper owns the plug-in's reference and releases it in its destructor.
    return orvo::P<CVantelHandlerDisplaySystemInfo>(new CVantelHandlerDisplaySystemInfo(info),
                                                    orvo::takeOver);
}

} // namespace halv
