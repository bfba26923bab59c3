/*
 * Checks the wx binding, which the whole process shares through getVantelHandler, against the
 * built plug-in. It covers loading in a child process, lookup by name, contexts and messages, and
 * the errors left behind by refused calls. Calls that make an object report a refusal by an empty
 * pointer, and the reason is then fetched with getLastError, so the order of the two matters. The
 * last test runs this binding next to a halv one in the same process.
 */
#include "PluginTestSupport.h"
#include "graphics/WXError.h"
#include "halv/VantelDisplaySettings.h"
#include "halv/VantelHandler.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "vantel/vantel.h"
#include "vantel/wx/VantelError.h"
#include "vantel/wx/VantelHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

using vantel::wx::handler::CVantelHandler;
using vantel::wx::handler::getVantelHandler;

namespace {

// Reaches the by-name lookup with names the plug-in does not have.
class ProbeHandler : public CVantelHandler {
public:
    using CVantelHandler::lookUp;
};

} // namespace

// The process-wide binding, from a program beside no plug-in.
TESTSUPPORT_CHILD_ROLE(wxVantelHandlerLoad)
{
    try {
        // The result is not needed: the call either loads the plug-in or throws, and the printed
        // line tells the parent which.
        getVantelHandler();
        std::cout << "loaded" << std::endl;
    } catch (const wxutil::CWXError& error) {
        std::cout << error.getMessage().utf8_string() << std::endl;
    }
    return 0;
}

TEST(WxVantelHandler, OneBindingForTheProcess)
{
    const orvo::P<CVantelHandler>& first = getVantelHandler();
    ASSERT_TRUE(first);
    // Compares the addresses, so an equal but second handler would fail.
    EXPECT_EQ(getVantelHandler().get(), first.get());
    vantel::wx::handler::setFocusWindow(0x5678);
    vantel::wx::handler::setFocusWindow(0);
}

TEST(WxVantelHandler, MissingLibraryGivesAWxError)
{
    testsupport::TempDir folder;
    const std::filesystem::path program = plugintest::copyTestProgram(folder.path());

    testsupport::ChildOptions options;
    options.pipeOutput = true;
    // The real plug-in on the library search path is not taken either.
    options.environment = {plugintest::builtPluginSearchPath()};
    testsupport::ChildProcess child(program.string(), {"--child-role", "wxVantelHandlerLoad"}, options);
    EXPECT_EQ(child.readLine(), "Could not load vantelplugin.dll");
    EXPECT_EQ(child.wait(), 0);
}

TEST(WxVantelHandler, MissingFunctionGivesAWxError)
{
    // A separate instance, because lookUp can't be reached through the shared handler.
    ProbeHandler handler;
    EXPECT_TRUE(handler.lookUp("Vantel_createContext") != nullptr);
    try {
        handler.lookUp("Vantel_noSuchFunction");
        FAIL() << "no error";
    } catch (const wxutil::CWXError& error) {
        EXPECT_EQ(error.getMessage().utf8_string(),
                  "Could not find function in dll: Functionname: Vantel_noSuchFunction");
    }
}

TEST(WxVantelHandler, ContextsKeepTheirEntriesAndFlag)
{
    const orvo::P<CVantelHandler>& handler = getVantelHandler();
    // Each round makes a fresh context, so the cleared flag and the count of 2 owe nothing to the
    // round before.
    for (std::int32_t kind : {0, 2, 7}) {
        orvo::P<vantel::IContext> context = handler->createContext(kind);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->getKind(), kind);
        EXPECT_FALSE(context->getFlag());
        EXPECT_TRUE(context->setValue("movie-1", "<infile id=\"movie-1\"/>"));
        EXPECT_TRUE(context->setValue("movie-2", "x"));
        // A second value for the same key replaces the first, so two keys remain after three
        // successful calls. The bytes c3 a9 are one UTF-8 character and must come back unchanged.
        EXPECT_TRUE(context->setValue("movie-2", "y\xc3\xa9"));
        // A null key is refused with false and adds no entry.
        EXPECT_FALSE(context->setValue(nullptr, "z"));
        context->setFlag(true);
        EXPECT_TRUE(context->getFlag());
        EXPECT_EQ(context->getValueCount(), 2);
        EXPECT_EQ(context->getValue("movie-1"), "<infile id=\"movie-1\"/>");
        EXPECT_EQ(context->getValue("movie-2"), "y\xc3\xa9");
        // An unknown key gives an empty text, which can't be told from a stored empty one by this
        // call.
        EXPECT_EQ(context->getValue("movie-3"), "");
    }
}

TEST(WxVantelHandler, MessagesCountUp)
{
    const orvo::P<CVantelHandler>& handler = getVantelHandler();
    orvo::P<vantel::IMessage> first = handler->createMessage(1);
    orvo::P<vantel::IMessage> second = handler->createMessage(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->getKind(), 1);
    // Only the order is tested, because other tests in the same process may already have made
    // messages.
    EXPECT_GT(second->getGeneration(), first->getGeneration());
}

// Empty records: none of the four is made, and the plug-in's last error
// reaches the binding.
TEST(WxVantelHandler, ExtractorsAndNodesRefuseEmptyRecords)
{
    const orvo::P<CVantelHandler>& handler = getVantelHandler();
    // The braces set every field of the three records to zero, which is what makes them empty.
    VantelShowRecord show{};
    VantelSoundRecord sound{};
    VantelGraphRecord graph{};
    orvo::P<vantel::IContext> context = handler->createContext(0);

    // Has to run straight after the refused call, before another can replace the last error.
    // getWhat names the function that failed, which shows that the error isn't left over from the
    // call before. The ASSERT leaves only this lambda and not the test.
    const auto expectRefused = [&](const char* what) {
        orvo::P<vantel::IError> error = handler->getLastError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->getCode(), VANTEL_ERROR_INVALID_ARGUMENT);
        EXPECT_STREQ(error->getWhat(), what);
    };
    EXPECT_FALSE(handler->getAnimationExtractor(&show, context.get(), 1, 0, nullptr));
    expectRefused("Vantel_getAnimationExtractor");
    EXPECT_FALSE(handler->getAudioExtractor(&sound, nullptr, 0, 0));
    expectRefused("Vantel_getAudioExtractor");
    EXPECT_FALSE(handler->getAnimationJUXNode(&graph, &show));
    expectRefused("Vantel_getAnimationJUXNode");
    EXPECT_FALSE(handler->getAudioJUXNode(&graph, &sound));
    expectRefused("Vantel_getAudioJUXNode");
}

TEST(WxVantelHandler, ErrorCopiesShareThePluginsError)
{
    const orvo::P<CVantelHandler>& handler = getVantelHandler();
    VantelGraphRecord graph{};
    // The missing second argument makes the plug-in refuse, which leaves the error that the next
    // line picks up.
    EXPECT_FALSE(handler->getAudioJUXNode(&graph, nullptr));
    vantel::wx::handler::CVantelError error(handler->getLastError());
    ASSERT_TRUE(error.getError());
    EXPECT_STREQ(error.getMessage(), "no graph record or graph");
    EXPECT_STREQ(error.getWhat(), "Vantel_getAudioJUXNode");
    EXPECT_NE(std::string(error.getXML()).find("<error"), std::string::npos);
    orvo::P<orvo::CException> clone = error.clone();
    // clone() returns the base type, so the cast also proves that the copy kept its real class.
    // The plain pointer is valid only as long as clone holds the object.
    auto* copy = dynamic_cast<vantel::wx::handler::CVantelError*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getError().get(), error.getError().get());

    // With no plug-in object the given text serves as the message, while the other two have
    // nothing to draw on and are null.
    const vantel::wx::handler::CVantelError empty(orvo::P<vantel::IError>(), "own text");
    EXPECT_STREQ(empty.getMessage(), "own text");
    EXPECT_EQ(empty.getWhat(), nullptr);
    EXPECT_EQ(empty.getXML(), nullptr);
}

TEST(WxVantelHandler, BothBindingsHoldTheirOwnHandle)
{
    struct Settings : halv::IVantelDisplaySettings {
        std::int32_t getDiscFormat() const override { return 0; }
        std::int32_t getDisplayNorm() const override { return VANTEL_NORM_NTSC; }
        std::int32_t getAspectRatio() const override { return VANTEL_ASPECT_4_3; }
    } settings;
    const orvo::P<CVantelHandler>& shared = getVantelHandler();
    {
        halv::CVantelHandler own(settings);
        // NTSC at 4:3 gives 480 × 4 / 3 = 640.
        EXPECT_EQ(own.queryDisplayInfo()->getOutputWidth(), 640);
        // The shared binding is used here while the other handle is open, and again after the
        // block has closed it.
        EXPECT_TRUE(shared->createContext(0));
    }
    // The application's handle is gone; the process-wide one still works.
    EXPECT_TRUE(shared->createMessage(1));
}
