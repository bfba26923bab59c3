#pragma once

// What the writer tests share: the application over the built data tree
// with its plug-ins loaded, and the tracks of a printed infile text.

#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

namespace writertest {

// The text's bytes, one per character (the writers' byte strings).
std::string bytes(const wxString& text);

struct Track {
    std::string list; // "video" or "audio"
    int index = 0;
    double start = 0;
    double duration = 0;
    std::string element; // "filter", "video", "audio"
    std::string src;
    double itemDuration = 0;
    double startTime = 0;
    double fadeIn = -1; // -1: not written
    double fadeOut = -1;
    // "kind name" -> value, in order.
    std::vector<std::pair<std::string, std::string>> params;
    std::string param(const std::string& name) const;
};

struct Infile {
    bool hasVideo = false;
    bool hasAudio = false;
    double videoDuration = 0;
    double audioDuration = 0;
    std::vector<Track> tracks;
    std::vector<Track> of(const std::string& list) const;
};

// Parses a printed infile text; fails the test when it does not parse.
Infile parse(const wxString& text);

std::string readFile(const std::string& path);

} // namespace writertest
