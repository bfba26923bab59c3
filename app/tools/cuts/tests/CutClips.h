// Clips with scene cuts at known times, made with the FFmpeg tool, for the
// cut search's tests and benchmark.
#pragma once

#include <string>
#include <vector>

namespace cutclips {

// Joins FFmpeg test sources of the given lengths (seconds) with hard cuts
// between them, at 25 pictures a second; "slow" gives every scene a slow
// pan and the last one a fade in, which are no cuts. False with the tool's
// error when it fails.
bool makeScenes(const std::string& path, const std::vector<double>& lengths, int width, int height, bool slow,
                std::string* error = nullptr);
// One scene of that length: no cut anywhere.
bool makeSteady(const std::string& path, double seconds, int width, int height, std::string* error = nullptr);
// The times of the cuts of makeScenes' lengths.
std::vector<double> cutTimes(const std::vector<double>& lengths);
bool haveFfmpeg();

} // namespace cutclips
