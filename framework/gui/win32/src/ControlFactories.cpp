/*
 * Supplies the window system with the objects that later make native controls, menus and common
 * dialogs on request. Two registration functions each store one factory per name. A create call on
 * a window factory narrows the portable window to its own kind and passes it with the window
 * system to the control class, while menu factories pass on just the menu element. Dialog
 * factories build their dialog directly from the arguments. The window system pointer is the one
 * piece of state a factory here keeps, and only the window factories have it.
 */
#include "orvo/gui/win32/ControlFactories.h"

#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/win32/CCoreButton.h"
#include "orvo/gui/win32/CCoreCheckBox.h"
#include "orvo/gui/win32/CCoreEditField.h"
#include "orvo/gui/win32/CCoreMenu.h"
#include "orvo/gui/win32/CCoreTextField.h"
#include "orvo/gui/win32/CommonDialogs.h"

namespace orvo::gui::win32 {

namespace {

// A window factory: casts the portable window to the kind's and forwards to
// the class's static create with the window system.
template <class Interface, class Made, class Class, class Portable>
class CWindowFactory : public CObject, public virtual Interface {
public:
    // The pointer is stored raw and takes no reference, so the window system has to outlive the
    // factory.
    explicit CWindowFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<Made> create(IWindow* window, IValueList* options, bool skipResources) override
    {
        // The cast comes first, so the control class is handed a window of the kind it expects.
        // The new object is rewrapped as P<Made> within the same expression, while the temporary
        // that create returned still holds it.
        return P<Made>(Class::create(checkedCast<Portable>(window), m_system, options, skipResources).get());
    }

private:
    IWin32WindowSystem* m_system;
};

// The name and the template arguments must be chosen together: registration sees just a name and
// an object, so the compiler can't notice a factory filed under another kind's name. It does
// reject an Interface whose create does not match Made, because of the override.
template <class Interface, class Made, class Class, class Portable>
void registerWindowFactory(IWin32WindowSystem* system, const char16_t* name)
{
    // The temporary P lets go of the factory at the end of this statement, so only a reference
    // held by the system keeps it alive afterwards.
    system->registerFactory(name,
                            createObject<CWindowFactory<Interface, Made, Class, Portable>>(system).get());
}

// The counterpart for menus. Class::create takes the element alone, so no window system is stored
// and the factory has no state.
template <class Interface, class Made, class Class>
class CMenuFactory : public CObject, public virtual Interface {
public:
    P<Made> create(IMenuElement* element) override { return P<Made>(Class::create(element).get()); }
};

template <class Interface, class Made, class Class>
void registerMenuFactory(IWin32WindowSystem* system, const char16_t* name)
{
    system->registerFactory(name, createObject<CMenuFactory<Interface, Made, Class>>().get());
}

class CFileDialogFactory : public CObject, public virtual IFileDialogFactory {
public:
    P<IFileDialog> create(std::int32_t mode, std::int32_t options, IURI* file, const String& defaultExtension,
                          IURI* folder) override
    {
        return createObject<CFileDialog>(mode, options, file, defaultExtension, folder);
    }
};

class CFolderDialogFactory : public CObject, public virtual IFolderDialogFactory {
public:
    P<IFolderDialog> create(const String& title) override { return createObject<CFolderDialog>(title); }
};

class CMessageBoxFactory : public CObject, public virtual IMessageBoxFactory {
public:
    P<IMessageBox> create(const String& title, const String& text, std::int32_t icon,
                          std::int32_t buttons) override
    {
        return createObject<CMessageBox>(title, text, icon, buttons);
    }
    // Builds the box through create, runs it and returns run's result, so the caller never handles
    // the box itself. The first argument is ignored.
    std::int32_t show(IBase*, IWindow* owner, const String& title, const String& text, std::int32_t icon,
                      std::int32_t buttons) override
    {
        P<IMessageBox> box = create(title, text, icon, buttons);
        // The owner is optional; without one the box runs with no parent set. It has to be set
        // before run, which returns only the final result.
        if (owner) {
            box->setParentWindow(owner);
        }
        return box->run();
    }
};

} // namespace

void registerDialogFactories(IWin32WindowSystem* system)
{
    system->registerFactory(factory::kFileDialog, createObject<CFileDialogFactory>().get());
    system->registerFactory(factory::kFolderDialog, createObject<CFolderDialogFactory>().get());
    system->registerFactory(factory::kMessageBox, createObject<CMessageBoxFactory>().get());
}

void registerControlFactories(IWin32WindowSystem* system)
{
    // As an example of the path through the template, a create call on this factory casts its
    // IWindow to IButton, calls CCoreButton::create with the system, and returns the result as an
    // ICoreButton.
    registerWindowFactory<ICoreButtonFactory, ICoreButton, CCoreButton, IButton>(system,
                                                                                 factory::kCoreButton);
    registerWindowFactory<ICoreImageButtonFactory, ICoreImageButton, CCoreImageButton, IImageButton>(
        system, factory::kCoreImageButton);
    registerWindowFactory<ICoreTextFieldFactory, ICoreTextField, CCoreTextField, ITextField>(
        system, factory::kCoreTextField);
    registerWindowFactory<ICoreTextAreaFactory, ICoreTextArea, CCoreTextArea, ITextArea>(
        system, factory::kCoreTextArea);
    registerWindowFactory<ICoreEditFieldFactory, ICoreEditField, CCoreEditField, IEditField>(
        system, factory::kCoreEditField);
    registerWindowFactory<ICoreEditAreaFactory, ICoreEditArea, CCoreEditArea, IEditArea>(
        system, factory::kCoreEditArea);
    registerWindowFactory<ICoreCheckBoxFactory, ICoreCheckBox, CCoreCheckBox, ICheckBox>(
        system, factory::kCoreCheckBox);
    registerWindowFactory<ICoreSelectFieldFactory, ICoreSelectField, CCoreSelectField, ISelectField>(
        system, factory::kCoreSelectField);
    registerMenuFactory<ICoreMenuItemFactory, ICoreMenuItem, CCoreMenuItem>(system, factory::kCoreMenuItem);
    registerMenuFactory<ICoreMenuSeparatorFactory, ICoreMenuSeparator, CCoreMenuSeparator>(
        system, factory::kCoreMenuSeparator);
    registerMenuFactory<ICoreSubMenuFactory, ICoreSubMenu, CCoreSubMenu>(system, factory::kCoreSubMenu);
    registerMenuFactory<ICorePopupMenuFactory, ICorePopupMenu, CCorePopupMenu>(system,
                                                                               factory::kCorePopupMenu);
    registerMenuFactory<ICoreWindowMenuFactory, ICoreWindowMenu, CCoreWindowMenu>(system,
                                                                                  factory::kCoreWindowMenu);
}

} // namespace orvo::gui::win32
