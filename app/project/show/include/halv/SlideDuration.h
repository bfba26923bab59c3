#pragma once

// The slideshow-wide settings of the open project: default picture and
// transition lengths, automatic lengths that spread the music over the show,
// the default or random transitions, the global fade, the Ken Burns default,
// the background behind pictures and the project title. One instance lives as
// long as the main frame; the slideshow track list shares it. GUI thread.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace halv {

class CAnimationItem;

class CSlideDuration : public orvo::CObject {
public:
    using Transitions = std::vector<orvo::P<CAnimationItem>>;

    // The fixed defaults, then the lengths and the last Ken Burns and fade
    // choices of the application, then the random transitions named in the
    // application's last random list that the plug-in manager knows.
    CSlideDuration();
    ~CSlideDuration() override;

    double getPictureDuration() const { return m_pictureDuration; }
    void setPictureDuration(double seconds) { m_pictureDuration = seconds; }
    double getTransitionDuration() const { return m_transitionDuration; }
    void setTransitionDuration(double seconds) { m_transitionDuration = seconds; }
    // The transition length while transitions are enabled, else 0.
    double getEffectiveTransitionDuration() const { return m_transitionsEnabled ? m_transitionDuration : 0; }
    double getTransitionProportion() const { return m_transitionProportion; }
    void setTransitionProportion(double proportion) { m_transitionProportion = proportion; }
    bool isAutoLengthEnabled() const { return m_autoLengthEnabled; }
    void setAutoLengthEnabled(bool on) { m_autoLengthEnabled = on; }
    bool areTransitionsEnabled() const { return m_transitionsEnabled; }
    std::int32_t getMusicLoopCount() const { return m_musicLoopCount; }
    void setMusicLoopCount(std::int32_t count) { m_musicLoopCount = count; }
    bool isGlobalFadeInOut() const { return m_globalFadeInOut; }
    void setGlobalFadeInOut(bool on) { m_globalFadeInOut = on; }
    bool isKenBurnsEffect() const { return m_kenBurnsEffect; }
    void setKenBurnsEffect(bool on) { m_kenBurnsEffect = on; }
    // 0 none, 1 zoom without border, 2 zoom with some border, 3 random,
    // 4 custom.
    std::int32_t getKenBurnsEffectType() const { return m_kenBurnsEffectType; }
    void setKenBurnsEffectType(std::int32_t type) { m_kenBurnsEffectType = type; }

    // Empty: transitions are picked at random from the random list.
    orvo::P<CAnimationItem> getTransition() const;
    void setTransition(const orvo::P<CAnimationItem>& transition);
    Transitions getRandomTransitions() const;
    void setRandomTransitions(const Transitions& transitions);

    wxString getTitle() const { return m_title; }
    void setTitle(const wxString& title) { m_title = title; }
    bool isDefaultTitle() const { return m_defaultTitle; }
    void setDefaultTitle(bool on) { m_defaultTitle = on; }

    bool isBackgroundEnabled() const { return m_backgroundEnabled; }
    void setBackgroundEnabled(bool on) { m_backgroundEnabled = on; }
    bool getBackgroundCastShadows() const { return m_backgroundCastShadows; }
    void setBackgroundCastShadows(bool on) { m_backgroundCastShadows = on; }
    bool isBackgroundAutomaticColor() const { return m_backgroundAutomaticColor; }
    void setBackgroundAutomaticColor(bool on) { m_backgroundAutomaticColor = on; }
    wxColour getBackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const wxColour& colour) { m_backgroundColor = colour; }

    // The picture and transition lengths for `pictureCount` pictures and
    // `transitionCount` transitions, and the show's length. With automatic
    // lengths the total is the loop count times `musicLength`, split by the
    // transition proportion (a picture lasts at least 1 s); else the fixed
    // lengths.
    void computeDurations(std::int32_t pictureCount, std::int32_t transitionCount, double musicLength,
                          double& pictureDuration, double& transitionDuration, double& totalLength) const;

private:
    double m_pictureDuration = 0;
    double m_transitionDuration = 0;
    double m_transitionProportion = 0.5;
    bool m_autoLengthEnabled = false;
    bool m_transitionsEnabled = true;
    std::int32_t m_musicLoopCount = 1;
    bool m_globalFadeInOut = false;
    bool m_kenBurnsEffect = false;
    std::int32_t m_kenBurnsEffectType = 0;
    orvo::P<CAnimationItem> m_transition;
    wxString m_title;
    bool m_defaultTitle = false;
    bool m_backgroundEnabled = false;
    bool m_backgroundCastShadows = true;
    bool m_backgroundAutomaticColor = true;
    wxColour m_backgroundColor;
    Transitions m_randomTransitions;
};

orvo::P<CSlideDuration> createSlideDuration();

} // namespace halv
