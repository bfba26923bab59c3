#pragma once

// The apply step of a load: a project the reader has read in full goes into
// the open editor on the GUI thread. The caller empties the track list and
// the music first and lays the track list out afterwards.

#include <wx/arrstr.h>
#include <wx/string.h>

namespace vantel {
class IDecoderProgress;
}

namespace halv {

class CMusicManager;
class CPluginManager;
class CSlideshowTrackListBox;
struct ProjectModel;

// What could not be taken over; the rest of the project was.
struct ProjectApplyFailures {
    // The message of the music manager naming the music files that could not
    // be opened; empty when every file was.
    wxString musicErrorText;
    // Names (with extension) of clips that are no usable video.
    wxArrayString clips;
};

// The track items in file order (pictures with rotation, auto-resize flag and
// custom motion; clips with offset, length and cuts, read through
// `progress`, which may be null; transitions of installed plug-ins), the
// subtitles whose documents were made (CSettingsReader::readDocuments), and
// the music in order. No relayout. GUI thread.
ProjectApplyFailures applyProjectModel(const ProjectModel& model, const CPluginManager& plugins,
                                       CSlideshowTrackListBox& trackList, CMusicManager& music,
                                       vantel::IDecoderProgress* progress);

} // namespace halv
