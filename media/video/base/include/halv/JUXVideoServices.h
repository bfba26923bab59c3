#pragma once

// What a video reader needs of the application: the output display, the
// media information of a file (from the disc-authoring plug-in), the video
// manager and the log. The application object registers one process-wide at
// its creation (setJUXVideoServices) and removes it at its end, so media
// needs nothing of the application layer; tests register their own.

#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>

namespace halv {

class CJUXVideoManager;

struct JUXVideoDisplay {
    // Square pixels.
    std::int32_t outputWidth = 0;
    // Width divided by height.
    double aspect = 0.0;
};

struct JUXVideoMedia {
    // The decoder node type, e.g. "kvo.avdecoder".
    wxString decoderName;
    // The module that has it, e.g. "kvo_avdecoder.dll".
    wxString decoderLibrary;
};

// Called from every thread that makes readers (the GUI thread, the thumbnail
// resolver, the cut detector): implementations serialise what needs it.
class IJUXVideoServices {
public:
    // May throw the binding's error.
    virtual JUXVideoDisplay queryDisplay() = 0;
    // The file is given as its stored text (the escaped file URI). False
    // when there is no media information for it.
    virtual bool readMediaInfo(const wxString& storedText, JUXVideoMedia& media) = 0;
    // The one manager, with a reference added.
    virtual orvo::P<CJUXVideoManager> getVideoManager() = 0;
    // An error line for the application log.
    virtual void logError(const wxString& text) = 0;

protected:
    ~IJUXVideoServices() = default;
};

// Not owned; null removes it. Set before the first reader is made.
void setJUXVideoServices(IJUXVideoServices* services);
// Null when none is registered.
IJUXVideoServices* getJUXVideoServices();

} // namespace halv
