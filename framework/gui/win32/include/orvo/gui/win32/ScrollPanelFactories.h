/*
 * Binds three factory interfaces, each to its core window interface and its Windows
 * implementation, through TCoreWindowFactory. The classes add no code of their own and inherit the
 * template's constructors, so a change to how the panels are created belongs in the template or
 * the panel classes.
 */
#pragma once

// The factories of the scroll panel and its content and top panels.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreScrollPanel.h"
#include "orvo/gui/win32/NativeControl.h"

namespace orvo::gui::win32 {

class CCoreScrollPanelFactory
    : public TCoreWindowFactory<ICoreScrollPanelFactory, ICoreScrollPanel, CCoreScrollPanel> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

class CCoreScrollContentPanelFactory
    : public TCoreWindowFactory<ICoreScrollContentPanelFactory, ICoreScrollContentPanel,
                                CCoreScrollContentPanel> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

class CCoreScrollTopPanelFactory
    : public TCoreWindowFactory<ICoreScrollTopPanelFactory, ICoreScrollTopPanel, CCoreScrollTopPanel> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

} // namespace orvo::gui::win32
