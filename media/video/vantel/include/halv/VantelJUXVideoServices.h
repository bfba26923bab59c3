#pragma once

// The video readers' services over the disc-authoring plug-in binding: the
// display information and each file's media information come from the
// application's halv::CVantelHandler, which is called under one lock since
// readers are made on the GUI thread and on workers. The application object
// makes one with its handler, manager and log and registers it with
// halv::setJUXVideoServices.

#include "halv/JUXVideoServices.h"

#include <mutex>

namespace wxutil {
class ILogManager;
}

namespace halv {

class CVantelHandler;

class CVantelJUXVideoServices : public IJUXVideoServices {
public:
    // The log may be null; it must outlive the services.
    CVantelJUXVideoServices(orvo::P<CVantelHandler> handler, orvo::P<CJUXVideoManager> manager,
                            wxutil::ILogManager* log);
    ~CVantelJUXVideoServices();
    CVantelJUXVideoServices(const CVantelJUXVideoServices&) = delete;
    CVantelJUXVideoServices& operator=(const CVantelJUXVideoServices&) = delete;

    // queryDisplayInfo's output width and display aspect.
    JUXVideoDisplay queryDisplay() override;
    // readMediaInfoEx with width and height 0, time 0, flags 1 and no
    // listener: the video decoder's name and library.
    bool readMediaInfo(const wxString& storedText, JUXVideoMedia& media) override;
    orvo::P<CJUXVideoManager> getVideoManager() override;
    // An error line with the category "halv".
    void logError(const wxString& text) override;

private:
    std::mutex m_mutex;
    orvo::P<CVantelHandler> m_handler;
    orvo::P<CJUXVideoManager> m_manager;
    wxutil::ILogManager* m_log;
};

} // namespace halv
