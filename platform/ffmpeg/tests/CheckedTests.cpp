/*
 * Checks that ffmpeg::checked hands every tested result back unchanged and logs only the negative
 * ones. The fixture points FFmpeg's log callback at capture, which stores object, level and
 * finished text in g_lines for the tests to compare. That callback is global to the process, so
 * TearDown puts the default one back.
 */
#include "ffmpeg/Checked.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

namespace {

struct Line {
    const void* object;
    int level;
    std::string text;
};

std::vector<Line> g_lines;

void capture(void* object, int level, const char* format, va_list args)
{
    char text[1024];
    // The arguments are valid only during the callback, so the text is formatted now; anything
    // beyond 1023 characters is cut.
    std::vsnprintf(text, sizeof text, format, args);
    g_lines.push_back({object, level, text});
}

// FFmpeg's log goes to g_lines while the fixture lives.
class Checked : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives a single test, so lines of an earlier one must go first.
        g_lines.clear();
        av_log_set_callback(capture);
    }
    void TearDown() override { av_log_set_callback(av_log_default_callback); }
};

// An object with a log of its own, as FFmpeg's contexts are.
const AVClass* logClass()
{
    static const AVClass avClass = [] {
        AVClass c{};
        c.class_name = "test";
        c.item_name = av_default_item_name;
        c.version = LIBAVUTIL_VERSION_INT;
        return c;
    }();
    return &avClass;
}
// av_log reads the start of the object as a pointer to its AVClass, so this member has to come
// first.
struct LogObject {
    const AVClass* avClass = logClass();
};

TEST_F(Checked, AFailureIsLoggedOnTheObjectAndHandedBack)
{
    LogObject object;
    EXPECT_EQ(ffmpeg::checked(AVERROR(EINVAL), &object, "seeking in the clip"), AVERROR(EINVAL));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].object, &object);
    EXPECT_EQ(g_lines[0].level, AV_LOG_ERROR);
    char reason[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(AVERROR(EINVAL), reason, sizeof reason);
    EXPECT_EQ(g_lines[0].text, std::string("seeking in the clip failed: ") + reason + "\n");

    // FFmpeg's own codes have their own texts.
    g_lines.clear();
    EXPECT_EQ(ffmpeg::checked(AVERROR_INVALIDDATA, nullptr, "decoding"), AVERROR_INVALIDDATA);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].object, nullptr);
    EXPECT_EQ(g_lines[0].text, "decoding failed: Invalid data found when processing input\n");
}

TEST_F(Checked, SuccessPassesSilently)
{
    LogObject object;
    // Zero is the boundary, and positive results such as counts must not be taken for errors.
    for (int result : {0, 1, 576}) {
        EXPECT_EQ(ffmpeg::checked(result, &object, "scaling"), result);
    }
    EXPECT_TRUE(g_lines.empty());
}

} // namespace
