#pragma once

// The preview benches' reference show and their two cores: pictures of
// 3000 x 2000 with fine detail, 5 s each with 1 s crossfades and a slow
// zoom, and music for the whole show (header only).

#include "ShowFixtures.h"
#include "SoundFiles.h"

#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace previewbench {

// The first two cores the process may use.
inline void pinToTwoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    sched_setaffinity(0, sizeof two, &two);
}

// A detailed picture: gradients with fine stripes, different per picture.
inline vantel::test::PixelFunction detailed(int n)
{
    return [n](int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
        b = std::uint8_t((x * 255) / 3000 + n * 37);
        g = std::uint8_t((y * 255) / 2000 + ((x / 3 + y / 5) % 2) * 40);
        r = std::uint8_t(((x ^ y) & 0x3f) * 3 + n * 11);
    };
}

struct Show {
    std::string video, audio;
    double seconds = 0;
};

// `pictures` pictures (4 s apart) and the music, written into `folder`.
inline Show referenceShow(const std::filesystem::path& folder, int pictures)
{
    Show show;
    show.seconds = 4.0 * (pictures - 1) + 5.0;
    vantel::test::InfileText text;
    // A 16:9 cover crop of the 3:2 picture, zooming slowly by 1.2.
    const double cover = (16.0 / 9.0) / 1.5;
    const double startZ = 0.55 * (1 - 1 / cover), endZ = 0.55 * (1 - 1 / (cover * 1.2));
    const double kenBurns[6] = {0, 0, startZ, 0, 0, endZ};
    for (int i = 0; i < pictures; ++i) {
        const std::string path = (folder / ("picture" + std::to_string(i) + ".jpg")).string();
        if (!vantel::test::writeJpeg(path, 3000, 2000, detailed(i)))
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        text.picture(-100000 + i, 4.0 * i, 5.0, vantel::test::uriOf(path), "#000000", false, 0, kenBurns);
        if (i > 0)
            text.filter(0, 4.0 * i, 1.0, "crossfade/crossfade.render");
    }
    show.video = text.text(show.seconds);
    const std::string music =
        vantel::test::writeWav((folder / "music.wav").string(), vantel::test::tone(44100, 2, 90, 330, 9000));
    show.audio = vantel::test::audioInfile(show.seconds, {{0, show.seconds, music, 0, 1, 1}});
    return show;
}

} // namespace previewbench
