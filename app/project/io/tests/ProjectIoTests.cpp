// The settings, title and writers a save and a load move between the open
// project and the project file, over the application's installed plug-ins.

#include "graphics/GraphicContainer.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/ProjectFrameTexts.h"
#include "halv/ProjectShowSettings.h"
#include "halv/ProjectTrackWriters.h"
#include "halv/SettingsReader.h"
#include "halv/SlideDuration.h"
#include "halv/XmlWriter.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/DecimalCommaLocale.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/filename.h>

#include <optional>

namespace {

// The initializer runs before main, so the request for plug-ins and skin is in place before a test
// body starts. Nothing reads the pointer afterwards, hence the maybe_unused mark.
[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.plugins = true, .skin = true});

// Dereferences the application and its manager unchecked, so call it from a test body or a helper
// used there, not from another static initializer.
const halv::CPluginManager& plugins()
{
    return *halv::getApp()->getPluginManager();
}

// Searches the installed animations one by one and compares text ids exactly, case included. An id
// that is not installed gives an empty pointer instead of a failure, so a misspelt id shows up
// only in the checks of the calling test.
orvo::P<halv::CAnimationItem> transition(const wxString& textId)
{
    for (int i = 0; i < plugins().getAnimationCount(); ++i) {
        orvo::P<halv::CPluginItem> item = plugins().getAnimation(i);
        if (item->getTextId() == textId) {
            return orvo::P<halv::CAnimationItem>(orvo::dynamicCast<halv::CAnimationItem>(item.get()));
        }
    }
    return nullptr;
}

// Gives the ids in the plug-in manager's own order; readModel() passes them to the reader.
wxArrayString transitionIds()
{
    wxArrayString ids;
    for (int i = 0; i < plugins().getAnimationCount(); ++i) {
        ids.Add(plugins().getAnimation(i)->getTextId());
    }
    return ids;
}

// The project read from the text, which must be accepted.
halv::ProjectModel readModel(const wxString& text)
{
    halv::CSettingsReader reader;
    // The reader is told the installed transitions before read() runs, so the ids come from the
    // same manager that applyShowSettings() searches later.
    reader.setTransitionNames(transitionIds());
    reader.setProjectXml(text);
    // EXPECT is used because the fatal ASSERT macros need a function returning void. After a
    // refused text the error is logged, and the caller still gets a model and continues with it.
    EXPECT_TRUE(reader.read()) << reader.getErrorText();
    return reader.getModel();
}

// Builds the smallest project these tests load: settings, display system and title, with no
// tracks. The settings text goes in unescaped, so it must already be valid XML. The title element
// carries both a default and a name, and passing an empty title leaves name="" so that the default
// has to step in.
wxString projectWithSettings(int version, const wxString& settings, const wxString& title = "Show")
{
    return wxString::Format("<?xml version=\"1.0\"?>\n<halvern slideshow=\"true\" version=\"%d\">"
                            "<settings>%s</settings><display-system norm=\"pal\" aspect-ratio=\"16:9\"/>"
                            "<title default=\"Provisional\" name=\"%s\"/></halvern>",
                            version, settings, title);
}

// Key and value are inserted as they stand, so neither may hold quotes, ampersands or angle
// brackets.
wxString setting(const char* key, const char* value)
{
    return wxString::Format("<setting key=\"%s\" value=\"%s\"/>", key, value);
}

// The four rows cross an empty or set path with an unchanged or changed project. An empty path
// must leave out the parentheses altogether, and the change star comes last, after the closing
// parenthesis.
TEST(ProjectFrameTexts, TheTitleNamesTypeFileAndChange)
{
    struct Row {
        const char* path;
        bool modified;
        const char* title;
    };
    for (const Row& row : {
             Row{"", false, "Corvanta Velmora - Brindeck project"},
             Row{"", true, "Corvanta Velmora - Brindeck project*"},
             Row{"/home/u/six.bdkprj", false, "Corvanta Velmora - Brindeck project (/home/u/six.bdkprj)"},
             Row{"/home/u/six.bdkprj", true, "Corvanta Velmora - Brindeck project (/home/u/six.bdkprj)*"},
         }) {
        EXPECT_EQ(halv::formatProjectWindowTitle("Brindeck project", row.path, row.modified), row.title);
    }
}

// Both strings carry the same two filter pairs; the save form differs only by the star in front of
// the first description.
TEST(ProjectFrameTexts, TheSaveWildcardBeginsWithAStar)
{
    EXPECT_EQ(halv::formatProjectFileFilter("Brindeck project", ".bdkprj"),
              "Brindeck project (*.bdkprj)|*.bdkprj|All files (*.*)|*.*");
    EXPECT_EQ(halv::formatProjectSaveWildcard("Brindeck project", ".bdkprj"),
              "*Brindeck project (*.bdkprj)|*.bdkprj|All files (*.*)|*.*");
}

TEST(ShowSettings, MissingAndZeroValuesLoadAsTheDefaults)
{
    struct Row {
        const char* name;
        int version;
        wxString settings;
        double picture;
        double transition;
        std::optional<double> proportion; // set: automatic lengths on
        bool background;
    };
    // Shared by the last two rows, so the project version is their only difference: version 2
    // loads the background, version 1 leaves it off.
    const wxString background =
        setting("background.enabled", "true") + setting("background.castshadows", "false") +
        setting("background.automaticcolor", "false") + setting("background.color", "#102030");
    const Row rows[] = {
        {"nothing stored", 2, "", 5.0, 2.5, std::nullopt, false},
        {"a picture length of 0", 2, setting("pictureduration", "0"), 5.0, 2.5, std::nullopt, false},
        {"letters", 2, setting("pictureduration", "abc") + setting("transitionduration", "x"), 5.0, 2.5,
         std::nullopt, false},
        {"stored lengths", 2,
         setting("pictureduration", "3.250000") + setting("transitionduration", "1.000000"), 3.25, 1.0,
         std::nullopt, false},
        {"automatic without proportion", 2, setting("autolengthenabled", "true"), 5.0, 2.5, 0.5, false},
        {"automatic with proportion", 2,
         setting("autolengthenabled", "true") + setting("transitionproportion", "0.250000"), 5.0, 2.5, 0.25,
         false},
        {"automatic in capitals is off", 2, setting("autolengthenabled", "TRUE"), 5.0, 2.5, std::nullopt,
         false},
        {"background of version 2", 2, background, 5.0, 2.5, std::nullopt, true},
        {"background of version 1", 1, background, 5.0, 2.5, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
        // Both presets differ from what a load has to produce. The enabled background must be
        // switched off by files that lack it, and 0.75 must survive where automatic lengths are
        // off but give way to 0.5 or 0.25 where they are on.
        settings->setBackgroundEnabled(true);
        settings->setTransitionProportion(0.75);
        halv::applyShowSettings(readModel(projectWithSettings(row.version, row.settings)), plugins(),
                                *settings);
        EXPECT_DOUBLE_EQ(settings->getPictureDuration(), row.picture);
        EXPECT_DOUBLE_EQ(settings->getTransitionDuration(), row.transition);
        EXPECT_EQ(settings->isAutoLengthEnabled(), row.proportion.has_value());
        // An unset proportion stands for "untouched", so the expected value falls back to the 0.75
        // preset above.
        EXPECT_DOUBLE_EQ(settings->getTransitionProportion(), row.proportion.value_or(0.75));
        EXPECT_EQ(settings->isBackgroundEnabled(), row.background);
        // The details are compared only where a background is expected; "#102030" must split into
        // red 0x10, green 0x20 and blue 0x30.
        if (row.background) {
            EXPECT_FALSE(settings->getBackgroundCastShadows());
            EXPECT_FALSE(settings->isBackgroundAutomaticColor());
            EXPECT_EQ(settings->getBackgroundColor(), wxColour(0x10, 0x20, 0x30));
        }
    }
}

TEST(ShowSettings, TransitionsAreFoundByTheirExactTextId)
{
    struct Row {
        const char* name;
        wxString settings;
        const char* defaultTransition; // "" none
        std::vector<const char*> random;
    };
    // The middle id is not installed. Loading must drop it and keep the other two in file order,
    // although count still says 3.
    const wxString randomList =
        "<setting key=\"randomplugins\" count=\"3\"><item value=\"gandrik.transition.iris\"/>"
        "<item value=\"gone\"/><item value=\"gandrik.transition.clock\"/></setting>";
    // An id that is not installed does not make the read fail; it just resolves to no transition.
    // The "unknown" row also shows that a stored default transition shuts out the random list even
    // when its own id cannot be found, so both results are empty.
    const Row rows[] = {
        {"installed", setting("transition", "gandrik.transition.blinds"), "gandrik.transition.blinds", {}},
        {"unknown", setting("transition", "gandrik.transition.gone") + randomList, "", {}},
        {"other letter case", setting("transition", "Gandrik.Transition.Blinds"), "", {}},
        {"random list", randomList, "", {"gandrik.transition.iris", "gandrik.transition.clock"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
        // The presets are transitions that no row expects, so a value left over from before the
        // load fails the comparison.
        settings->setTransition(transition("gandrik.transition.crossfade"));
        settings->setRandomTransitions({transition("gandrik.transition.dissolve")});
        halv::applyShowSettings(readModel(projectWithSettings(2, row.settings)), plugins(), *settings);
        const orvo::P<halv::CAnimationItem> chosen = settings->getTransition();
        // No transition is turned into an empty string, which lets the table write it as "".
        EXPECT_EQ(chosen ? chosen->getTextId() : wxString(), row.defaultTransition);
        std::vector<wxString> random;
        for (const auto& item : settings->getRandomTransitions()) {
            random.push_back(item->getTextId());
        }
        EXPECT_EQ(random, std::vector<wxString>(row.random.begin(), row.random.end()));
    }
}

TEST(ShowSettings, TitleFlagsAndKenBurnsTypeLoad)
{
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    // The first file stores no effect type, so this preset has to survive the load, unlike the
    // flags, which fall back to off when absent.
    settings->setKenBurnsEffectType(halv::kKenBurnsZoomSomeBorder);
    // The empty name makes the title fall back to "Provisional" and marks it as a default title.
    // "True" with one capital counts as on here, while the table above expects "TRUE" to be off
    // for automatic lengths.
    halv::applyShowSettings(readModel(projectWithSettings(2, setting("globalfadeinout", "True"), "")),
                            plugins(), *settings);
    EXPECT_TRUE(settings->isDefaultTitle());
    EXPECT_EQ(settings->getTitle(), "Provisional");
    EXPECT_TRUE(settings->isGlobalFadeInOut());
    EXPECT_FALSE(settings->isKenBurnsEffect());
    EXPECT_EQ(settings->getKenBurnsEffectType(), halv::kKenBurnsZoomSomeBorder);

    // Loads a second file into the same settings. The fade flag is missing this time and must
    // return to off instead of keeping the first file's value. The effect type key has a double n,
    // as in the writer's output, while "kenburnseffect" has a single one.
    halv::applyShowSettings(
        readModel(projectWithSettings(2, setting("kennburnseffecttype", "kbet_custom"), "Holiday")),
        plugins(), *settings);
    EXPECT_FALSE(settings->isDefaultTitle());
    EXPECT_EQ(settings->getTitle(), "Holiday");
    EXPECT_FALSE(settings->isGlobalFadeInOut());
    EXPECT_EQ(settings->getKenBurnsEffectType(), halv::kKenBurnsCustom);
}

// Every stored field out through the writer and back into fresh settings.
TEST(ShowSettings, ASavedProjectLoadsWithTheSameSettings)
{
    const orvo::P<halv::CSlideDuration> saved = halv::createSlideDuration();
    saved->setAutoLengthEnabled(true);
    saved->setTransitionProportion(0.3);
    saved->setBackgroundEnabled(true);
    saved->setBackgroundCastShadows(false);
    saved->setBackgroundAutomaticColor(false);
    saved->setBackgroundColor(wxColour(200, 16, 7));
    saved->setGlobalFadeInOut(true);
    saved->setKenBurnsEffect(true);
    saved->setKenBurnsEffectType(halv::kKenBurnsRandom);
    saved->setTitle(wxString::FromUTF8("Sommer in Köln"));
    // No default transition is set on these settings, and that is what makes the writer store the
    // random list.
    saved->setRandomTransitions(
        {transition("gandrik.transition.iris"), transition("gandrik.transition.clock")});
    halv::CXmlWriter writer(true, 2);
    // The two lengths reach the writer as arguments, not through the settings object, so 4.5 and
    // 1.25 are the values expected after loading.
    halv::writeShowSettings(*saved, 4.5, 1.25, halv::ProjectModel::kAspect43, halv::ProjectModel::kNormNtsc,
                            writer);
    const wxString text = writer.getDocumentText();
    // Checks the stored text itself, since a round trip alone would not notice a format change
    // made on both sides. Colour 200, 16, 7 becomes C8, 10, 07 in upper-case hex with leading
    // zeros.
    EXPECT_NE(text.Find("<setting key=\"background.color\" value=\"#C81007\"/>"), wxNOT_FOUND);
    EXPECT_NE(text.Find("<setting key=\"kennburnseffecttype\" value=\"kbet_random\"/>"), wxNOT_FOUND);

    const halv::ProjectModel model = readModel(text);
    EXPECT_EQ(model.aspectRatio, halv::ProjectModel::kAspect43);
    EXPECT_EQ(model.norm, halv::ProjectModel::kNormNtsc);
    std::vector<wxString> keys;
    for (const auto& [key, list] : model.settings.getOrder()) {
        keys.push_back(key);
    }
    // Pins the order of the keys in the file as well as their presence. "transition" is absent
    // because the random list takes its place.
    EXPECT_EQ(keys,
              (std::vector<wxString>{"pictureduration", "transitionduration", "autolengthenabled",
                                     "transitionproportion", "background.enabled", "background.castshadows",
                                     "background.automaticcolor", "background.color", "globalfadeinout",
                                     "kenburnseffect", "kennburnseffecttype", "randomplugins"}));

    const orvo::P<halv::CSlideDuration> loaded = halv::createSlideDuration();
    // This preset must be cleared by the load, because the file holds a random list and no default
    // transition.
    loaded->setTransition(transition("gandrik.transition.blinds"));
    halv::applyShowSettings(model, plugins(), *loaded);
    EXPECT_DOUBLE_EQ(loaded->getPictureDuration(), 4.5);
    EXPECT_DOUBLE_EQ(loaded->getTransitionDuration(), 1.25);
    EXPECT_TRUE(loaded->isAutoLengthEnabled());
    EXPECT_DOUBLE_EQ(loaded->getTransitionProportion(), 0.3);
    EXPECT_TRUE(loaded->isBackgroundEnabled());
    EXPECT_FALSE(loaded->getBackgroundCastShadows());
    EXPECT_FALSE(loaded->isBackgroundAutomaticColor());
    EXPECT_EQ(loaded->getBackgroundColor(), wxColour(200, 16, 7));
    EXPECT_TRUE(loaded->isGlobalFadeInOut());
    EXPECT_TRUE(loaded->isKenBurnsEffect());
    EXPECT_EQ(loaded->getKenBurnsEffectType(), halv::kKenBurnsRandom);
    EXPECT_EQ(loaded->getTitle(), saved->getTitle());
    EXPECT_FALSE(loaded->isDefaultTitle());
    EXPECT_FALSE(loaded->getTransition());
    // Fatal on purpose: the next line indexes the second entry.
    ASSERT_EQ(loaded->getRandomTransitions().size(), 2u);
    EXPECT_EQ(loaded->getRandomTransitions()[1]->getTextId(), "gandrik.transition.clock");

    // A default transition replaces the random list in the file.
    saved->setTransition(transition("gandrik.transition.blinds"));
    // A disabled background is left out of the file entirely rather than stored as "false";
    // loading treats the missing key as off.
    saved->setBackgroundEnabled(false);
    halv::CXmlWriter second(true, 2);
    halv::writeShowSettings(*saved, 4.5, 1.25, 1, 1, second);
    const halv::ProjectModel again = readModel(second.getDocumentText());
    EXPECT_EQ(again.settings.get("transition"), "gandrik.transition.blinds");
    EXPECT_FALSE(again.settings.has("randomplugins"));
    EXPECT_FALSE(again.settings.has("background.enabled"));
}

TEST(ShowSettings, NumbersLoadTheSameUnderACommaLocale)
{
    // Must stay in scope through the load and the checks. A locale-dependent parser could stop at
    // the point and read 2.500000 as 2, which is why both lengths have a fraction. Machines
    // without such a locale skip the test.
    testsupport::DecimalCommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
    }
    const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
    halv::applyShowSettings(readModel(projectWithSettings(2, setting("pictureduration", "2.500000") +
                                                                 setting("transitionduration", "1.750000"))),
                            plugins(), *settings);
    EXPECT_DOUBLE_EQ(settings->getPictureDuration(), 2.5);
    EXPECT_DOUBLE_EQ(settings->getTransitionDuration(), 1.75);
}

// One walk of the track list, replayed into two project writers.
TEST(ProjectTrackWriters, ARecordedShowReplaysIntoTheProjectWriter)
{
    const orvo::P<halv::CRecordedShow> show = orvo::createObject<halv::CRecordedShow>();
    // The two effect types are stored differently: the custom one must come back with its six
    // numbers, the random one without any.
    const orvo::P<halv::CKenBurnsParams> custom = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    custom->setStart(0.1, 0.2, 1.0);
    custom->setEnd(0.3, -0.4, 1.5);
    const orvo::P<halv::CKenBurnsParams> random = halv::CKenBurnsParams::create(halv::kKenBurnsRandom);
    show->addPicture(wxFileName("/show/one.jpg"), 5, 0, 7, 0, *wxBLACK, true, true, true, custom.get());
    show->addTransition(transition("gandrik.transition.iris").get(), 5, 2, true, true, 0);
    show->addPicture(wxFileName("/show/two.jpg"), 4, 5, 6, -1.570796, *wxBLACK, true, true, false,
                     random.get());
    show->addVideo(wxFileName("/show/clip.mp4"), {{1.0, 2.5}}, 11, 3.0, 8.0, 0, true, nullptr);
    show->addMusic(wxFileName("/show/song.mp3"), 95.7);
    // Two pictures, a transition, a video and a music file make five recorded calls. After loading
    // they split into four tracks and one music entry.
    EXPECT_EQ(show->getCallCount(), 5u);

    wxString texts[2];
    // Each pass gets a fresh project and writer. Equal texts show that replaying neither uses up
    // nor alters the recorded show.
    for (wxString& text : texts) {
        const orvo::P<halv::CXmlWriter> project = orvo::createObject<halv::CXmlWriter>(true, 2);
        halv::CXmlTracklistWriter writer(*project);
        show->replay(writer);
        text = writer.getDocumentText();
    }
    EXPECT_EQ(texts[0], texts[1]);

    const halv::ProjectModel model = readModel(texts[0]);
    // Fatal, because the entries are indexed below. std::get throws when an entry has another
    // type, so those lines also check the order picture, transition, picture, video.
    ASSERT_EQ(model.tracks.size(), 4u);
    const auto& first = std::get<halv::ProjectPicture>(model.tracks[0]);
    EXPECT_EQ(first.path, "/show/one.jpg");
    EXPECT_DOUBLE_EQ(first.duration, 5);
    // Has to stop the test when empty, since the next line dereferences it.
    ASSERT_TRUE(first.kenBurns);
    // The start triple comes first, then the end triple, with the negative value kept.
    EXPECT_EQ(*first.kenBurns, (halv::ProjectKenBurns{0.1, 0.2, 1.0, 0.3, -0.4, 1.5}));
    const auto& between = std::get<halv::ProjectTransition>(model.tracks[1]);
    EXPECT_EQ(between.textId, "gandrik.transition.iris");
    EXPECT_DOUBLE_EQ(between.duration, 2);
    EXPECT_TRUE(between.manual);
    const auto& second = std::get<halv::ProjectPicture>(model.tracks[2]);
    // The random effect was passed for this picture, yet the loaded model holds no parameters for
    // it.
    EXPECT_FALSE(second.kenBurns);
    EXPECT_FALSE(second.autoResizable);
    EXPECT_DOUBLE_EQ(second.rotation, -1.570796);
    const auto& clip = std::get<halv::ProjectVideo>(model.tracks[3]);
    EXPECT_DOUBLE_EQ(clip.startTime, 3.0);
    EXPECT_DOUBLE_EQ(clip.duration, 8.0);
    // The cut range is kept as its own pair next to start 3.0 and duration 8.0; neither of those
    // is shortened by the 1.5 it spans.
    EXPECT_EQ(clip.cuts, (halv::CutRanges{{1.0, 2.5}}));
    ASSERT_EQ(model.music.size(), 1u);
    EXPECT_EQ(model.music[0].path, "/show/song.mp3");
    EXPECT_DOUBLE_EQ(model.music[0].duration, 95.7);
}

} // namespace
