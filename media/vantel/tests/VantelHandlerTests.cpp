/*
 * Checks the halv binding against the built plug-in: loading, the lookup of functions by name, the
 * display values worked out from the settings, and how the plug-in's errors travel and are
 * released. Loading is also tried in a child process, since a test can't change which plug-in lies
 * beside the running program. The child runs the vantelHandlerLoad role and prints one line, which
 * the parent compares. The other tests make their own handler over a Settings object that they
 * change to steer the plug-in.
 */
#include "PluginTestSupport.h"
#include "halv/Error.h"
#include "halv/VantelDisplaySettings.h"
#include "halv/VantelError.h"
#include "halv/VantelHandler.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "vantel/vantel.h"
#include "winapi/kernel32.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using plugintest::Settings;

// Reaches the by-name lookup with names the plug-in does not have.
class ProbeHandler : public halv::CVantelHandler {
public:
    using CVantelHandler::CVantelHandler;
    using CVantelHandler::lookUp;
};

std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

} // namespace

// The program beside no plug-in reports which library it could not load.
TESTSUPPORT_CHILD_ROLE(vantelHandlerLoad)
{
    Settings settings;
    // Both outcomes end with exit code 0, so the parent tells them apart by the printed line and
    // not by the code.
    try {
        halv::CVantelHandler handler(settings);
        std::cout << "loaded" << std::endl;
    } catch (const halv::CError& error) {
        std::cout << error.getCode() << ' ' << error.getString() << std::endl;
    }
    return 0;
}

TEST(VantelHandler, LoadsThePluginByName)
{
    Settings settings;
    halv::CVantelHandler handler(settings);
    // These two calls only have to return without throwing; nothing is read back.
    handler.setFocusWindow(0x1234);
    handler.setFocusWindow(0);
    const std::string text = utf8(handler.getDecodeInfoStoreXmlDebugInfo());
    EXPECT_NE(text.find("<decodeinfo-store"), std::string::npos) << text;

    // Run from its usual place, the role prints "loaded". That shows that the failure in
    // MissingLibraryGivesKindNine comes from the folder and not from the role.
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("vantelHandlerLoad", {}, options);
    EXPECT_EQ(child.readLine(), "loaded");
    EXPECT_EQ(child.wait(), 0);
}

TEST(VantelHandler, MissingLibraryGivesKindNine)
{
    // A copy of this program in a folder with no plug-in beside it or in ../lib.
    testsupport::TempDir folder;
    const std::filesystem::path program = plugintest::copyTestProgram(folder.path());

    testsupport::ChildOptions options;
    options.pipeOutput = true;
    // The real plug-in on the library search path is not taken either.
    options.environment = {plugintest::builtPluginSearchPath()};
    testsupport::ChildProcess child(program.string(), {"--child-role", "vantelHandlerLoad"}, options);
    // The message names vantelplugin.dll, although the built file is libvantelplugin.so.
    EXPECT_EQ(child.readLine(), "9 Could not load vantelplugin.dll");
    EXPECT_EQ(child.wait(), 0);
}

TEST(VantelHandler, MissingFunctionGivesKindNine)
{
    Settings settings;
    ProbeHandler handler(settings);
    // A name the plug-in has must be found first, so that the failure below is due to the name
    // alone.
    EXPECT_TRUE(handler.lookUp("Vantel_queryDisplayInfo") != nullptr);
    try {
        handler.lookUp("Vantel_noSuchFunction");
        FAIL() << "no error";
    } catch (const halv::CError& error) {
        EXPECT_EQ(error.getCode(), halv::CError::kPluginLibraryMissing);
        EXPECT_STREQ(error.getString(),
                     "Could not find function in dll: Functionname: Vantel_noSuchFunction");
    }
}

TEST(VantelHandler, DisplayInformationOfTheFourNormsAndAspects)
{
    struct Case {
        std::int32_t norm, aspect, width;
        double frameDuration, displayAspect;
    };
    // The widths follow from 576 lines for PAL and 480 for NTSC: 576 × 16 / 9 = 1024, 576 × 4 / 3
    // = 768 and 480 × 4 / 3 = 640. 480 × 16 / 9 is 853.3, and 854 is expected.
    const Case cases[] = {
        {VANTEL_NORM_PAL, VANTEL_ASPECT_16_9, 1024, 1.0 / 25, 16.0 / 9},
        {VANTEL_NORM_PAL, VANTEL_ASPECT_4_3, 768, 1.0 / 25, 4.0 / 3},
        {VANTEL_NORM_NTSC, VANTEL_ASPECT_16_9, 854, 1001.0 / 30000, 16.0 / 9},
        {VANTEL_NORM_NTSC, VANTEL_ASPECT_4_3, 640, 1001.0 / 30000, 4.0 / 3},
    };
    Settings settings;
    halv::CVantelHandler handler(settings);
    // One handler serves the four cases. The settings change after it was made, so
    // queryDisplayInfo must read them at each call.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "norm " << c.norm << " aspect " << c.aspect);
        settings.norm = c.norm;
        settings.aspect = c.aspect;
        orvo::P<halv::CVantelHandlerDisplaySystemInfo> info = handler.queryDisplayInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->getOutputWidth(), c.width);
        EXPECT_DOUBLE_EQ(info->getFrameDuration(), c.frameDuration);
        EXPECT_DOUBLE_EQ(info->getDisplayAspect(), c.displayAspect);
    }
}

TEST(VantelHandler, RefusedSettingsGiveThePluginsError)
{
    Settings settings;
    // The handler is made outside the try block, so a refused norm has to show at the query and
    // not at construction.
    settings.norm = 3;
    halv::CVantelHandler handler(settings);
    try {
        handler.queryDisplayInfo();
        FAIL() << "no error";
    } catch (const halv::CVantelError& error) {
        // An assertion that ends the test, because the lines below call through this pointer.
        ASSERT_TRUE(error.getError());
        EXPECT_EQ(error.getCode(), VANTEL_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(error.getError()->getCode(), VANTEL_ERROR_INVALID_ARGUMENT);
        ASSERT_NE(error.getString(), nullptr);
        EXPECT_GT(std::strlen(error.getString()), 0u);
        ASSERT_NE(error.getXML(), nullptr);
        EXPECT_NE(std::string(error.getXML()).find("<error"), std::string::npos);
        // A copy shares the plug-in's object.
        const halv::CVantelError copy = error;
        EXPECT_EQ(copy.getError().get(), error.getError().get());
        EXPECT_STREQ(copy.getWhat(), error.getWhat());
    }
}

TEST(VantelHandler, ErrorWithoutPluginObject)
{
    // Without a plug-in object the code is 0 and the texts are null, not empty, so a caller must
    // check them before using them as strings.
    const halv::CVantelError error{orvo::P<vantel::IError>()};
    EXPECT_FALSE(error.getError());
    EXPECT_EQ(error.getCode(), 0);
    EXPECT_EQ(error.getString(), nullptr);
    EXPECT_EQ(error.getWhat(), nullptr);
    EXPECT_EQ(error.getXML(), nullptr);
}

TEST(VantelHandler, ThePluginsErrorIsReleasedOnce)
{
    // This handle of the test's own keeps the library loaded after the handler is gone, so that
    // raw can still be called through its table. It is freed last, after the final release.
    winapi::HMODULE module = winapi::LoadLibraryW(u"vantelplugin.dll");
    ASSERT_NE(module, nullptr);
    auto lastError =
        reinterpret_cast<VantelGetLastErrorFunction>(winapi::GetProcAddress(module, "Vantel_getLastError"));
    ASSERT_NE(lastError, nullptr);

    Settings settings;
    settings.aspect = 7;
    VantelError* raw = nullptr;
    {
        // The inner block ends the handler and the caught error before the last count is taken.
        halv::CVantelHandler handler(settings);
        try {
            handler.queryDisplayInfo();
            FAIL() << "no error";
        } catch (const halv::CVantelError& error) {
            raw = lastError();
            ASSERT_NE(raw, nullptr);
            // The thread's own reference, the error's and ours.
            EXPECT_EQ(raw->functions->addRef(raw), 4u);
            EXPECT_EQ(raw->functions->release(raw), 3u);
        }
    }
    ASSERT_NE(raw, nullptr);
    // Once the caught error is destroyed, the count has gone from 3 to 2. Giving back our
    // reference leaves 1, the thread's own; another number would mean that the binding released
    // too often or not at all.
    EXPECT_EQ(raw->functions->release(raw), 1u);
    EXPECT_TRUE(winapi::FreeLibrary(module));
}
