#pragma once

// The 30 factories that the window system registers by name
// (CWindowSystem::registerFactories). A window factory holds the window
// system without a reference (the window system holds the factory) and
// forwards to its class's static create; dialog and menu factories hold
// nothing. Exceptions of the creates pass through unchanged. Every create is
// independent; the objects made belong to the caller.

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreButton.h"
#include "orvo/gui/win32/CCoreCanvasWindow.h"
#include "orvo/gui/win32/CCoreCheckBox.h"
#include "orvo/gui/win32/CCoreCheckTableView.h"
#include "orvo/gui/win32/CCoreDateTimePicker.h"
#include "orvo/gui/win32/CCoreDropList.h"
#include "orvo/gui/win32/CCoreEditField.h"
#include "orvo/gui/win32/CCoreFrameWindow.h"
#include "orvo/gui/win32/CCoreImageDisplay.h"
#include "orvo/gui/win32/CCoreMenu.h"
#include "orvo/gui/win32/CCoreModalFrameWindow.h"
#include "orvo/gui/win32/CCoreProgressBar.h"
#include "orvo/gui/win32/CCoreScrollPanel.h"
#include "orvo/gui/win32/CCoreSliderBar.h"
#include "orvo/gui/win32/CCoreTabView.h"
#include "orvo/gui/win32/CCoreTableView.h"
#include "orvo/gui/win32/CCoreTextField.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"

#include <type_traits>

namespace orvo::gui::win32 {

namespace detail {
template <class Create> struct FirstParameter;
template <class R, class A, class... Rest> struct FirstParameter<R (*)(A, Rest...)> {
    using type = std::remove_pointer_t<A>;
};
} // namespace detail

// A window factory over Core's static create. The portable window is passed
// as the kind Core's create takes (CCastError when it is not one); options
// and skip resources follow the window system unless the kind ignores them.
template <class FactoryInterface, class Core>
class TCoreWindowFactory : public CObject, public virtual FactoryInterface {
public:
    using Made = typename FactoryInterface::MadeInterface;
    using Portable = typename FactoryInterface::PortableWindow;

    explicit TCoreWindowFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}

    P<Made> create(Portable* window, IValueList* options, bool skipResources) override
    {
        using Create = decltype(&Core::create);
        using Kind = typename detail::FirstParameter<Create>::type;
        Kind* kind = nullptr;
        if constexpr (std::is_convertible_v<Portable*, Kind*>) {
            kind = window;
        } else {
            kind = checkedCast<Kind>(window);
        }
        if constexpr (std::is_invocable_v<Create, Kind*, IWin32WindowSystem*, IValueList*, bool>) {
            return Core::create(kind, m_windowSystem, options, skipResources);
        } else {
            return Core::create(kind, m_windowSystem);
        }
    }

private:
    IWin32WindowSystem* m_windowSystem;
};

// A menu factory over Core's static create (portable menu element).
template <class FactoryInterface, class Core>
class TCoreMenuFactory : public CObject, public virtual FactoryInterface {
public:
    using Made = typename FactoryInterface::MadeInterface;

    P<Made> create(IMenuElement* element) override { return Core::create(element); }
};

// Frames: the native window is made, or attached.
class CCoreFrameWindowFactory : public TCoreWindowFactory<ICoreFrameWindowFactory, CCoreFrameWindow> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
    // A frame without window system over a foreign top-level window, which it
    // does not own: the window outlives the frame.
    P<ICoreFrameWindow> attach(IFrameWindow* window, void* nativeWindow) override;
};

class CCoreModalFrameWindowFactory
    : public TCoreWindowFactory<ICoreModalFrameWindowFactory, CCoreModalFrameWindow> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreButtonFactory : public TCoreWindowFactory<ICoreButtonFactory, CCoreButton> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreImageButtonFactory : public TCoreWindowFactory<ICoreImageButtonFactory, CCoreImageButton> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreTextFieldFactory : public TCoreWindowFactory<ICoreTextFieldFactory, CCoreTextField> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreTextAreaFactory : public TCoreWindowFactory<ICoreTextAreaFactory, CCoreTextArea> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreEditFieldFactory : public TCoreWindowFactory<ICoreEditFieldFactory, CCoreEditField> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreEditAreaFactory : public TCoreWindowFactory<ICoreEditAreaFactory, CCoreEditArea> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreCanvasWindowFactory : public TCoreWindowFactory<ICoreCanvasWindowFactory, CCoreCanvasWindow> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreImageDisplayFactory : public TCoreWindowFactory<ICoreImageDisplayFactory, CCoreImageDisplay> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreTableViewFactory : public TCoreWindowFactory<ICoreTableViewFactory, CCoreTableView> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreCheckTableViewFactory
    : public TCoreWindowFactory<ICoreCheckTableViewFactory, CCoreCheckTableView> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreCheckBoxFactory : public TCoreWindowFactory<ICoreCheckBoxFactory, CCoreCheckBox> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreScrollPanelFactory : public TCoreWindowFactory<ICoreScrollPanelFactory, CCoreScrollPanel> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreScrollContentPanelFactory
    : public TCoreWindowFactory<ICoreScrollContentPanelFactory, CCoreScrollContentPanel> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreScrollTopPanelFactory
    : public TCoreWindowFactory<ICoreScrollTopPanelFactory, CCoreScrollTopPanel> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreDropListFactory : public TCoreWindowFactory<ICoreDropListFactory, CCoreDropList> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreProgressBarFactory : public TCoreWindowFactory<ICoreProgressBarFactory, CCoreProgressBar> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreSliderBarFactory : public TCoreWindowFactory<ICoreSliderBarFactory, CCoreSliderBar> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreSelectFieldFactory : public TCoreWindowFactory<ICoreSelectFieldFactory, CCoreSelectField> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};
class CCoreTabViewFactory : public TCoreWindowFactory<ICoreTabViewFactory, CCoreTabView> {
public:
    using TCoreWindowFactory::TCoreWindowFactory;
};

// Its create has a fourth argument: a date picker (true) or a time picker.
class CCoreDateTimePickerFactory : public CObject, public virtual ICoreDateTimePickerFactory {
public:
    explicit CCoreDateTimePickerFactory(IWin32WindowSystem* windowSystem) : m_windowSystem(windowSystem) {}
    P<ICoreDateTimePicker> create(IWindow* window, IValueList* options, bool skipResources,
                                  bool isDate) override
    {
        return CCoreDateTimePicker::create(window, m_windowSystem, options, skipResources, isDate);
    }

private:
    IWin32WindowSystem* m_windowSystem;
};

class CFileDialogFactory : public CObject, public virtual IFileDialogFactory {
public:
    P<IFileDialog> create(std::int32_t mode, std::int32_t options, IURI* file, const String& defaultExtension,
                          IURI* folder) override;
};

class CFolderDialogFactory : public CObject, public virtual IFolderDialogFactory {
public:
    P<IFolderDialog> create(const String& title) override;
};

class CMessageBoxFactory : public CObject, public virtual IMessageBoxFactory {
public:
    P<IMessageBox> create(const String& title, const String& text, std::int32_t icon,
                          std::int32_t buttons) override;
    // Owned by the owner window when one is given; the result code of its run.
    std::int32_t show(IBase* unused, IWindow* owner, const String& title, const String& text,
                      std::int32_t icon, std::int32_t buttons) override;
};

class CCoreMenuItemFactory : public TCoreMenuFactory<ICoreMenuItemFactory, CCoreMenuItem> {};
class CCoreMenuSeparatorFactory : public TCoreMenuFactory<ICoreMenuSeparatorFactory, CCoreMenuSeparator> {};
class CCoreSubMenuFactory : public TCoreMenuFactory<ICoreSubMenuFactory, CCoreSubMenu> {};
class CCoreWindowMenuFactory : public TCoreMenuFactory<ICoreWindowMenuFactory, CCoreWindowMenu> {};
class CCorePopupMenuFactory : public TCoreMenuFactory<ICorePopupMenuFactory, CCorePopupMenu> {};

} // namespace orvo::gui::win32
