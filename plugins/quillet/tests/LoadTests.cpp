/*
 * Checks that the transition description and the built libquillet.so belong together, and that the
 * library can be driven from store creation to release. The first test parses the description with
 * TinyXML, takes the file name from its sequence element and loads that file through
 * MFilterLibrary. The second looks up the exported names directly with dlsym, then composes one
 * frame halfway through a transition and samples pixels on both sides of the row boundary.
 */
#include "MFilterLibrary.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dlfcn.h>
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The library's transition description, read the way the effect catalogue
// reads it; returns the "src" of its sequence (the filter library's file name).
std::string sequenceSource()
{
    TiXmlDocument document;
    // EXPECT rather than ASSERT, because the fatal macros return void and cannot be used in a
    // function with a result. Execution goes on after a failed check, which is why the pointers
    // below are tested again before use.
    EXPECT_TRUE(document.LoadFile(QUILLET_DESCRIPTION, TIXML_ENCODING_UTF8)) << QUILLET_DESCRIPTION;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return {};
    EXPECT_STREQ(root->Value(), "transitionfile");

    const TiXmlElement* name = root->FirstChildElement("name");
    EXPECT_NE(name, nullptr);
    if (name) {
        // The -1 start values fail the checks below, so a missing or non-numeric attribute cannot
        // pass as 0.
        int specialUse = -1;
        int useOnly = -1;
        EXPECT_EQ(TIXML_SUCCESS, name->QueryIntAttribute("specialuse", &specialUse));
        EXPECT_EQ(TIXML_SUCCESS, name->QueryIntAttribute("useonly", &useOnly));
        EXPECT_EQ(specialUse, 0) << "an ordinary transition";
        EXPECT_TRUE(useOnly == 0 || useOnly == 2) << "offered in the slideshow transition lists";
        EXPECT_NE(name->Attribute("textid"), nullptr);
        EXPECT_NE(name->Attribute("text"), nullptr);
    }
    // Without params hide="false" the catalogue drops the transition.
    const TiXmlElement* params = root->FirstChildElement("params");
    EXPECT_NE(params, nullptr);
    if (params) {
        const char* hide = params->Attribute("hide");
        // A missing hide attribute fails as well; any value other than "true", in whatever letter
        // case, passes.
        EXPECT_TRUE(hide && strcasecmp(hide, "true") != 0);
    }

    const TiXmlElement* sequence = root->FirstChildElement("sequence");
    const char* src = sequence ? sequence->Attribute("src") : nullptr;
    EXPECT_NE(src, nullptr);
    return src ? src : "";
}

TEST(QuilletLoad, DescriptionNamesTheBuiltLibraryBesideIt)
{
    const std::string src = sequenceSource();
    // A plain library file name, looked up only in the description's folder.
    EXPECT_EQ(src, "libquillet.so");
    EXPECT_EQ(src.find('/'), std::string::npos);

    MFilterLibrary library;
    std::string error;
    EXPECT_TRUE(library.load(std::string(QUILLET_FOLDER) + "/" + src, error)) << error;
}

TEST(QuilletLoad, TenFunctionsDriveAFrameInTheRenderersOrder)
{
    // Opened directly, apart from MFilterLibrary, so that the names in kFunctionNames are checked;
    // load() uses its own literals.
    void* handle = dlopen(builtQuilletPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : MFilterLibrary::kFunctionNames)
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    dlclose(handle);

    MFilterLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load(builtQuilletPath(), error)) << error;

    // A frame of the preview's size, B,G,R,A: outgoing picture blue, incoming red.
    constexpr int32_t width = 320;
    constexpr int32_t height = 180;
    const std::vector<uint32_t> outgoing(width * height, 0xFF0000FF);
    const std::vector<uint32_t> incoming(width * height, 0xFFFF0000);

    MFilterInfoStore* store = nullptr;
    ASSERT_EQ(0, lib.initInfoStore(&store));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(0, lib.setParam(store, "duration", "1.5"));
    EXPECT_EQ(0, lib.setParam(store, "width", "320"));
    EXPECT_EQ(0, lib.setParam(store, "height", "180"));
    ASSERT_EQ(0, lib.open(store)) << lib.getLastError(store);
    ASSERT_EQ(2, lib.getInputCount(store));
    ASSERT_EQ(0, lib.setInputImage(store, 0, 0, 0, width, height, outgoing.data(), width * 4))
        << lib.getLastError(store);
    ASSERT_EQ(0, lib.setInputImage(store, 1, 0, 0, width, height, incoming.data(), width * 4))
        << lib.getLastError(store);

    // 0.75 s of 1.5 s: the top 90 rows are the incoming picture.
    void* frame = nullptr;
    int32_t lineStep = 0;
    ASSERT_EQ(0, lib.beginReadFrame(store, 0.75, &frame, &lineStep)) << lib.getLastError(store);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(lineStep, width * 4);
    const auto* pixels = static_cast<const uint32_t*>(frame);
    EXPECT_EQ(pixels[0], 0xFFFF0000);
    // 0.75 / 1.5 x 180 = 90, so row 89 is the last one below the count. Its last pixel and the
    // first pixel of row 90 pin the boundary from both sides.
    EXPECT_EQ(pixels[89 * width + width - 1], 0xFFFF0000);
    EXPECT_EQ(pixels[90 * width], 0xFF0000FF);
    EXPECT_EQ(pixels[height * width - 1], 0xFF0000FF);
    EXPECT_EQ(0, lib.endReadFrame(store));
    EXPECT_EQ(0, lib.nextFrame(store));
    EXPECT_STREQ("", lib.getLastError(store));
    EXPECT_EQ(0, lib.releaseInfoStore(store));
}

} // namespace
