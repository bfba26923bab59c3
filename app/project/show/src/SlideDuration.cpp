/*
 * Takes a snapshot of the application's slideshow choices at construction and turns them into
 * picture, transition and total lengths on request. The setters change this object alone and do
 * not write back to the application. Computing lengths reads the members and leaves them
 * unchanged, so it can be repeated for different picture counts.
 */
#include "halv/SlideDuration.h"

#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"

namespace halv {

CSlideDuration::CSlideDuration() : m_backgroundColor(*wxBLACK)
{
    const orvo::P<CHalvernApp>& app = getApp();
    m_pictureDuration = app->getSinglePictureDuration();
    m_transitionDuration = app->getSingleTransitionDuration();
    m_kenBurnsEffect = app->getLastKenBurns();
    m_globalFadeInOut = app->getLastFadeInOut();
    const orvo::P<CPluginManager> plugins = app->getPluginManager();
    // Order and repetitions in the stored list are kept; a name is dropped when the lookup gives a
    // negative index or the plug-in found is not a CAnimationItem.
    for (const wxString& name : app->getLastRandomPlugins()) {
        const int index = plugins->findAnimationByName(name);
        if (index < 0)
            continue;
        const orvo::P<CPluginItem> item = plugins->getAnimation(index);
        if (CAnimationItem* animation = orvo::dynamicCast<CAnimationItem>(item.get()))
            m_randomTransitions.emplace_back(animation);
    }
}

CSlideDuration::~CSlideDuration() = default;

orvo::P<CAnimationItem> CSlideDuration::getTransition() const
{
    return m_transition;
}

void CSlideDuration::setTransition(const orvo::P<CAnimationItem>& transition)
{
    m_transition = transition;
}

CSlideDuration::Transitions CSlideDuration::getRandomTransitions() const
{
    return m_randomTransitions;
}

void CSlideDuration::setRandomTransitions(const Transitions& transitions)
{
    m_randomTransitions = transitions;
}

// The fixed branch ignores transitionCount and musicLength and assumes one transition between
// neighbouring pictures: 5 pictures of 5 s with 2 s transitions give 25 + 4 * 2 = 33 s. A single
// picture adds no transition time, though transitionDuration still reports the fixed length.
void CSlideDuration::computeDurations(std::int32_t pictureCount, std::int32_t transitionCount,
                                      double musicLength, double& pictureDuration, double& transitionDuration,
                                      double& totalLength) const
{
    if (m_autoLengthEnabled) {
        totalLength = m_musicLoopCount * musicLength;
        distributeSlideshowDuration(m_transitionProportion, pictureCount, transitionCount, totalLength,
                                    m_transitionsEnabled, pictureDuration, transitionDuration);
        return;
    }
    pictureDuration = m_pictureDuration;
    transitionDuration = getEffectiveTransitionDuration();
    totalLength = pictureCount * pictureDuration;
    if (transitionDuration > 0 && pictureCount > 1)
        totalLength += (pictureCount - 1) * transitionDuration;
}

orvo::P<CSlideDuration> createSlideDuration()
{
    return orvo::createObject<CSlideDuration>();
}

} // namespace halv
