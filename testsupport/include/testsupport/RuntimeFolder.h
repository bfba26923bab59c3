#pragma once

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace testsupport {

// Points XDG_RUNTIME_DIR at a fresh temporary folder for the whole test
// program (child processes inherit it), so the lock files and pipe sockets
// that tests create never pile up in the user's real runtime folder.
// Register it once per test program:
//   static auto* const runtime =
//       ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);
class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_dir = std::make_unique<TempDir>();
        ::setenv("XDG_RUNTIME_DIR", m_dir->path().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        m_dir.reset();
    }

private:
    std::unique_ptr<TempDir> m_dir;
};

} // namespace testsupport
