#include "wem/PluginNodes.h"

namespace wem {

namespace {

orvo::P<IPluginNodeSource>& installedSource()
{
    static orvo::P<IPluginNodeSource> source;
    return source;
}

} // namespace

orvo::P<IPluginNode> CUnavailablePluginNodeSource::getAnimationJUXNode(const PluginGraphRecord&,
                                                                       const PluginShowRecord&)
{
    return nullptr;
}

orvo::P<IPluginNode> CUnavailablePluginNodeSource::getAudioJUXNode(const PluginGraphRecord&,
                                                                   const PluginSoundRecord&)
{
    return nullptr;
}

orvo::P<IPluginNodeSource> setPluginNodeSource(IPluginNodeSource* source)
{
    orvo::P<IPluginNodeSource> previous = std::move(installedSource());
    installedSource() = source;
    return previous;
}

orvo::P<IPluginNodeSource> getPluginNodeSource()
{
    if (installedSource()) {
        return installedSource();
    }
    return orvo::createObject<CUnavailablePluginNodeSource>();
}

} // namespace wem
