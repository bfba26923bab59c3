/*
 * Checks the plug-in's exported functions other than media reading: display formats, error
 * objects, decode information, extractors, graphics adapter, contexts and messages. The fixture
 * loads the library for each test and looks functions up by name at every call. Failing calls
 * return null and leave an error with the calling thread, which lastError fetches as a new
 * reference that the test has to release. Many checks compare the count returned by release, so an
 * additional or forgotten reference shows up as a failure.
 */
#include "vantel/vantel.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

using namespace winapi;

namespace {

// The plug-in loaded by its Windows name, each function looked up by name.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryW(u"vantelplugin.dll");
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there is no module to free.
        if (module) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }
    // A missing function is reported by name. EXPECT is used because the ASSERT macros return
    // without a value and so do not compile in a function that has a result.
    template <class F> F function(const char* name) const
    {
        FARPROC address = GetProcAddress(module, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<F>(address);
    }
    VantelDisplayInfo* queryDisplayInfo(int32_t disc, int32_t norm, int32_t aspect) const
    {
        return function<VantelQueryDisplayInfoFunction>("Vantel_queryDisplayInfo")(disc, norm, aspect);
    }
    // Null if this thread has had no error. Otherwise the call adds a reference, which the caller
    // gives back.
    VantelError* lastError() const { return function<VantelGetLastErrorFunction>("Vantel_getLastError")(); }

    HMODULE module = nullptr;
};

} // namespace

TEST_F(PluginTest, DisplayInformationOfTheFourNormsAndAspects)
{
    struct Case {
        int32_t norm, aspect, width, rateNumerator, rateDenominator;
        double displayAspect;
        // For example 854 / (16 / 9) is 480.375, which gives 480.
        int32_t height; // width / aspect, truncated
    };
    const Case cases[] = {
        {VANTEL_NORM_PAL, VANTEL_ASPECT_16_9, 1024, 25, 1, 16.0 / 9.0, 576},
        {VANTEL_NORM_PAL, VANTEL_ASPECT_4_3, 768, 25, 1, 4.0 / 3.0, 576},
        {VANTEL_NORM_NTSC, VANTEL_ASPECT_16_9, 854, 30000, 1001, 16.0 / 9.0, 480},
        {VANTEL_NORM_NTSC, VANTEL_ASPECT_4_3, 640, 30000, 1001, 4.0 / 3.0, 480},
    };
    for (const Case& dvd : cases) {
        for (int32_t disc : {VANTEL_DISC_DVD, VANTEL_DISC_BLURAY}) {
            SCOPED_TRACE(testing::Message()
                         << "norm " << dvd.norm << " aspect " << dvd.aspect << " disc " << disc);
            // Blu-ray: 720 lines in either norm.
            Case c = dvd;
            // 1280 at 16:9 and 960 at 4:3 both come to 720 lines. The frame rate still follows the
            // norm.
            if (disc == VANTEL_DISC_BLURAY) {
                c.width = c.aspect == VANTEL_ASPECT_16_9 ? 1280 : 960;
                c.height = 720;
            }
            VantelDisplayInfo* info = queryDisplayInfo(disc, c.norm, c.aspect);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->functions->getWidth(info), c.width);
            EXPECT_EQ(info->functions->getFrameRateNumerator(info), c.rateNumerator);
            EXPECT_EQ(info->functions->getFrameRateDenominator(info), c.rateDenominator);
            // The cast avoids integer division: 30000 / 1001 has to be about 29.97, not 29.
            EXPECT_DOUBLE_EQ(info->functions->getFrameRate(info),
                             double(c.rateNumerator) / c.rateDenominator);
            EXPECT_EQ(info->functions->getDisplayAspect(info), c.displayAspect);
            // The cast cuts off, so the quotient must not land just below the whole number:
            // 575.999 would become 575. The same holds for the preview, where 160 gives 90 lines
            // at 16:9 and 120 at 4:3.
            EXPECT_EQ(static_cast<int32_t>(info->functions->getWidth(info) /
                                           info->functions->getDisplayAspect(info)),
                      c.height);
            // The preview rectangle: 160 wide.
            EXPECT_EQ(static_cast<int>(160 / info->functions->getDisplayAspect(info)),
                      c.aspect == VANTEL_ASPECT_16_9 ? 90 : 120);
            EXPECT_EQ(info->functions->release(info), 0u);
        }
    }
}

TEST_F(PluginTest, RefusedArgumentsLeaveAnErrorWithItsTextsAndXml)
{
    struct Case {
        int32_t disc, norm, aspect;
        const char* message;
    };
    // One argument is wrong in each row, so the order in which the library checks them does not
    // matter. The message names the argument and repeats its value.
    const Case cases[] = {
        {0, 0, 1, "invalid TV norm: 0"}, {0, 3, 1, "invalid TV norm: 3"},     {0, 1, 0, "invalid aspect: 0"},
        {0, 2, 7, "invalid aspect: 7"},  {2, 1, 1, "invalid disc format: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(queryDisplayInfo(c.disc, c.norm, c.aspect), nullptr);
        VantelError* error = lastError();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->functions->getCode(error), VANTEL_ERROR_INVALID_ARGUMENT);
        EXPECT_STREQ(error->functions->getString(error), c.message);
        EXPECT_STREQ(error->functions->getWhat(error), "Vantel_queryDisplayInfo");
        EXPECT_EQ(error->functions->getAdditionalCode(error), 0);
        // Compared as a whole, final line break included. The strings belong to the error object,
        // so its release comes last.
        EXPECT_EQ(
            std::string(error->functions->getXML(error)),
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error code=\"1\" additional-code=\"0\">"
                        "<message>") +
                c.message + "</message><what>Vantel_queryDisplayInfo</what></error>\n");
        error->functions->release(error);
    }
}

TEST_F(PluginTest, ErrorsAreCountedAndOutliveTheirReplacement)
{
    // A fresh thread has no error yet.
    std::thread([&] { EXPECT_EQ(lastError(), nullptr); }).join();

    ASSERT_EQ(queryDisplayInfo(0, 9, 1), nullptr);
    // Two references now exist: the thread's and ours. The next lastError makes it three, and the
    // release after it goes back to two.
    VantelError* first = lastError();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lastError(), first);                   // the same object, one more reference each time
    EXPECT_EQ(first->functions->release(first), 2u); // ours and the thread's are left
    EXPECT_EQ(first->functions->addRef(first), 3u);
    EXPECT_EQ(first->functions->release(first), 2u);

    // A successful call leaves the error; a new failure replaces it, and our
    // reference keeps the old object alive with its texts.
    VantelDisplayInfo* info = queryDisplayInfo(0, 1, 1);
    ASSERT_NE(info, nullptr);
    info->functions->release(info);
    // Fetching it again adds a reference, which the next line gives back. That leaves two, and the
    // failing call below takes away the thread's.
    EXPECT_EQ(lastError(), first);
    first->functions->release(first);
    ASSERT_EQ(
        function<VantelGetDecodeInfoStoreXMLDebugInfoFunction>("Vantel_getDecodeInfoStoreXMLDebugInfo")(1),
        nullptr);
    VantelError* second = lastError();
    // The old error is still held at this point, so its address cannot have been reused and
    // different pointers really mean different objects.
    ASSERT_NE(second, first);
    EXPECT_STREQ(second->functions->getString(second), "invalid flags: 1");
    EXPECT_STREQ(first->functions->getString(first), "invalid TV norm: 9");
    // Ours was the last reference to the old error. The new one is still held by the thread, so
    // its release returns 1.
    EXPECT_EQ(first->functions->release(first), 0u);
    EXPECT_EQ(second->functions->release(second), 1u);

    // Errors belong to their thread.
    std::thread([&] {
        EXPECT_EQ(queryDisplayInfo(0, 1, 5), nullptr);
        VantelError* own = lastError();
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->functions->getString(own), "invalid aspect: 5");
        own->functions->release(own);
    }).join();
    // The failure in the other thread has not replaced this thread's error.
    VantelError* still = lastError();
    EXPECT_STREQ(still->functions->getString(still), "invalid flags: 1");
    still->functions->release(still);
}

TEST_F(PluginTest, DecodeInfoTextAndFocusWindow)
{
    VantelText* text =
        function<VantelGetDecodeInfoStoreXMLDebugInfoFunction>("Vantel_getDecodeInfoStoreXMLDebugInfo")(0);
    ASSERT_NE(text, nullptr);
    // Copied, because the text object is released before the test ends.
    const std::string xml = text->functions->getText(text);
    // Empty or listing decoders, depending on what ran before in this process.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<decodeinfo-store", 0), 0u) << xml;
    // The length leaves out the closing zero. Since xml was built up to the first zero, equal
    // sizes also show that the text has none inside.
    EXPECT_EQ(text->functions->getLength(text), xml.size());
    EXPECT_EQ(text->functions->release(text), 0u);

    // A 64-bit native handle goes through whole.
    function<VantelSetFocusWindowFunction>("Vantel_setFocusWindow")(
        static_cast<uintptr_t>(0x7f12'3456'789aULL));
    function<VantelSetFocusWindowFunction>("Vantel_setFocusWindow")(0);
}

// Empty records (no infile text, no graph): no extractor, no node, and a
// last error that names the function.
TEST_F(PluginTest, ExtractorsAndNodesRefuseEmptyRecords)
{
    VantelShowRecord show{};
    VantelSoundRecord sound{};
    VantelGraphRecord graph{};
    // Has to follow each refusal at once, because the next failure replaces the error. Comparing
    // the function's name shows that the error is not left over from the call before.
    const auto expectRefused = [&](const char* what) {
        VantelError* error = lastError();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->functions->getCode(error), VANTEL_ERROR_INVALID_ARGUMENT);
        EXPECT_STREQ(error->functions->getWhat(error), what);
        error->functions->release(error);
    };
    EXPECT_EQ(function<VantelGetAnimationExtractorFunction>("Vantel_getAnimationExtractor")(0, nullptr, &show,
                                                                                            1, 0, nullptr),
              nullptr);
    expectRefused("Vantel_getAnimationExtractor");
    EXPECT_EQ(function<VantelGetAudioExtractorFunction>("Vantel_getAudioExtractor")(0, nullptr, &sound, 0, 0),
              nullptr);
    expectRefused("Vantel_getAudioExtractor");
    EXPECT_EQ(function<VantelGetAnimationJUXNodeFunction>("Vantel_getAnimationJUXNode")(&graph, &show),
              nullptr);
    expectRefused("Vantel_getAnimationJUXNode");
    EXPECT_EQ(function<VantelGetAudioJUXNodeFunction>("Vantel_getAudioJUXNode")(&graph, &sound), nullptr);
    expectRefused("Vantel_getAudioJUXNode");
}

TEST_F(PluginTest, SoftwareRenderingIsAlwaysUsable)
{
    // Asking for hardware changes nothing in the answers: the check still gives 1 and the
    // information still names the software renderer.
    for (int32_t adapter : {VANTEL_ADAPTER_HARDWARE, VANTEL_ADAPTER_SOFTWARE}) {
        function<VantelSetGraphicsAdapterFunction>("Vantel_setGraphicsAdapter")(adapter);
        EXPECT_EQ(function<VantelCheckGraphicsAdapterFunction>("Vantel_checkGraphicsAdapter")(), 1);
        VantelText* info = function<VantelGetGraphicsInfoFunction>("Vantel_getGraphicsInfo")();
        ASSERT_NE(info, nullptr);
        const std::string text = info->functions->getText(info);
        // rfind with position 0 can match just at the start, so this tests the prefix.
        EXPECT_EQ(text.rfind("software renderer, ", 0), 0u) << text;
        EXPECT_NE(text.find(" threads"), std::string::npos) << text;
        EXPECT_EQ(info->functions->release(info), 0u);
    }
}

TEST_F(PluginTest, ContextsAndMessages)
{
    for (int32_t kind : {0, 2}) {
        VantelContext* context = function<VantelCreateContextFunction>("Vantel_createContext")(kind, 0);
        ASSERT_NE(context, nullptr);
        // The table is reached through the context, so f is not used after the release at the end
        // of the loop.
        const VantelContextFunctions& f = *context->functions;
        EXPECT_EQ(f.getKind(context), kind);
        EXPECT_EQ(f.setValue(context, "a", "1"), 1);
        // Setting a key again replaces its value. A null value is turned down with 0 and stores
        // nothing, so the count stays at 1 and "b" is not found.
        EXPECT_EQ(f.setValue(context, "a", "2"), 1);
        EXPECT_EQ(f.setValue(context, "b", nullptr), 0);
        EXPECT_EQ(f.getValueCount(context), 1);
        VantelText* value = f.getValue(context, "a");
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->functions->getText(value), "2");
        // The text has no owner besides the caller: one release ends it while the context lives
        // on.
        EXPECT_EQ(value->functions->release(value), 0u);
        EXPECT_EQ(f.getValue(context, "b"), nullptr);
        f.setFlag(context, 1);
        EXPECT_EQ(f.getFlag(context), 1);
        EXPECT_EQ(f.release(context), 0u);
    }
    auto createMessage = function<VantelCreateMessageFunction>("Vantel_createMessage");
    VantelMessage* first = createMessage(1);
    VantelMessage* second = createMessage(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->functions->getKind(first), 1);
    // Both messages are of the same kind, so the generation is what tells the older from the
    // newer.
    EXPECT_LT(first->functions->getGeneration(first), second->functions->getGeneration(second));
    EXPECT_EQ(first->functions->release(first), 0u);
    EXPECT_EQ(second->functions->release(second), 0u);
}

TEST_F(PluginTest, MissingFunctionsAndLibrariesGiveTheWindowsErrors)
{
    // Cleared first, so that a code left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "Vantel_noSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // A second load is the same module; a missing library is not found.
    HMODULE again = LoadLibraryW(u"VantelPlugin.dll");
    // The name differs in its capitals and still finds the loaded module. This load is counted
    // separately, so it needs its own FreeLibrary; the fixture's reference remains for TearDown.
    EXPECT_EQ(again, module);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(LoadLibraryW(u"vantelplugin-missing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}
