#pragma once

// The main frame's texts around the project file: the window title and the
// file dialogs' wildcards. Plain functions of their inputs.

#include <wx/string.h>

namespace halv {

// "Corvanta Velmora - <type>", then " (<path>)" when a project file exists
// (an empty path: none), then "*" while modified.
wxString formatProjectWindowTitle(const wxString& typeText, const wxString& existingFilePath, bool modified);

// "<type> (*<ext>)|*<ext>|<All files> (*.*)|*.*" for the open dialog.
wxString formatProjectFileFilter(const wxString& typeText, const wxString& extension);

// The save dialog's wildcard: the same with "*" in front.
wxString formatProjectSaveWildcard(const wxString& typeText, const wxString& extension);

} // namespace halv
