#pragma once

// The program's binding to the disc-authoring plug-in "vantelplugin.dll":
// loaded by name when made, each function looked up by name at every call.
// Used on the GUI thread.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

class wxString;
struct VantelDisplayInfo;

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
    // Loads the plug-in; halv::CError kind 9 "Could not load vantelplugin.dll"
    // when it cannot. The settings must outlive the handler.
    explicit CVantelHandler(const IVantelDisplaySettings& settings);
    ~CVantelHandler() override;
    CVantelHandler(const CVantelHandler&) = delete;
    CVantelHandler& operator=(const CVantelHandler&) = delete;

    // Native window handle; 0 for none.
    void setFocusWindow(std::uintptr_t window);
    // The decode-info store as XML text; empty when the plug-in gives none.
    wxString getDecodeInfoStoreXmlDebugInfo();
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
    void* m_module = nullptr;
};

} // namespace halv
