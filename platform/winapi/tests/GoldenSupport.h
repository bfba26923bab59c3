#pragma once
// Snapshot files in the build's screenshots folder compared pixel by pixel
// with the golden files beside the tests.

#include "gdi32/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace goldentest {

inline std::string outputPath(const std::string& name)
{
    std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR);
    return std::string(VELMORA_TEST_OUTPUT_DIR) + "/" + name;
}

inline std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Compares the snapshot written to outputPath(name) with its golden file.
inline void expectMatchesGolden(const std::string& name)
{
    const std::string actual = outputPath(name);
    const std::string golden = std::string(VELMORA_GOLDEN_DIR) + "/" + name;
    const std::vector<char> a = fileBytes(actual);
    const std::vector<char> g = fileBytes(golden);
    ASSERT_FALSE(g.empty()) << "no golden file " << golden;
    auto pa = winapi::detail::readPng(a.data(), a.size());
    auto pg = winapi::detail::readPng(g.data(), g.size());
    ASSERT_TRUE(pa && pg);
    ASSERT_EQ(pa->width(), pg->width());
    ASSERT_EQ(pa->height(), pg->height());
    int differing = 0;
    for (int y = 0; y < pa->height(); ++y)
        for (int x = 0; x < pa->width(); ++x)
            differing += pa->row(y)[x] != pg->row(y)[x];
    EXPECT_EQ(differing, 0) << actual << " differs from " << golden;
}

} // namespace goldentest
