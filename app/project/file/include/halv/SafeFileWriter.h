#pragma once

// Crash-safe replacement of a file: the bytes go to a temporary file beside
// the target (".<name>.tmp"), every write is checked, the file is flushed to
// the disk, renamed over the target and the folder entry flushed too. A kill
// at any moment leaves the old or the new file; a full disk is an error. On
// failure the temporary file is removed and the target is untouched. Used
// for project files and the automatic backup. Any thread.

#include <wx/string.h>

#include <string>

namespace halv {

// True when the target holds the bytes. On failure `error` names the step,
// the path and the system's reason.
bool writeFileSafely(const wxString& path, const std::string& bytes, wxString& error);

// The temporary file writeFileSafely uses for the target.
wxString safeWriteTemporaryPath(const wxString& path);

} // namespace halv
