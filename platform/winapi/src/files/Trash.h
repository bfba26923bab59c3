#pragma once
// Internal: the freedesktop trash, where deletes with undo go.

#include "winapi/base.h"

#include <string>

namespace winapi::detail {

// The user's home trash: $XDG_DATA_HOME/Trash ($HOME/.local/share/Trash when
// unset). No trailing '/'.
std::string homeTrashFolder();

// Moves `path` (a file, folder or link; a link is moved itself) into the trash
// of its file system: the home trash when it lies on the same file system,
// else "<top of its file system>/.Trash-<uid>". Writes the info file first
// ("[Trash Info]", Path= escaped, DeletionDate= local time), then renames the
// item to a name that does not exist yet in the trash. Never deletes. False
// with the last error set.
bool moveToTrash(const std::string& path);

} // namespace winapi::detail
