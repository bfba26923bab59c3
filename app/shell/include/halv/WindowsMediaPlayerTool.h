#pragma once

// The probe of an installed Windows Media player: its path from the App
// Paths entry of the machine's registry and its file version. Executables
// on this platform carry no version block, so an installed player reads
// 0.0.0.0; the built-in Windows Media encoder does not need one.

#include "orvo/Object.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>

namespace halv {

class CWindowsMediaPlayerTool : public orvo::CObject {
public:
    struct Version {
        std::int32_t major = 0;
        std::int32_t minor = 0;
        std::int32_t build = 0;
        std::int32_t revision = 0;
    };

    CWindowsMediaPlayerTool();
    ~CWindowsMediaPlayerTool() override;

    // The default value of the machine's App Paths entry of "wmplayer.exe";
    // empty when there is none.
    wxFileName getPlayerPath() const;
    // All zeros when the player or its version block is missing.
    Version getFileVersion() const;
    // "major.minor.build.revision".
    wxString getVersionText() const;
};

} // namespace halv
