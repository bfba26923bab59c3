/*
 * Runs the locale manager under load from several threads. The main thread first records what
 * three languages give, then switches among them while four workers compare their results with
 * those records. The sets are only read once the workers run, and atomic counters carry the
 * findings back to be checked after the join.
 */
#include "PackFixture.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/StringLocalizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Workers translate and look keys up while the GUI thread switches the
// language; every text a worker ever got stays readable.
TEST(TranslationThreadTest, WorkersTranslateWhileTheGuiThreadSwitches)
{
    shelltest::registerTestPacks();
    auto& manager = halv::localeManager();
    manager->setLanguage("de-de", true);

    // What each language gives, taken one language at a time.
    const char* const codes[] = {"x-klingon", "fr", "de-de"};
    std::set<wxString> abouts, closes, titles;
    for (const char* code : codes) {
        manager->setLanguage(code, true);
        abouts.insert(*manager->translate("About", nullptr));
        closes.insert(*manager->translate("Close", nullptr));
        titles.insert(wxutil::localizeToWxString("halv.theme.inserttitle", "Click here to edit title"));
    }
    // Three different texts prove that each switch took effect. The closes are not counted, as no
    // test pack has an entry for Close.
    ASSERT_EQ(abouts.size(), 3u);
    ASSERT_EQ(titles.size(), 3u);
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<long> lookups{0};

    auto worker = [&] {
        std::vector<const wxString*> handedOut;
        while (!stop.load()) {
            const wxString* about = manager->translate("About", nullptr);
            const wxString* close = manager->translate("Close", nullptr);
            handedOut.push_back(about);
            handedOut.push_back(close);
            const wxString title =
                wxutil::localizeToWxString("halv.theme.inserttitle", "Click here to edit title");
            // A switch may fall between two calls, so each text may come from a different language
            // and is checked on its own.
            if (!abouts.count(*about) || !closes.count(*close) || !titles.count(title))
                ++unexpected;
            ++lookups;
        }
        // Texts from before any number of switches are still alive.
        for (const wxString* text : handedOut) {
            // The list mixes both kinds of text, so a match in either set will do.
            if (!abouts.count(*text) && !closes.count(*text))
                ++unexpected;
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back(worker);
    for (int i = 0; i < 100; ++i)
        manager->setLanguage(codes[i % 3], true);
    stop = true;
    for (auto& thread : workers)
        thread.join();
    EXPECT_EQ(unexpected.load(), 0);
    // Guards against passing without a single lookup.
    EXPECT_GT(lookups.load(), 0);
    manager->setLanguage("en-us", true);
}

} // namespace
