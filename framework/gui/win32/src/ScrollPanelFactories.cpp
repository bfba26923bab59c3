/*
 * The three factories here turn a window and its option list into native scroll panels. Each
 * create passes its arguments on unchanged and adds the factory's own m_windowSystem, so the
 * caller needs no window system and whatever the static create function returns goes straight
 * back.
 */
#include "orvo/gui/win32/ScrollPanelFactories.h"

#include "orvo/gui/win32/CCoreScrollPanel.h"

namespace orvo::gui::win32 {

P<ICoreScrollPanel> CCoreScrollPanelFactory::create(IWindow* window, IValueList* options, bool skipResources)
{
    return CCoreScrollPanel::create(window, m_windowSystem, options, skipResources);
}

P<ICoreScrollContentPanel> CCoreScrollContentPanelFactory::create(IWindow* window, IValueList* options,
                                                                  bool skipResources)
{
    return CCoreScrollContentPanel::create(window, m_windowSystem, options, skipResources);
}

P<ICoreScrollTopPanel> CCoreScrollTopPanelFactory::create(IWindow* window, IValueList* options,
                                                          bool skipResources)
{
    return CCoreScrollTopPanel::create(window, m_windowSystem, options, skipResources);
}

} // namespace orvo::gui::win32
