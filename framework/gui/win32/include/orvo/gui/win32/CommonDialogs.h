#pragma once

// The modal system dialogs: the open and save file dialog, the folder
// browser and the message box. Each collects its settings and shows the
// dialog in one blocking run, owned by the parent window's native window.

#include "orvo/Array.h"
#include "orvo/gui/Dialogs.h"
#include "orvo/gui/MessageBox.h"
#include "orvo/gui/Window.h"
#include "winapi/user32.h"

namespace orvo::gui::win32 {

// The parent window of a dialog, held frail or with a reference.
class CDialogParent {
public:
    CDialogParent() = default;
    CDialogParent(const CDialogParent&) = delete;
    CDialogParent& operator=(const CDialogParent&) = delete;
    ~CDialogParent() { set(nullptr, false); }

    void set(IWindow* window, bool held);
    P<IWindow> get() const { return P<IWindow>(m_window); }
    // The parent's native window; null without a parent or a Win32 core window.
    winapi::HWND ownerHandle() const;

private:
    IWindow* m_window = nullptr;
    bool m_held = false;
};

class CFileDialog : public CObject, public virtual IFileDialog {
public:
    // The most units a file name result may take.
    static constexpr std::int32_t kMaxFile = 32766;

    CFileDialog(std::int32_t mode, std::int32_t options, const IURI* file, const String& defaultExtension,
                const IURI* folder);

    void setParentWindow(IWindow* window) override { m_parent.set(window, false); }
    void setOwnedParentWindow(IWindow* window) override { m_parent.set(window, true); }
    P<IWindow> getParentWindow() override { return m_parent.get(); }
    void setMode(std::int32_t mode) override { m_mode = mode; }
    std::int32_t getMode() override { return m_mode; }
    void setOptions(std::int32_t options) override { m_options = options; }
    std::int32_t getOptions() override { return m_options; }
    void addFilter(IFileDialogFilter* filter) override { IArray::appendObject(m_filters.get(), filter); }
    void insertFilter(std::int32_t index, IBase* filter) override;
    bool removeFilter(IBase* filter) override { return m_filters->remove(filter); }
    void removeFilterAt(std::int32_t index) override { m_filters->removeAt(index); }
    void clearFilters() override { m_filters->clear(); }
    std::int32_t getFilterCount() override { return m_filters->getCount(); }
    P<IFileDialogFilter> getFilter(std::int32_t index) override;
    P<IEnum> getFilters() override { return m_filters->getEnum(); }
    void setFilterIndex(std::int32_t index) override { m_filterIndex = index; }
    std::int32_t getFilterIndex() override { return m_filterIndex; }
    void setDefaultExtension(const String& extension) override;
    String getDefaultExtension() override { return m_defaultExtension; }
    void setFolder(const IURI* folder) override;
    P<IURI> getFolder() override;
    void setFile(const IURI* file) override;
    P<IURI> getFile() override;
    P<IConstEnum> getFiles() override { return m_files->getConstEnum(); }
    bool run() override;

    // The type list: each filter's description, NUL, its patterns joined by
    // ";", NUL; one more NUL after the last. Entries that are no filters are
    // left out.
    std::u16string buildFilterList();

private:
    CDialogParent m_parent;
    std::int32_t m_mode;
    std::int32_t m_options;
    std::int32_t m_filterIndex = 0;
    P<IArray> m_filters = createArray();
    String m_defaultExtension = "";
    P<IURI> m_folder;
    P<IURI> m_file;
    P<IArray> m_files = createArray();
};

class CFolderDialog : public CObject, public virtual IFolderDialog {
public:
    explicit CFolderDialog(const String& title) : m_title(title) {}

    void setParentWindow(IWindow* window) override { m_parent.set(window, false); }
    void setOwnedParentWindow(IWindow* window) override { m_parent.set(window, true); }
    P<IWindow> getParentWindow() override { return m_parent.get(); }
    void setTitle(const String& title) override { m_title = title; }
    String getTitle() override { return m_title; }
    void setFolder(const IURI* folder) override { m_folder = folder ? folder->clone() : nullptr; }
    P<IURI> getFolder() override { return m_folder; }
    // False on cancel and for a choice without a file-system path; the
    // folder is then left as it was.
    bool run() override;

private:
    static int browseCallback(winapi::HWND window, winapi::UINT message, winapi::LPARAM, winapi::LPARAM data);

    CDialogParent m_parent;
    String m_title;
    P<IURI> m_folder;
};

class CMessageBox : public CObject, public virtual IMessageBox {
public:
    CMessageBox(const String& title, const String& text, std::int32_t icon, std::int32_t buttons)
        : m_text(text), m_title(title), m_icon(icon), m_buttons(buttons)
    {
    }

    void setParentWindow(IWindow* window) override { m_parent.set(window, false); }
    void setOwnedParentWindow(IWindow* window) override { m_parent.set(window, true); }
    P<IWindow> getParentWindow() override { return m_parent.get(); }
    void setText(const String& text) override { m_text = text; }
    String getText() override { return m_text; }
    void setTitle(const String& title) override { m_title = title; }
    String getTitle() override { return m_title; }
    void setIcon(std::int32_t icon) override { m_icon = icon; }
    std::int32_t getIcon() override { return m_icon; }
    void setButtons(std::int32_t buttons) override { m_buttons = buttons; }
    std::int32_t getButtons() override { return m_buttons; }
    // CError when the box cannot be shown.
    std::int32_t run() override;
    std::int32_t getResult() override { return m_result; }

    // The MessageBoxW style of an icon kind and button set, and the result
    // code of its answer.
    static winapi::UINT styleOf(std::int32_t icon, std::int32_t buttons);
    static std::int32_t resultOf(int answer);

private:
    CDialogParent m_parent;
    String m_text;
    String m_title;
    std::int32_t m_icon;
    std::int32_t m_buttons;
    std::int32_t m_result = -1;
};

} // namespace orvo::gui::win32
