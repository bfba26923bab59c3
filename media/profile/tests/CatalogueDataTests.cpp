// The shipped output catalogue through the reader: its shape, and through
// the calculator the sizes and bitrates that the quality slider spans.

#include "halv/BitrateCalculator.h"
#include "halv/profile/MediaFormatsLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace {

using halv::CBitrateCalculator;
using namespace halv::profile;
using orvo::P;

// The folder is set by the build through a macro, so the tests read the real data instead of a
// copy.
const std::string kFolder = VELMORA_PROFILE_DATA;

// Loaded once, by whichever test asks first, and shared by the rest. It is null if loading fails,
// so tests assert it before following the pointer.
const P<IMediaFormats>& shipped()
{
    static const P<IMediaFormats> catalogue = [] {
        const std::string path = kFolder + "/mediaformats.xml";
        return loadMediaFormats(orvo::String::fromUTF8(path.data(), static_cast<int>(path.size())));
    }();
    return catalogue;
}

// Each profile of each format, with a name for messages.
struct ShippedProfile {
    // The profile's text id, which labels failure messages.
    std::string id;
    P<IMediaFormat> format;
    P<IProfile> profile;
};
// Flattens the tree in catalogue order. It follows the catalogue pointer at once, so callers
// assert shipped() first.
std::vector<ShippedProfile> shippedProfiles()
{
    std::vector<ShippedProfile> profiles;
    for (int f = 0; f < shipped()->getFormatCount(); ++f) {
        const P<IMediaFormat> format = shipped()->getFormat(f);
        for (int p = 0; p < format->getProfileCount(); ++p) {
            profiles.push_back({format->getProfile(p)->getTextId(), format, format->getProfile(p)});
        }
    }
    return profiles;
}

// The aspects in the wizard's order of the project setting, 16:9 first.
std::vector<std::pair<const char*, P<IVideoAspect>>> aspectsOf(const IProfile& profile)
{
    // A profile without a video still yields both rows, with null aspects. The caller's assertion
    // can then name the profile instead of following a null pointer.
    const P<IVideo> video = profile.getVideo(0);
    return {{"16:9", video ? video->getAspect16x9() : nullptr},
            {"4:3", video ? video->getAspect4x3() : nullptr}};
}

// The wizard's slider: min + (max - min) x q.
double sliderSize(const CBitrateCalculator& calculator, double q)
{
    // The upper end is the largest video size alone, without overhead or audio. At q = 1 those two
    // are taken out of it, so the video gets slightly less than its maximum.
    return calculator.getMinSize() + (calculator.getMaxVideoSize() - calculator.getMinSize()) * q;
}

// A default far below any sensible limit, which makes a missing parameter fail the comparisons
// that use it.
constexpr double kUnset = -1e300;

// Subfolders are listed too, so anything added beside the catalogue fails the test. The listing
// has no defined order, which does not matter with one expected name.
TEST(CatalogueData, OnlyFileInItsFolder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"mediaformats.xml"});
}

TEST(CatalogueData, FormatsAndTheirTexts)
{
    ASSERT_TRUE(shipped());
    const P<IMediaFormats>& catalogue = shipped();
    ASSERT_GT(catalogue->getFormatCount(), 0);

    const P<IMediaFormat> first = catalogue->getFormat(0);
    EXPECT_EQ(first->getType(), kFormatWmv);
    EXPECT_EQ(first->getTextId(), "halv.profile.format.wmv");
    EXPECT_FALSE(first->getIcon().empty());
    EXPECT_FALSE(first->getTopRightIcon().empty());

    std::vector<int> types;
    std::set<std::string> textIds;
    int wmvFormats = 0;
    for (int f = 0; f < catalogue->getFormatCount(); ++f) {
        const P<IMediaFormat> format = catalogue->getFormat(f);
        const std::string id = format->getTextId();
        types.push_back(format->getType());
        // The comparison adds 1 or 0.
        wmvFormats += format->getType() == kFormatWmv;
        // The reader maps a missing or unknown subtype to the same constant, so what this rules
        // out is a format marked for portal upload.
        EXPECT_EQ(format->getSubType(), kSubTypeFileExport) << id;
        EXPECT_FALSE(format->getText().empty()) << id;
        EXPECT_FALSE(format->getDescriptionText().empty()) << id;
        EXPECT_FALSE(format->getDescriptionTextId().empty()) << id;
        // insert reports false in second when the id is already in the set, so a duplicate id
        // fails here.
        EXPECT_TRUE(textIds.insert(id).second) << id;
        // Nothing uploads and file formats have no length limit.
        EXPECT_EQ(format->getParameters()->getString("portaluploaderkey", "none"), "none") << id;
        EXPECT_EQ(format->getParameters()->getString("maxduration", "none"), "none") << id;
    }
    // Two formats, so the wizard opens on its format page.
    EXPECT_EQ(wmvFormats, 2);
    // Fixes the order as well as the set of formats, which the numeric indices below depend on: 2
    // is avi, 3 mpeg, 4 mpeg2 and 5 m2ts.
    EXPECT_EQ(types,
              (std::vector<int>{kFormatWmv, kFormatWmv, kFormatAvi, kFormatMpeg, kFormatMpeg2, kFormatM2ts}));

    const P<IMediaFormat> mpeg2 = catalogue->getFormat(4);
    // Asserted, not merely expected, because getProfile(1) would give none for a shorter list and
    // the next lines follow it. The two profiles differ in sound, mp2 against ac3.
    ASSERT_EQ(mpeg2->getProfileCount(), 2);
    EXPECT_EQ(mpeg2->getProfile(0)->getAudio(0)->getType(), kAudioMp2);
    EXPECT_EQ(mpeg2->getProfile(1)->getAudio(0)->getType(), kAudioAc3);
    EXPECT_EQ(catalogue->getFormat(2)->getProfile(0)->getVideo(0)->getType(), kVideoMpeg4);
    EXPECT_EQ(catalogue->getFormat(2)->getProfile(0)->getAudio(0)->getType(), kAudioMp3);
    EXPECT_EQ(catalogue->getFormat(3)->getProfile(0)->getAudio(0)->getType(), kAudioMp2);
    EXPECT_EQ(catalogue->getFormat(5)->getProfile(0)->getVideo(0)->getType(), kVideoMpeg2);

    // The wmv formats: the default key's first, its first profile the
    // 1280-wide one the wizard starts with; each with icons of its own and
    // its profiles' first frame sizes per aspect.
    const struct {
        const char* id;
        // Both aspects share a height and differ in width: 720 x 4 / 3 is 960 and 480 x 4 / 3 is
        // 640. 480 x 16 / 9 is 853.33, for which the even width 854 is used.
        int w169, h169, w43, h43, type;
    } wmv[][2] = {{{"halv.profile.wmv.hd720", 1280, 720, 960, 720, kProfileHighDefinition},
                   {"halv.profile.wmv.hd1080", 1920, 1080, 1440, 1080, kProfileHighDefinition}},
                  {{"halv.profile.wmv.standard", 854, 480, 640, 480, kProfileNormal},
                   {"halv.profile.wmv.small", 640, 360, 480, 360, kProfileNormal}}};
    const P<IMediaFormat> second = catalogue->getFormat(1);
    EXPECT_EQ(second->getTextId(), "halv.profile.format.wmv.computer");
    EXPECT_NE(second->getIcon(), first->getIcon());
    EXPECT_NE(second->getTopRightIcon(), first->getTopRightIcon());
    // The loop index is both the position in the catalogue and the row of the table, so the two
    // wmv formats have to stay first.
    for (int f = 0; f < 2; ++f) {
        const P<IMediaFormat> format = catalogue->getFormat(f);
        ASSERT_EQ(format->getProfileCount(), 2) << f;
        for (int i = 0; i < 2; ++i) {
            const P<IProfile> profile = format->getProfile(i);
            const auto& expected = wmv[f][i];
            EXPECT_EQ(profile->getTextId(), expected.id);
            EXPECT_EQ(profile->getType(), expected.type) << expected.id;
            EXPECT_EQ(profile->getExtension(), "wmv") << expected.id;
            const P<IVideo> video = profile->getVideo(0);
            // Both pointers are checked before the sizes are read, as an aspect missing from the
            // XML stays null.
            ASSERT_TRUE(video->getAspect16x9() && video->getAspect4x3()) << expected.id;
            EXPECT_EQ(video->getAspect16x9()->getQuality(0)->getWidth(), expected.w169) << expected.id;
            EXPECT_EQ(video->getAspect16x9()->getQuality(0)->getHeight(), expected.h169) << expected.id;
            EXPECT_EQ(video->getAspect4x3()->getQuality(0)->getWidth(), expected.w43) << expected.id;
            EXPECT_EQ(video->getAspect4x3()->getQuality(0)->getHeight(), expected.h43) << expected.id;
        }
    }
}

// Checks what the calculator needs from each entry, so that an edit to the XML that breaks an
// assumption is reported with the profile, aspect and index it concerns.
TEST(CatalogueData, EveryProfileHasBothAspectsAndSoundQualities)
{
    ASSERT_TRUE(shipped());
    for (const ShippedProfile& entry : shippedProfiles()) {
        for (const auto& [aspectName, aspect] : aspectsOf(*entry.profile)) {
            const std::string at = entry.id + " " + aspectName;
            ASSERT_TRUE(aspect) << at;
            // The default of -1 fails the check, so the value has to be present. It may be set on
            // the aspect itself or inherited from any level above it.
            EXPECT_GE(aspect->getParameters()->getDouble("overheadperframe", -1), 0) << at;
            ASSERT_GT(aspect->getQualityCount(), 0) << at;
            // Starts above the highest quality allowed, 1, so the first entry passes. Later ones
            // must be strictly lower, and two equal neighbours fail.
            double previous = 2;
            for (int i = 0; i < aspect->getQualityCount(); ++i) {
                const P<IVideoQuality> quality = aspect->getQuality(i);
                const P<IMediaParameter> parameters = quality->getParameters();
                const std::string where = at + " #" + std::to_string(i);
                EXPECT_GT(quality->getWidth(), 0) << where;
                // Odd sizes are refused for width and height alike.
                EXPECT_EQ(quality->getWidth() % 2, 0) << where;
                EXPECT_EQ(quality->getHeight() % 2, 0) << where;
                EXPECT_LT(quality->getQuality(), previous) << where << ": best first";
                EXPECT_GT(quality->getQuality(), 0) << where;
                EXPECT_LE(quality->getQuality(), 1) << where;
                previous = quality->getQuality();
                // Read through the quality's own parameters, which include those of its aspect,
                // video, profile and format. A limit shared by several entries can therefore be
                // written once, further up.
                const double minbpp = parameters->getDouble("minbpp", kUnset);
                const double maxbpp = parameters->getDouble("maxbpp", kUnset);
                EXPECT_GT(minbpp, 0) << where;
                EXPECT_LT(minbpp, maxbpp) << where;
                // The stepping threshold may equal the minimum but not lie below it. With a
                // threshold under minbpp, the quality scaling between the two would run backwards.
                EXPECT_GE(parameters->getDouble("minbppcalculation", kUnset), minbpp) << where;
                // Missing, fractional or non-numeric text makes getInt return -1 and fail. Zero is
                // accepted.
                for (const char* name : {"vbvsize", "bframes", "gop"}) {
                    EXPECT_GE(parameters->getInt(name, -1), 0) << where << " " << name;
                }
            }
        }
        const P<IAudio> audio = entry.profile->getAudio(0);
        ASSERT_TRUE(audio) << entry.id;
        ASSERT_GT(audio->getQualityCount(), 0) << entry.id;
        // The same descending rule as for video, because calculate steps through this list from
        // the front and the minimum size uses its last entry.
        double previous = 2;
        for (int i = 0; i < audio->getQualityCount(); ++i) {
            const P<IAudioQuality> quality = audio->getQuality(i);
            EXPECT_LT(quality->getQuality(), previous) << entry.id;
            EXPECT_GT(quality->getBitrate(), 0) << entry.id;
            EXPECT_GT(quality->getSampleRate(), 0) << entry.id;
            EXPECT_GT(quality->getChannels(), 0) << entry.id;
            previous = quality->getQuality();
        }
    }
}

// Runs every profile and aspect at both frame rates through the slider's two ends and its middle,
// the way the wizard would. The sizes come from the calculator itself, so the test needs no
// expected numbers.
TEST(CatalogueData, SliderSpansSensibleSizes)
{
    ASSERT_TRUE(shipped());
    const struct {
        const char* name;
        // Written as a fraction: 2997 / 100 is 29.97 frames per second. A 60 s show has 1500
        // frames in the first case and 1798.2, cut to 1798, in the second.
        int numerator, denominator;
    } norms[] = {{"PAL", 25, 1}, {"NTSC", 2997, 100}};
    for (const auto& norm : norms) {
        for (const ShippedProfile& entry : shippedProfiles()) {
            const P<IAudio> audio = entry.profile->getAudio(0);
            for (const auto& [aspectName, aspect] : aspectsOf(*entry.profile)) {
                const std::string where = entry.id + " " + aspectName + " " + norm.name;
                ASSERT_TRUE(aspect) << where;
                // The denominator goes first, the reverse of the order in the table.
                const CBitrateCalculator calculator(aspect.get(), audio.get(), 60, norm.denominator,
                                                    norm.numerator);
                // Also catches the -1 that the calculator gives for an empty list.
                EXPECT_GT(calculator.getMinSize(), 0) << where;
                // If the ends were equal or swapped, moving the slider up would not make the file
                // larger.
                EXPECT_LT(calculator.getMinSize(), calculator.getMaxVideoSize()) << where;
                for (double q : {0.0, 0.5, 1.0}) {
                    const auto result =
                        calculator.calculate(sliderSize(calculator, q), aspect.get(), audio.get());
                    // calculate gives no result when a list is empty, and the checks below follow
                    // the pointer.
                    ASSERT_TRUE(result) << where;
                    EXPECT_GT(result->getVideoBitrate(), 0) << where << " at " << q;
                    EXPECT_GT(result->getAudioBitrate(), 0) << where << " at " << q;
                    // Below the threshold the quality is scaled by how far the size lies above the
                    // minimum. It nears 0 at the low end and must not leave the range 0 to 1.
                    EXPECT_GE(result->getQuality(), 0) << where << " at " << q;
                    EXPECT_LE(result->getQuality(), 1) << where << " at " << q;
                }
            }
        }
    }
}

// Bounds the real bitrates of the first profile, so a changed limit in the XML that shifts the
// slider's range is noticed. The bounds are loose on purpose: 0.4 to 0.7 at the bottom and 8 to 12
// at the top.
TEST(CatalogueData, HD720SpansHalfToTenMegabits)
{
    ASSERT_TRUE(shipped());
    const P<IProfile> hd = shipped()->getFormat(0)->getProfile(0);
    const P<IVideoAspect> wide = hd->getVideo(0)->getAspect16x9();
    const P<IAudio> audio = hd->getAudio(0);
    const CBitrateCalculator calculator(wide.get(), audio.get(), 60, 1, 25);
    // Whole-file rates in Mbit/s (10^6 bits) over the 60 s show.
    const double bytesPerMiB = 1024.0 * 1024.0;
    // Sizes are in binary MiB but rates in decimal megabits, hence both factors. As an example, 10
    // Mbit/s for 60 s is 75,000,000 bytes, or about 71.5 MiB.
    const double lowest = sliderSize(calculator, 0) * bytesPerMiB * 8 / 60 / 1e6;
    const double highest = sliderSize(calculator, 1) * bytesPerMiB * 8 / 60 / 1e6;
    EXPECT_GE(lowest, 0.4);
    EXPECT_LE(lowest, 0.7);
    EXPECT_GE(highest, 8);
    EXPECT_LE(highest, 12);

    // At the top the 1280-wide quality is chosen with a quality above 0.5,
    // so the encode takes one pass; low on the slider it takes two.
    const auto top = calculator.calculate(sliderSize(calculator, 1), wide.get(), audio.get());
    EXPECT_EQ(top->getVideoQuality()->getWidth(), 1280);
    EXPECT_GT(top->getQuality(), 0.5);
    const auto low = calculator.calculate(sliderSize(calculator, 0.1), wide.get(), audio.get());
    // Passes if either condition fails: a narrower frame was chosen, or the wide one was kept with
    // a quality of at most 0.5.
    EXPECT_FALSE(low->getVideoQuality()->getWidth() >= 1280 && low->getQuality() > 0.5);
}

} // namespace
