#pragma once

// What the application object's tests share: generated program folders and
// text conversions (private user folders: testsupport::ScopedUserFolders).

#include <wx/string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

// The folders a program folder must have, in the order they are checked.
const std::vector<std::string>& requiredFolders();

// A program folder with every required folder (except `missing`, when not
// empty), an en-us help book and halv.xrc.
std::filesystem::path makeProgramFolder(const std::filesystem::path& parent, const std::string& missing = {});

// Writes a help book: project, contents and the pages (name, body).
void writeHelpBook(const std::filesystem::path& book, const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& pages);

wxString toWx(const std::filesystem::path& path);
std::string utf8(const wxString& text);

} // namespace apptest
