#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system temp folder, removed with everything in it
// when the object goes away. Tests that touch the file system work only here.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // path() / name as a UTF-8 string.
    std::string file(const std::string& name) const;
    // Writes bytes to path() / name and returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// Points TMPDIR, HOME, the XDG data and config folders, the registry and the
// key file into new folders below root, so that an application object under
// test touches nothing of the user's.
void usePrivateUserFolders(const std::filesystem::path& root);

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

} // namespace testsupport
