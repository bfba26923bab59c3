/*
 * Translates between the show settings object and the keys and texts of a project file. Writing
 * and reading use the same keys and conditions, so a value left out on saving, such as the
 * proportion while automatic lengths are off, is not looked for on loading and keeps what the
 * settings object had. A default transition and the random list exclude each other in both
 * directions. Text ids are turned back into installed plug-ins by findTransition, which the
 * loading of track items uses too.
 */
#include "halv/ProjectShowSettings.h"

#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/ProjectModel.h"
#include "halv/SlideDuration.h"
#include "halv/XmlWriter.h"
#include "wxutil/WxUtil.h"

#include <wx/arrstr.h>

namespace halv {

namespace {

constexpr double kDefaultPictureDuration = 5.0;
constexpr double kDefaultTransitionDuration = 2.5;
constexpr double kDefaultTransitionProportion = 0.5;

wxString boolText(bool on)
{
    return on ? "true" : "false";
}

} // namespace

void writeShowSettings(const CSlideDuration& settings, double pictureDuration, double transitionDuration,
                       std::int32_t aspectRatio, std::int32_t norm, CXmlWriter& writer)
{
    writer.writeSetting("pictureduration", wxutil::fromDouble(pictureDuration));
    writer.writeSetting("transitionduration", wxutil::fromDouble(transitionDuration));
    writer.writeSetting("autolengthenabled", boolText(settings.isAutoLengthEnabled()));
    if (settings.isAutoLengthEnabled()) {
        writer.writeSetting("transitionproportion", wxutil::fromDouble(settings.getTransitionProportion()));
    }
    if (settings.isBackgroundEnabled()) {
        writer.writeSetting("background.enabled", "true");
        writer.writeSetting("background.castshadows", boolText(settings.getBackgroundCastShadows()));
        writer.writeSetting("background.automaticcolor", boolText(settings.isBackgroundAutomaticColor()));
        if (!settings.isBackgroundAutomaticColor()) {
            // HTML syntax gives a text that the wxColour constructor in applyShowSettings can
            // parse again: 20, 40, 160 becomes "#1428A0".
            writer.writeSetting("background.color",
                                settings.getBackgroundColor().GetAsString(wxC2S_HTML_SYNTAX));
        }
    }
    writer.setTitle(settings.getTitle());
    writer.setAspectRatio(aspectRatio);
    writer.setNorm(norm);
    writer.writeSetting("globalfadeinout", boolText(settings.isGlobalFadeInOut()));
    writer.writeSetting("kenburnseffect", boolText(settings.isKenBurnsEffect()));
    // The key has a double n here and in applyShowSettings; the two must stay alike, or the type
    // is not found on loading.
    writer.writeSetting("kennburnseffecttype",
                        kenBurnsEffectTypeToString(std::uint32_t(settings.getKenBurnsEffectType())));
    if (const orvo::P<CAnimationItem> transition = settings.getTransition()) {
        writer.writeSetting("transition", transition->getTextId());
        // This leaves the function, so a setting added further down would be missing whenever a
        // default transition is set.
        return;
    }
    wxArrayString ids;
    for (const orvo::P<CAnimationItem>& item : settings.getRandomTransitions()) {
        ids.Add(item->getTextId());
    }
    writer.writeSettingList("randomplugins", ids);
}

void applyShowSettings(const ProjectModel& model, const CPluginManager& plugins, CSlideDuration& settings)
{
    const ProjectSettings& stored = model.settings;
    // Both are cleared first, so nothing of the previous project's choice remains. A stored id
    // that is not installed then leaves neither a default transition nor a random list.
    settings.setRandomTransitions({});
    settings.setTransition(nullptr);
    const wxString transition = stored.get("transition");
    if (!transition.empty()) {
        settings.setTransition(findTransition(plugins, transition));
    } else {
        CSlideDuration::Transitions random;
        for (const wxString& id : stored.getList("randomplugins")) {
            if (orvo::P<CAnimationItem> item = findTransition(plugins, id)) {
                random.push_back(item);
            }
        }
        settings.setRandomTransitions(random);
    }

    const double pictureDuration = wxutil::toDouble(stored.get("pictureduration"), 0);
    // The fallback 0 makes a missing, an unreadable and a stored zero length one case, which
    // becomes 5. The transition length has no such test, so a stored 0 stays 0.
    settings.setPictureDuration(pictureDuration == 0 ? kDefaultPictureDuration : pictureDuration);
    settings.setTransitionDuration(
        wxutil::toDouble(stored.get("transitionduration"), kDefaultTransitionDuration));
    settings.setAutoLengthEnabled(stored.get("autolengthenabled") == "true");
    if (settings.isAutoLengthEnabled()) {
        settings.setTransitionProportion(
            wxutil::toDouble(stored.get("transitionproportion"), kDefaultTransitionProportion));
    }

    if (model.fileVersion < 2) {
        settings.setBackgroundEnabled(false);
    } else {
        settings.setBackgroundEnabled(stored.get("background.enabled") == "true");
        if (settings.isBackgroundEnabled()) {
            settings.setBackgroundCastShadows(stored.get("background.castshadows") == "true");
            settings.setBackgroundAutomaticColor(stored.get("background.automaticcolor") == "true");
            // A colour text that does not parse keeps the colour (an invalid
            // one could not be written again).
            const wxColour colour(stored.get("background.color"));
            if (!settings.isBackgroundAutomaticColor() && colour.IsOk()) {
                settings.setBackgroundColor(colour);
            }
        }
    }

    settings.setDefaultTitle(model.title.empty());
    settings.setTitle(model.title.empty() ? model.defaultTitle : model.title);

    // These two flags are compared in lower case, so "True" counts as on; the flags above need
    // exactly "true".
    settings.setGlobalFadeInOut(stored.get("globalfadeinout").Lower() == "true");
    settings.setKenBurnsEffect(stored.get("kenburnseffect").Lower() == "true");
    const wxString type = stored.get("kennburnseffecttype");
    if (!type.empty()) {
        settings.setKenBurnsEffectType(kenBurnsEffectTypeFromString(type));
    }
}

orvo::P<CAnimationItem> findTransition(const CPluginManager& plugins, const wxString& textId)
{
    for (int i = 0; i < plugins.getAnimationCount(); ++i) {
        const orvo::P<CPluginItem> item = plugins.getAnimation(i);
        // The cast gives null for a plug-in of another class, which is then skipped.
        auto* animation = orvo::dynamicCast<CAnimationItem>(item.get());
        if (animation && animation->getTextId() == textId) {
            // The new P takes its own reference before item goes out of scope at the end of this
            // pass.
            return orvo::P<CAnimationItem>(animation);
        }
    }
    return nullptr;
}

} // namespace halv
