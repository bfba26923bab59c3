// Fuzz entry point of the catalogue reader: any byte text either gives no
// catalogue, a catalogue every getter of which answers, or a parse error.

#include "halv/profile/MediaFormatsLoader.h"

#include "orvo/Exceptions.h"

#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>

namespace {

using namespace halv::profile;

// Calls one getter of each kind and drops the results. The lookup and the number parsing have to
// cope with whatever text the input stored, and what they return does not matter.
void touch(const IMediaParameter& parameters)
{
    parameters.getInt("gop", 0);
    parameters.getDouble("minbpp", -1);
    parameters.getString("maxsizebytes", "");
}

// Visits the nodes in tree order and also asks for indexes just outside most lists, where null is
// the right answer and is skipped.
void walk(const IMediaFormats& formats)
{
    touch(*formats.getParameters());
    for (int f = 0; f <= formats.getFormatCount(); ++f) {
        const orvo::P<IMediaFormat> format = formats.getFormat(f);
        if (!format) {
            continue;
        }
        touch(*format->getParameters());
        // Runs from -1 to the count inclusive, so with two profiles it asks for -1, 0, 1 and 2,
        // and the first and last must give null.
        for (int p = -1; p <= format->getProfileCount(); ++p) {
            const orvo::P<IProfile> profile = format->getProfile(p);
            if (!profile) {
                continue;
            }
            // Stays inside the list, unlike the loops around it, because the video is dereferenced
            // at once in the next loop.
            for (int v = 0; v < profile->getVideoCount(); ++v) {
                const orvo::P<IVideo> video = profile->getVideo(v);
                for (const orvo::P<IVideoAspect>& aspect : {video->getAspect16x9(), video->getAspect4x3()}) {
                    // A video may lack either aspect, so the pointer is tested in the loop
                    // condition before its count is read.
                    for (int q = 0; aspect && q <= aspect->getQualityCount(); ++q) {
                        if (const orvo::P<IVideoQuality> quality = aspect->getQuality(q)) {
                            touch(*quality->getParameters());
                        }
                    }
                }
            }
            for (int a = 0; a <= profile->getAudioCount(); ++a) {
                const orvo::P<IAudio> audio = profile->getAudio(a);
                for (int q = 0; audio && q <= audio->getQualityCount(); ++q) {
                    if (const orvo::P<IAudioQuality> quality = audio->getQuality(q)) {
                        touch(*quality->getParameters());
                    }
                }
            }
        }
    }
}

} // namespace

// The input is read in place and may be empty. Exceptions of the orvo family count as a normal
// outcome; one of another type leaves the function and ends the run as a finding. The return value
// is 0 on each path that returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wxMemoryInputStream stream(data, size);
    try {
        if (const orvo::P<IMediaFormats> formats = loadMediaFormats(stream)) {
            walk(*formats);
        }
    } catch (const orvo::CException&) {
        // A "quality" that is no number.
    }
    return 0;
}
