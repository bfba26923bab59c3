/*
 * Checks a project's defaults, its TV system, its video size and its look-ups by name and id. A
 * project set to automatic derives the TV system from the locale variables of the process, so
 * those tests hold a guard object that sets the variables and puts them back at the end of its
 * scope. The guard must be alive when getTVSystem() is called.
 */
#include "tovrin/data/Project.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace tovrin::data;

namespace {

// The locale variables for one case, restored afterwards.
class Locale {
public:
    // LC_ALL and LC_MEASUREMENT take precedence over LANG, so all three are cleared first;
    // otherwise a value from the surrounding environment could decide the result. A null lang
    // leaves all three unset.
    explicit Locale(const char* lang)
    {
        for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
            const char* old = std::getenv(name);
            // The value is copied because the pointer from getenv may not outlive the change that
            // follows. An empty optional records "was not set", which differs from set but empty.
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        if (lang) {
            setenv("LANG", lang, 1);
        }
    }
    ~Locale()
    {
        for (auto& [name, value] : m_saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // A copy would restore the variables a second time, possibly in the middle of another case.
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

} // namespace

TEST(Project, InitialValues)
{
    auto project = orvo::createObject<CProject>();
    EXPECT_EQ(project->getDiscType(), kDiscDvd);
    EXPECT_EQ(project->getScreenType(), kScreen169);
    EXPECT_FALSE(project->isMoviesOnly());
    ASSERT_TRUE(project->getVolume());
    EXPECT_EQ(project->getVolume()->getChildCount(), 0);
    EXPECT_EQ(project->getPageCount(), 0);
    EXPECT_EQ(project->getMovieCount(), 0);
    EXPECT_DOUBLE_EQ(getMenuPageDuration(), 10.0);
    // Automatic: never 2, whatever the locale.
    for (const char* lang :
         {static_cast<const char*>("es_MX.UTF-8"), "de_DE.UTF-8", "C", static_cast<const char*>(nullptr)}) {
        Locale locale(lang);
        const std::int32_t tv = project->getTVSystem();
        EXPECT_TRUE(tv == kTVPal || tv == kTVNtsc) << (lang ? lang : "-");
    }
}

TEST(Project, TVSystemFromTheLocale)
{
    const struct {
        const char* lang;
        std::int32_t stored;
        std::int32_t expected;
    } cases[] = {
        {"es_MX.UTF-8", kTVAutomatic, kTVNtsc}, // 52
        {"de_DE.UTF-8", kTVAutomatic, kTVPal},  // 49
        {"en_US.UTF-8", kTVAutomatic, kTVNtsc}, {"en_CA.UTF-8", kTVAutomatic, kTVNtsc},
        {"ja_JP.UTF-8", kTVAutomatic, kTVNtsc}, {"zh_TW.UTF-8", kTVAutomatic, kTVNtsc},
        {"en_GB.UTF-8", kTVAutomatic, kTVPal},  {"C", kTVAutomatic, kTVPal}, // the query fails
        {"xx_QQ", kTVAutomatic, kTVPal},        {"es_MX.UTF-8", kTVPal, kTVPal},
        {"de_DE.UTF-8", kTVNtsc, kTVNtsc},
    };
    // The last two rows store a system explicitly, and it wins over the locale: es_MX with PAL
    // stays PAL, though automatic gives NTSC there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        Locale locale(c.lang);
        auto project = orvo::createObject<CProject>();
        project->setTVSystem(c.stored);
        EXPECT_EQ(project->getTVSystem(), c.expected);
    }
    for (std::int32_t code : {1, 2, 51, 52, 55, 56, 57, 58, 63, 81, 82, 263, 501, 504, 507, 591, 593, 886}) {
        EXPECT_EQ(tvSystemOfCountry(code), kTVNtsc) << code;
    }
    // Many of these sit right beside NTSC codes: 500 and 508 enclose 501 to 507, and 592 lies
    // between 591 and 593. Code 0 gives PAL, the same answer as a failed locale query.
    for (std::int32_t code : {0, 3, 33, 44, 49, 53, 59, 500, 508, 592, 885}) {
        EXPECT_EQ(tvSystemOfCountry(code), kTVPal) << code;
    }
}

TEST(Project, VideoSize)
{
    const struct {
        std::int32_t disc;
        std::int32_t screen;
        std::int32_t tv;
        double width;
        double height;
    } cases[] = {
        {1, 0, kTVPal, 1280, 720},   {1, 1, kTVNtsc, 1280, 720}, {2, 0, kTVPal, 1920, 1080},
        {2, 1, kTVNtsc, 1920, 1080}, {2, 7, kTVPal, 1920, 1080}, {3, 0, kTVPal, 0, 0},
        {-1, 1, kTVNtsc, 0, 0},      {0, 0, kTVPal, 1050, 576},  {0, 0, kTVNtsc, 876, 480},
        {0, 1, kTVPal, 720, 576},    {0, 1, kTVNtsc, 720, 528},  {0, 1, 5, 1280, 720},
        {0, 0, 5, 1280, 720}, // 16:9 falls through to 4:3
        {0, 2, kTVPal, 1280, 720},
    };
    // Disc types 1 and 2 have a fixed size whatever the screen and TV system; 3 and -1 give 0 by
    // 0, so callers must not divide by the size unchecked. Type 0 depends on both other values and
    // yields 1280 by 720 when either is not recognised, as with TV system 5 or screen 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.disc << " " << c.screen << " " << c.tv);
        auto project = orvo::createObject<CProject>();
        project->setDiscType(c.disc);
        project->setScreenType(c.screen);
        project->setTVSystem(c.tv);
        EXPECT_DOUBLE_EQ(project->getVideoSize().width, c.width);
        EXPECT_DOUBLE_EQ(project->getVideoSize().height, c.height);
    }
}

TEST(Project, LookUps)
{
    auto project = orvo::createObject<CProject>();
    project->resolveMovieReferences(); // no pages: nothing happens
    auto first = newSlideshow();
    auto second = newSlideshow();
    second->id = first->id + 1;
    project->addMovie(first.get());
    project->addMovie(second.get());
    auto main = newPage("MainPage");
    project->addPage(main.get());
    project->addPage(newPage("mainpage").get());

    // Both page names match when case is ignored; the page added first is returned.
    EXPECT_EQ(project->findPageByName("MAINPAGE"), main);
    EXPECT_EQ(project->findPageByName("extras"), nullptr);
    EXPECT_EQ(project->findMovieById(second->id), second);
    EXPECT_EQ(project->findMovieById(first->id + 2), nullptr);
    EXPECT_EQ(project->getPage(1)->getName(), "mainpage");
    EXPECT_EQ(project->getMovie(0), first);
}
