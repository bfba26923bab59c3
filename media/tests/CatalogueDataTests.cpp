// The shipped output catalogue: its shape, and through the calculator the
// sizes and bitrates that the quality slider spans.

#include "TestMediaFormats.h"

#include "halv/BitrateCalculator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

using halv::CBitrateCalculator;
using namespace mediatest;

// The folder comes from a macro that the build has to define as a string. Nothing is read here;
// the file is opened on the first call of shipped().
const std::string kFolder = VELMORA_PROFILE_DATA;

// The function-local static is read once, on first use, and then shared by the tests of this file.
// It is const, so no test can change what a later one sees, and tests may keep references and raw
// pointers into it.
const Catalogue& shipped()
{
    static const Catalogue catalogue = readCatalogue(kFolder + "/mediaformats.xml");
    return catalogue;
}

// Absent and empty attributes look the same to the caller, so the checks for a non-empty text
// catch both cases.
std::string attribute(const std::map<std::string, std::string>& attributes, const char* name)
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

// The value for an absent name lies far below every lower bound used here, so a check such as "at
// least 0" also fails when the parameter is missing and needs no separate test of presence.
double parameterOf(const ParameterMap& parameters, const char* name)
{
    const auto it = parameters.find(name);
    return it == parameters.end() ? -1e300 : std::strtod(it->second.c_str(), nullptr);
}

// The wizard's slider: min + (max - min) x q.
double sliderSize(const CBitrateCalculator& calculator, double q)
{
    // Maps 0 to the smallest size and 1 to the largest. With sizes from 10 to 110, for example, a
    // slider value of 0.5 gives 10 + 100 x 0.5 = 60.
    return calculator.getMinSize() + (calculator.getMaxVideoSize() - calculator.getMinSize()) * q;
}

TEST(CatalogueData, OnlyFileInItsFolder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        files.push_back(entry.path().filename().string());
    }
    // Comparing the whole list catches both a missing catalogue and a stray extra file. A
    // directory is listed in no fixed order, which does not matter with a single expected name.
    EXPECT_EQ(files, std::vector<std::string>{"mediaformats.xml"});
}

TEST(CatalogueData, FormatsAndTheirTexts)
{
    const Catalogue& catalogue = shipped();
    EXPECT_EQ(catalogue.rootName, "mediaformats");
    EXPECT_TRUE(catalogue.otherElements.empty());
    // front() on an empty vector is undefined, so an empty catalogue has to end the test here.
    ASSERT_FALSE(catalogue.formats.empty());

    const CatalogueFormat& first = catalogue.formats.front();
    EXPECT_EQ(attribute(first.attributes, "type"), "wmv");
    EXPECT_EQ(attribute(first.attributes, "textid"), "halv.profile.format.wmv");
    EXPECT_FALSE(attribute(first.attributes, "icon").empty());
    EXPECT_FALSE(attribute(first.attributes, "toprighticon").empty());

    std::vector<std::string> types;
    std::set<std::string> textIds;
    for (const CatalogueFormat& format : catalogue.formats) {
        const std::string type = attribute(format.attributes, "type");
        types.push_back(type);
        EXPECT_EQ(attribute(format.attributes, "subtype"), "fileexport") << type;
        EXPECT_FALSE(attribute(format.attributes, "text").empty()) << type;
        EXPECT_FALSE(attribute(format.description, "text").empty()) << type;
        // insert reports false in second for an id that is already there. Formats and profiles put
        // their ids in the same set, so a profile may not reuse the id of a format or of a profile
        // elsewhere.
        EXPECT_TRUE(textIds.insert(attribute(format.attributes, "textid")).second) << type;
        // Nothing uploads and file formats have no length limit.
        EXPECT_EQ(format.parameters.count("portaluploaderkey"), 0u) << type;
        EXPECT_EQ(format.parameters.count("maxduration"), 0u) << type;
        for (const CatalogueProfile& profile : format.profiles) {
            const std::string id = attribute(profile.attributes, "textid");
            EXPECT_TRUE(textIds.insert(id).second) << id;
            EXPECT_FALSE(attribute(profile.attributes, "text").empty()) << id;
            EXPECT_FALSE(attribute(profile.attributes, "extension").empty()) << id;
            // The extension is stored as "wmv" and not ".wmv"; a dot anywhere in it fails.
            EXPECT_EQ(attribute(profile.attributes, "extension").find('.'), std::string::npos) << id;
            EXPECT_FALSE(attribute(profile.description, "text").empty()) << id;
            const std::string profileType = attribute(profile.attributes, "type");
            EXPECT_TRUE(profileType == "normal" || profileType == "hd") << id;
            EXPECT_EQ(profile.videoCount, 1) << id;
            EXPECT_EQ(profile.audioCount, 1) << id;
        }
    }
    // Fixes the order as well as the set of formats. The indexes below depend on it: 1 is avi, 2
    // is mpeg, 3 is mpeg2 and 4 is m2ts, so a new format in between means changing them too.
    EXPECT_EQ(types, (std::vector<std::string>{"wmv", "avi", "mpeg", "mpeg2", "m2ts"}));

    std::vector<std::string> mpeg2Audio;
    // The mpeg2 format has two profiles that are told apart here by their sound, mp2 first and ac3
    // second.
    for (const CatalogueProfile& profile : catalogue.formats[3].profiles) {
        mpeg2Audio.push_back(profile.audioType);
    }
    EXPECT_EQ(mpeg2Audio, (std::vector<std::string>{"mp2", "ac3"}));
    EXPECT_EQ(catalogue.formats[1].profiles[0].videoType, "mpeg4");
    EXPECT_EQ(catalogue.formats[1].profiles[0].audioType, "mp3");
    EXPECT_EQ(catalogue.formats[2].profiles[0].audioType, "mp2");
    EXPECT_EQ(catalogue.formats[4].profiles[0].videoType, "mpeg2");

    // The wmv profiles and their first frame sizes per aspect.
    const struct {
        // Both aspects of a profile share a height and differ in width. For a height of 480, 16:9
        // works out at 853.33, which becomes the even 854, and 4:3 gives exactly 640.
        int w169, h169, w43, h43;
        const char* type;
    } wmv[] = {{640, 360, 480, 360, "normal"},
               {854, 480, 640, 480, "normal"},
               {1280, 720, 960, 720, "hd"},
               {1920, 1080, 1440, 1080, "hd"}};
    // Asserted, since the loop below indexes the catalogue's profiles by the length of this table.
    ASSERT_EQ(first.profiles.size(), std::size(wmv));
    for (size_t i = 0; i < std::size(wmv); ++i) {
        const CatalogueProfile& profile = first.profiles[i];
        EXPECT_EQ(attribute(profile.attributes, "type"), wmv[i].type);
        // Picks the aspect by its type and not by position, so the size checks stay meaningful if
        // the order is wrong; the order itself is checked in the next test.
        const auto& a169 = profile.aspects[0].type == "16:9" ? profile.aspects[0] : profile.aspects[1];
        const auto& a43 = profile.aspects[0].type == "4:3" ? profile.aspects[0] : profile.aspects[1];
        EXPECT_EQ(a169.aspect->getQuality(0)->getWidth(), wmv[i].w169);
        EXPECT_EQ(a169.aspect->getQuality(0)->getHeight(), wmv[i].h169);
        EXPECT_EQ(a43.aspect->getQuality(0)->getWidth(), wmv[i].w43);
        EXPECT_EQ(a43.aspect->getQuality(0)->getHeight(), wmv[i].h43);
    }
}

// Goes through each quality of each profile and checks relations between values, not the values
// themselves, so the catalogue can be retuned without touching this test as long as the ranges and
// the order hold.
TEST(CatalogueData, EveryProfileHasBothAspectsAndSoundQualities)
{
    for (const CatalogueFormat& format : shipped().formats) {
        for (const CatalogueProfile& profile : format.profiles) {
            const std::string id = attribute(profile.attributes, "textid");
            std::vector<std::string> aspectTypes;
            for (const CatalogueAspect& aspect : profile.aspects) {
                aspectTypes.push_back(aspect.type);
                EXPECT_GE(parameterOf(aspect.parameters, "overheadperframe"), 0) << id;
                ASSERT_GT(aspect.aspect->getQualityCount(), 0) << id;
                // Starts above the highest permitted quality of 1, so the first entry passes the
                // comparison. From then on each must be strictly lower, which also rules out two
                // equal qualities.
                double previous = 2;
                for (int i = 0; i < aspect.aspect->getQualityCount(); ++i) {
                    const auto quality = aspect.aspect->getQuality(i);
                    // The interface cannot tell whether a name is present, so this casts down to
                    // reach the map itself. The reference outlives the temporary pointer because
                    // the quality holds the parameter object, and the quality stays in scope for
                    // the loop body.
                    const auto& values =
                        orvo::dynamicCast<CTestParameters>(quality->getParameters().get())->values();
                    const std::string where = id + " " + aspect.type + " #" + std::to_string(i);
                    EXPECT_GT(quality->getWidth(), 0) << where;
                    // 4:2:0 video stores colour at half the width and half the height, which calls
                    // for even frame sizes.
                    EXPECT_EQ(quality->getWidth() % 2, 0) << where;
                    EXPECT_EQ(quality->getHeight() % 2, 0) << where;
                    EXPECT_LT(quality->getQuality(), previous) << where << ": best first";
                    EXPECT_GT(quality->getQuality(), 0) << where;
                    EXPECT_LE(quality->getQuality(), 1) << where;
                    previous = quality->getQuality();
                    const double minbpp = parameterOf(values, "minbpp");
                    const double maxbpp = parameterOf(values, "maxbpp");
                    EXPECT_GT(minbpp, 0) << where;
                    EXPECT_LT(minbpp, maxbpp) << where;
                    // The bits per pixel used for the calculation may equal the minimum but not
                    // fall below it. Together with the check above, which needs a minimum over 0,
                    // this also fails when the parameter is absent.
                    EXPECT_GE(parameterOf(values, "minbppcalculation"), minbpp) << where;
                    // Zero is accepted for these three, so a catalogue may set "bframes" to 0 but
                    // may not leave it out.
                    for (const char* name : {"vbvsize", "bframes", "gop"}) {
                        EXPECT_GE(parameterOf(values, name), 0) << where << " " << name;
                    }
                }
            }
            // Exactly these two, in this order. HD720SpansHalfToTenMegabits takes the aspect at
            // index 0 and expects 16:9 there.
            EXPECT_EQ(aspectTypes, (std::vector<std::string>{"16:9", "4:3"})) << id;
            ASSERT_TRUE(profile.audio) << id;
            ASSERT_GT(profile.audio->getQualityCount(), 0) << id;
            double previous = 2;
            for (int i = 0; i < profile.audio->getQualityCount(); ++i) {
                const auto quality = profile.audio->getQuality(i);
                EXPECT_LT(quality->getQuality(), previous) << id;
                EXPECT_GT(quality->getBitrate(), 0) << id;
                EXPECT_GT(quality->getSampleRate(), 0) << id;
                EXPECT_GT(quality->getChannels(), 0) << id;
                previous = quality->getQuality();
            }
        }
    }
}

// Runs the calculator over each combination of norm, profile and aspect for a show of 60 seconds,
// and tries both ends and the middle of the slider. The ends matter most: a size equal to the
// calculator's own minimum or maximum must still give a result.
TEST(CatalogueData, SliderSpansSensibleSizes)
{
    const struct {
        const char* name;
        // The frame rate as a fraction, which keeps 29.97 exact as 2997 / 100.
        int numerator, denominator;
    } norms[] = {{"PAL", 25, 1}, {"NTSC", 2997, 100}};
    for (const auto& norm : norms) {
        for (const CatalogueFormat& format : shipped().formats) {
            for (const CatalogueProfile& profile : format.profiles) {
                for (const CatalogueAspect& aspect : profile.aspects) {
                    const std::string where =
                        attribute(profile.attributes, "textid") + " " + aspect.type + " " + norm.name;
                    // The denominator goes before the numerator: PAL passes 1, 25 and NTSC passes
                    // 100, 2997. Both are ints, so a swap would compile. The raw pointers belong
                    // to the static catalogue, which outlives the calculator.
                    const CBitrateCalculator calculator(aspect.aspect.get(), profile.audio.get(), 60,
                                                        norm.denominator, norm.numerator);
                    EXPECT_GT(calculator.getMinSize(), 0) << where;
                    EXPECT_LT(calculator.getMinSize(), calculator.getMaxVideoSize()) << where;
                    for (double q : {0.0, 0.5, 1.0}) {
                        const auto result = calculator.calculate(sliderSize(calculator, q),
                                                                 aspect.aspect.get(), profile.audio.get());
                        // Asserted because the result is dereferenced next. A null ends the whole
                        // test, so later combinations are not tried.
                        ASSERT_TRUE(result) << where;
                        EXPECT_GT(result->getVideoBitrate(), 0) << where << " at " << q;
                        EXPECT_GT(result->getAudioBitrate(), 0) << where << " at " << q;
                        EXPECT_GE(result->getQuality(), 0) << where << " at " << q;
                        EXPECT_LE(result->getQuality(), 1) << where << " at " << q;
                    }
                }
            }
        }
    }
}

// Checks absolute rates for one profile, where the test above compares sizes only with each other.
// Index 0 is wmv and index 2 its 1280 x 720 profile, as FormatsAndTheirTexts lays down.
TEST(CatalogueData, HD720SpansHalfToTenMegabits)
{
    const CatalogueProfile& hd = shipped().formats[0].profiles[2];
    const CatalogueAspect& wide = hd.aspects[0];
    ASSERT_EQ(wide.type, "16:9");
    const CBitrateCalculator calculator(wide.aspect.get(), hd.audio.get(), 60, 1, 25);
    // Whole-file rates in Mbit/s (10^6 bits) over the 60 s show.
    const double bytesPerMiB = 1024.0 * 1024.0;
    // Sizes are in MiB, so 1 MiB over 60 s is 1,048,576 x 8 / 60 / 10^6, or about 0.14 Mbit/s. The
    // bounds of 0.4 and 0.7 thus stand for roughly 2.9 to 5 MiB, and 8 to 12 for roughly 57 to 86
    // MiB.
    const double lowest = sliderSize(calculator, 0) * bytesPerMiB * 8 / 60 / 1e6;
    const double highest = sliderSize(calculator, 1) * bytesPerMiB * 8 / 60 / 1e6;
    EXPECT_GE(lowest, 0.4);
    EXPECT_LE(lowest, 0.7);
    EXPECT_GE(highest, 8);
    EXPECT_LE(highest, 12);

    // At the top the 1280-wide quality is chosen with a quality above 0.5,
    // so the encode takes one pass; low on the slider it takes two.
    const auto top = calculator.calculate(sliderSize(calculator, 1), wide.aspect.get(), hd.audio.get());
    EXPECT_EQ(top->getVideoQuality()->getWidth(), 1280);
    EXPECT_GT(top->getQuality(), 0.5);
    const auto low = calculator.calculate(sliderSize(calculator, 0.1), wide.aspect.get(), hd.audio.get());
    // Fails only if both conditions for a single pass hold together. A narrower frame with a high
    // quality is fine, and so is a 1280-wide frame with a quality of 0.5 or less.
    EXPECT_FALSE(low->getVideoQuality()->getWidth() >= 1280 && low->getQuality() > 0.5);
}

} // namespace
