#pragma once

// The show's settings as a project file keeps them: written into the project
// writer before a save, and taken from a read project into the one settings
// object of the main frame after a load. GUI thread.

#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>

namespace halv {

class CAnimationItem;
class CPluginManager;
class CSlideDuration;
class CXmlWriter;
struct ProjectModel;

// The settings in the file's order: the two lengths the frame computed for
// the current track list ("%f"), automatic lengths with their proportion,
// the background (only while enabled; the colour only when fixed), the
// title, aspect ratio and TV norm, the fade, Ken Burns and its type, then
// the default transition or else the random list.
void writeShowSettings(const CSlideDuration& settings, double pictureDuration, double transitionDuration,
                       std::int32_t aspectRatio, std::int32_t norm, CXmlWriter& writer);

// A read project's settings into `settings`; the values a file does not
// carry stay. Numbers are read with "." whatever the locale: a picture length
// of 0, missing or unreadable is 5 s, a transition length 2.5 s, a proportion
// 0.5. Files below version 2 turn the background off. "transition" picks the
// first installed transition of exactly that text id (none when there is
// none); without it the random list is taken, unknown ids skipped. An empty
// title makes the file's provisional title the default title. An unknown Ken
// Burns type name is type 0; a missing one keeps the type.
void applyShowSettings(const ProjectModel& model, const CPluginManager& plugins, CSlideDuration& settings);

// The first installed transition with exactly this text id; none when there
// is none.
orvo::P<CAnimationItem> findTransition(const CPluginManager& plugins, const wxString& textId);

} // namespace halv
