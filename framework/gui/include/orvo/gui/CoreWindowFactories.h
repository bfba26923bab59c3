/*
 * Declares abstract factories through which portable code obtains the native half of windows and
 * menu elements, and whole dialogs, without naming a platform class. A caller finds a factory by
 * one of the string constants at the end, converts it to the matching interface and calls create,
 * which returns the new object in a P pointer. Ordinary windows share one create signature and
 * menu elements share another, both supplied by templates, while dialogs and the date and time
 * picker declare their own. The interfaces hold no state, so whatever a product needs at creation
 * travels in the arguments.
 */
#pragma once

// The factories of native objects that the window system holds by name
// ("orvo.gui.CoreButtonFactory", ...). A window factory's create makes the
// native window for the portable window; options are creation options
// ("iconURI", "menuURI" of frames, "password" of edit fields) and skip
// resources keeps frames from loading an icon or a menu.

#include "orvo/IURI.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CoreControls.h"
#include "orvo/gui/Menu.h"
#include "orvo/gui/MessageBox.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

namespace detail {
// The form of the window factories: create (portable window, options, skip resources).
template <class Made, class Portable = IWindow> class ICoreFactory : public virtual IBase {
public:
    using MadeInterface = Made;
    using PortableWindow = Portable;
    // The product type differs per instantiation but the argument list does not, so generic code
    // can take a factory type F, pass an F::PortableWindow pointer and receive a
    // P<F::MadeInterface>. Changing this signature affects every window factory built on the
    // template.
    virtual P<Made> create(Portable* window, IValueList* options, bool skipResources) = 0;
};
} // namespace detail

// Names IFrameWindow instead of the default IWindow, so the compiler rejects a portable window
// that is not known to be a frame, both in create and in attach.
class ICoreFrameWindowFactory : public virtual detail::ICoreFactory<ICoreFrameWindow, IFrameWindow> {
public:
    // Wraps an existing top-level window (its native handle) without owning it.
    virtual P<ICoreFrameWindow> attach(IFrameWindow* window, void* nativeWindow) = 0;
};
// Derives from the template and not from ICoreFrameWindowFactory, so it offers no attach, and a
// modal frame factory cannot be passed where the plain frame factory is expected.
class ICoreModalFrameWindowFactory
    : public virtual detail::ICoreFactory<ICoreModalFrameWindow, IFrameWindow> {};
// The empty classes from here on only fix the product type. Each instantiation of the template is
// a separate base, so two window factories have no common create to call through, only IBase.
// Virtual inheritance leaves an implementation with a single IBase subobject even when it also
// inherits IBase virtually by another path.
class ICoreButtonFactory : public virtual detail::ICoreFactory<ICoreButton> {};
class ICoreImageButtonFactory : public virtual detail::ICoreFactory<ICoreImageButton> {};
class ICoreTextFieldFactory : public virtual detail::ICoreFactory<ICoreTextField> {};
class ICoreTextAreaFactory : public virtual detail::ICoreFactory<ICoreTextArea> {};
class ICoreEditFieldFactory : public virtual detail::ICoreFactory<ICoreEditField> {};
class ICoreEditAreaFactory : public virtual detail::ICoreFactory<ICoreEditArea> {};
class ICoreCanvasWindowFactory : public virtual detail::ICoreFactory<ICoreCanvasWindow> {};
class ICoreImageDisplayFactory : public virtual detail::ICoreFactory<ICoreImageDisplay> {};
class ICoreTableViewFactory : public virtual detail::ICoreFactory<ICoreTableView> {};
class ICoreCheckTableViewFactory : public virtual detail::ICoreFactory<ICoreCheckTableView> {};
class ICoreCheckBoxFactory : public virtual detail::ICoreFactory<ICoreCheckBox> {};
// The scroll panel, its content panel and its top panel are separate products with separate
// factories; making one through its factory is a distinct call from making the others.
class ICoreScrollPanelFactory : public virtual detail::ICoreFactory<ICoreScrollPanel> {};
class ICoreScrollContentPanelFactory : public virtual detail::ICoreFactory<ICoreScrollContentPanel> {};
class ICoreScrollTopPanelFactory : public virtual detail::ICoreFactory<ICoreScrollTopPanel> {};
class ICoreDropListFactory : public virtual detail::ICoreFactory<ICoreDropList> {};
class ICoreProgressBarFactory : public virtual detail::ICoreFactory<ICoreProgressBar> {};
class ICoreSliderBarFactory : public virtual detail::ICoreFactory<ICoreSliderBar> {};
class ICoreSelectFieldFactory : public virtual detail::ICoreFactory<ICoreSelectField> {};
class ICoreTabViewFactory : public virtual detail::ICoreFactory<ICoreTabView> {};

// Stands outside the shared window form because create needs a fourth argument. Generic code
// relying on MadeInterface, PortableWindow or the three-argument create therefore cannot use it.
class ICoreDateTimePickerFactory : public virtual IBase {
public:
    // A date picker, or a time picker when isDate is false.
    virtual P<ICoreDateTimePicker> create(IWindow* window, IValueList* options, bool skipResources,
                                          bool isDate) = 0;
};

// Dialogs: made with the dialog's own arguments.
class IFileDialogFactory : public virtual IBase {
public:
    // Mode 1 saves, any other opens; options bit 1 no overwrite prompt, bit 2
    // multiple selection.
    virtual P<IFileDialog> create(std::int32_t mode, std::int32_t options, IURI* file,
                                  const String& defaultExtension, IURI* folder) = 0;
};

// Only the title is fixed at creation. The parent window and the preselected folder go to the
// returned dialog through its setters, before run opens it.
class IFolderDialogFactory : public virtual IBase {
public:
    virtual P<IFolderDialog> create(const String& title) = 0;
};

// Menu elements: made for their portable element.
template <class Made> class ICoreMenuFactory : public virtual IBase {
public:
    using MadeInterface = Made;
    // Takes the general IMenuElement for every kind of menu product, so the compiler does not
    // check that the element suits the factory; the caller has to pair them correctly.
    virtual P<Made> create(IMenuElement* element) = 0;
};
class ICoreMenuItemFactory : public virtual ICoreMenuFactory<ICoreMenuItem> {};
class ICoreMenuSeparatorFactory : public virtual ICoreMenuFactory<ICoreMenuSeparator> {};
class ICoreSubMenuFactory : public virtual ICoreMenuFactory<ICoreSubMenu> {};
class ICoreWindowMenuFactory : public virtual ICoreMenuFactory<ICoreWindowMenu> {};
class ICorePopupMenuFactory : public virtual ICoreMenuFactory<ICorePopupMenu> {};

// The names the window system registers the factories under.
namespace factory {
// Lookup goes by the text, so a changed string has to change at the registration too; a mismatch
// compiles and shows up only at run time. Being inline constexpr, each constant is one object
// shared by all sources that include this header.
inline constexpr const char16_t* kCoreFrameWindow = u"orvo.gui.CoreFrameWindowFactory";
inline constexpr const char16_t* kCoreModalFrameWindow = u"orvo.gui.CoreModalFrameWindowFactory";
inline constexpr const char16_t* kCoreButton = u"orvo.gui.CoreButtonFactory";
inline constexpr const char16_t* kCoreImageButton = u"orvo.gui.CoreImageButtonFactory";
inline constexpr const char16_t* kCoreTextField = u"orvo.gui.CoreTextFieldFactory";
inline constexpr const char16_t* kCoreTextArea = u"orvo.gui.CoreTextAreaFactory";
inline constexpr const char16_t* kCoreEditField = u"orvo.gui.CoreEditFieldFactory";
inline constexpr const char16_t* kCoreEditArea = u"orvo.gui.CoreEditAreaFactory";
inline constexpr const char16_t* kCoreCanvasWindow = u"orvo.gui.CoreCanvasWindowFactory";
inline constexpr const char16_t* kCoreImageDisplay = u"orvo.gui.CoreImageDisplayFactory";
inline constexpr const char16_t* kCoreTableView = u"orvo.gui.CoreTableViewFactory";
inline constexpr const char16_t* kCoreCheckTableView = u"orvo.gui.CoreCheckTableViewFactory";
inline constexpr const char16_t* kCoreCheckBox = u"orvo.gui.CoreCheckBoxFactory";
inline constexpr const char16_t* kCoreScrollPanel = u"orvo.gui.CoreScrollPanelFactory";
inline constexpr const char16_t* kCoreScrollContentPanel = u"orvo.gui.CoreScrollContentPanelFactory";
inline constexpr const char16_t* kCoreScrollTopPanel = u"orvo.gui.CoreScrollTopPanelFactory";
inline constexpr const char16_t* kCoreDropList = u"orvo.gui.CoreDropListFactory";
inline constexpr const char16_t* kCoreProgressBar = u"orvo.gui.CoreProgressBarFactory";
inline constexpr const char16_t* kCoreSliderBar = u"orvo.gui.CoreSliderBarFactory";
// Dialog names carry no "Core" prefix, unlike those of windows and menu elements, because the
// product is the dialog itself and not the native half of a portable object.
inline constexpr const char16_t* kFileDialog = u"orvo.gui.FileDialogFactory";
inline constexpr const char16_t* kFolderDialog = u"orvo.gui.FolderDialogFactory";
inline constexpr const char16_t* kMessageBox = u"orvo.gui.MessageBoxFactory";
// One name serves both date and time pickers; the isDate argument of create makes the choice.
inline constexpr const char16_t* kCoreDateTimePicker = u"orvo.gui.CoreDateTimePickerFactory";
inline constexpr const char16_t* kCoreSelectField = u"orvo.gui.CoreSelectFieldFactory";
inline constexpr const char16_t* kCoreTabView = u"orvo.gui.CoreTabViewFactory";
inline constexpr const char16_t* kCoreMenuItem = u"orvo.gui.CoreMenuItemFactory";
inline constexpr const char16_t* kCoreMenuSeparator = u"orvo.gui.CoreMenuSeparatorFactory";
inline constexpr const char16_t* kCoreSubMenu = u"orvo.gui.CoreSubMenuFactory";
inline constexpr const char16_t* kCoreWindowMenu = u"orvo.gui.CoreWindowMenuFactory";
inline constexpr const char16_t* kCorePopupMenu = u"orvo.gui.CorePopupMenuFactory";
} // namespace factory

} // namespace orvo::gui
