#pragma once

// What the application object's tests share: a private environment (temp,
// data and config folders, registry store and protection key in one
// temporary folder) and generated program folders.

#include "testsupport/TempDir.h"

#include <wx/string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

// The folders a program folder must have, in the order they are checked.
const std::vector<std::string>& requiredFolders();

// Points TMPDIR, XDG_DATA_HOME, XDG_CONFIG_HOME, the registry store and the
// protection key into its own temporary folder for its lifetime.
class PrivateEnvironment {
public:
    PrivateEnvironment();
    ~PrivateEnvironment();
    PrivateEnvironment(const PrivateEnvironment&) = delete;
    PrivateEnvironment& operator=(const PrivateEnvironment&) = delete;

    const std::filesystem::path& root() const { return m_dir.path(); }
    // TMPDIR's private temp folder ("velmora-<uid>") with "kvo_tmp".
    std::filesystem::path kvoTmp() const;

private:
    testsupport::TempDir m_dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// A program folder with every required folder (except `missing`, when not
// empty), an en-us help book and halv.xrc.
std::filesystem::path makeProgramFolder(const std::filesystem::path& parent, const std::string& missing = {});

// Writes a help book: project, contents and the pages (name, body).
void writeHelpBook(const std::filesystem::path& book, const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& pages);

wxString toWx(const std::filesystem::path& path);
std::string utf8(const wxString& text);

} // namespace apptest
