#pragma once

// The program's binding to the disc-authoring plug-in "vantelplugin.dll":
// loaded by name when made, each function looked up by name at every call.
// Used on the GUI thread.
//
// Every object the plug-in hands back is released exactly once.

#include "halv/VantelHandlerMovieInfo.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "vantel/FileTypes.h"

#include <wx/arrstr.h>

#include <cstdint>

class wxString;
struct VantelDisplayInfo;

namespace vantel {
class IDecoderProgress;
}
namespace wxutil {
class ILogManager;
}

namespace halv {

class IVantelDisplaySettings;

// The output display of the current norm and aspect; owns the plug-in's
// display-info object and releases it once.
class CVantelHandlerDisplaySystemInfo : public orvo::CObject {
public:
    // Takes over the object's reference; must not be null.
    explicit CVantelHandlerDisplaySystemInfo(VantelDisplayInfo* info);
    ~CVantelHandlerDisplaySystemInfo() override;
    CVantelHandlerDisplaySystemInfo(const CVantelHandlerDisplaySystemInfo&) = delete;
    CVantelHandlerDisplaySystemInfo& operator=(const CVantelHandlerDisplaySystemInfo&) = delete;

    // Square pixels.
    std::int32_t getOutputWidth() const;
    // Seconds: 1 / frame rate.
    double getFrameDuration() const;
    // Width divided by height.
    double getDisplayAspect() const;

private:
    VantelDisplayInfo* m_info;
};

class CVantelHandler : public orvo::CObject {
public:
    // Loads the plug-in by absolute path (the program's folder, then its
    // ../lib); halv::CError kind 9 "Could not load vantelplugin.dll" when it
    // cannot. The settings and the log (may be null) must outlive the handler.
    explicit CVantelHandler(const IVantelDisplaySettings& settings, wxutil::ILogManager* log = nullptr);
    ~CVantelHandler() override;
    CVantelHandler(const CVantelHandler&) = delete;
    CVantelHandler& operator=(const CVantelHandler&) = delete;

    // Native window handle; 0 for none.
    void setFocusWindow(std::uintptr_t window);
    // 0 hardware, 1 software.
    void setGraphicsAdapter(std::int32_t adapter);
    // 0: the chosen adapter is unusable.
    std::int32_t checkGraphicsAdapter();
    // The renderer's description; empty when the plug-in gives none.
    wxString getGraphicsInfo();
    // The decode-info store as XML text; empty when the plug-in gives none.
    wxString getDecodeInfoStoreXmlDebugInfo();
    // The extensions of media files (1) and of pictures (2), from the
    // plug-in's code-page texts; empty when it gives none.
    wxArrayString getValidExtensions1();
    wxArrayString getValidExtensions2();
    // The plug-in's file types; halv::CVantelError with its last error when
    // it gives none.
    virtual orvo::P<vantel::IFileTypeEnumerator> enumerateFileTypes();
    // Category 0 audio, 1 video, 2 pictures: the category's defaults (their
    // number into `defaultCount`), then every further extension the plug-in
    // reads, compared without regard to case. A plug-in failure is logged
    // and leaves what the list has.
    void getFileTypes(std::int32_t category, std::int32_t& defaultCount, wxArrayString& extensions);
    // The media information of a file (UTF-8 path or "file:" URI), its
    // thumbnail fitted into width × height; none when the plug-in cannot
    // read it (no error is raised) or when flag 1 (2) asks for a licence-free
    // video (audio) decoder that the file does not have. The listener (may
    // be null) is called on this thread during the call.
    orvo::P<CVantelHandlerMovieInfo> readMediaInfoEx(const char* path, std::int32_t width,
                                                     std::int32_t height, double time, std::int32_t flags,
                                                     vantel::IDecoderProgress* listener);
    // For the settings' disc format, norm and aspect; halv::CVantelError
    // with the plug-in's last error when it gives none.
    orvo::P<CVantelHandlerDisplaySystemInfo> queryDisplayInfo();

    static const char* const kLibraryName;

protected:
    using Function = void (*)();
    // The named function; halv::CError kind 9 "Could not find function in
    // dll: Functionname: <name>" when the plug-in has none.
    Function lookUp(const char* name) const;
    template <class F> F bind(const char* name) const { return reinterpret_cast<F>(lookUp(name)); }

private:
    const IVantelDisplaySettings& m_settings;
    wxutil::ILogManager* m_log;
    void* m_module = nullptr;
};

} // namespace halv
