/*
 * Gives tests their own place on disk: a uniquely named folder tied to an object's life, user
 * folders redirected through environment variables, and a reader for whole files.
 */
#include "testsupport/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the name of the folder it made.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const
{
    return (m_path / name).string();
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::string p = file(name);
    // Binary mode keeps the bytes as given. Folders within `name` must exist already, as the
    // stream makes none.
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p;
}

// The variables stay set for the rest of the process. The four folders are made here; the registry
// and key files are only named.
void usePrivateUserFolders(const std::filesystem::path& root)
{
    for (const char* sub : {"tmp", "home", "data", "config"}) {
        std::filesystem::create_directories(root / sub);
    }
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("VELMORA_REGISTRY_DB", (root / "registry.db").c_str(), 1);
    ::setenv("VELMORA_KEY_FILE", (root / "protection.key").c_str(), 1);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace testsupport
