/*
 * Implements the factory methods that wrap an existing native window in a core frame window and
 * that build file, folder and message box dialogs. The message box factory's show runs its box at
 * once and returns the result.
 */
#include "orvo/gui/win32/CoreWindowFactories.h"

#include "orvo/gui/win32/CommonDialogs.h"

namespace orvo::gui::win32 {

// The void pointer carries no type, so the caller must pass a real HWND; the static_cast can't
// check it.
P<ICoreFrameWindow> CCoreFrameWindowFactory::attach(IFrameWindow* window, void* nativeWindow)
{
    return createObject<CCoreFrameWindow>(window, nullptr, static_cast<winapi::HWND>(nativeWindow), false);
}

P<IFileDialog> CFileDialogFactory::create(std::int32_t mode, std::int32_t options, IURI* file,
                                          const String& defaultExtension, IURI* folder)
{
    return createObject<CFileDialog>(mode, options, file, defaultExtension, folder);
}

P<IFolderDialog> CFolderDialogFactory::create(const String& title)
{
    return createObject<CFolderDialog>(title);
}

P<IMessageBox> CMessageBoxFactory::create(const String& title, const String& text, std::int32_t icon,
                                          std::int32_t buttons)
{
    return createObject<CMessageBox>(title, text, icon, buttons);
}

std::int32_t CMessageBoxFactory::show(IBase*, IWindow* owner, const String& title, const String& text,
                                      std::int32_t icon, std::int32_t buttons)
{
    P<IMessageBox> box = create(title, text, icon, buttons);
    // A null owner is allowed and leaves the box without a parent.
    if (owner) {
        box->setParentWindow(owner);
    }
    return box->run();
}

} // namespace orvo::gui::win32
