#pragma once

// The file and folder dialogs as portable code drives them; paths pass as
// URIs.

#include "orvo/Enumerators.h"
#include "orvo/IURI.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo::gui {

class IWindow;

// One entry of a file dialog's type list.
class IFileDialogFilter : public virtual IBase {
public:
    virtual String getDescription() = 0;
    // Wildcard patterns ("*.png") as strings.
    virtual P<IConstEnum> getPatterns() = 0;
};

class IFileDialog : public virtual IBase {
public:
    virtual void setParentWindow(IWindow* window) = 0;
    virtual void setOwnedParentWindow(IWindow* window) = 0;
    virtual P<IWindow> getParentWindow() = 0;
    // 1 saves, any other value opens.
    virtual void setMode(std::int32_t mode) = 0;
    virtual std::int32_t getMode() = 0;
    // Bit 0: no overwrite prompt; bit 1: multiple selection.
    virtual void setOptions(std::int32_t options) = 0;
    virtual std::int32_t getOptions() = 0;
    virtual void addFilter(IFileDialogFilter* filter) = 0;
    // -1 appends.
    virtual void insertFilter(std::int32_t index, IBase* filter) = 0;
    virtual bool removeFilter(IBase* filter) = 0;
    virtual void removeFilterAt(std::int32_t index) = 0;
    virtual void clearFilters() = 0;
    virtual std::int32_t getFilterCount() = 0;
    // Null when the entry is no filter.
    virtual P<IFileDialogFilter> getFilter(std::int32_t index) = 0;
    virtual P<IEnum> getFilters() = 0;
    // 0-based; written back by a confirmed run.
    virtual void setFilterIndex(std::int32_t index) = 0;
    virtual std::int32_t getFilterIndex() = 0;
    // Appended to saved names without a "." (give it with its dot).
    virtual void setDefaultExtension(const String& extension) = 0;
    virtual String getDefaultExtension() = 0;
    // The start folder and file; after a confirmed run the folder of the
    // chosen files and the first of them.
    virtual void setFolder(const IURI* folder) = 0;
    virtual P<IURI> getFolder() = 0;
    virtual void setFile(const IURI* file) = 0;
    virtual P<IURI> getFile() = 0;
    virtual P<IConstEnum> getFiles() = 0;
    // Modal; true when confirmed, false when cancelled (nothing changes).
    // A dialog that fails raises CError with its code.
    virtual bool run() = 0;
};

class IFolderDialog : public virtual IBase {
public:
    virtual void setParentWindow(IWindow* window) = 0;
    virtual void setOwnedParentWindow(IWindow* window) = 0;
    virtual P<IWindow> getParentWindow() = 0;
    virtual void setTitle(const String& title) = 0;
    virtual String getTitle() = 0;
    // A copy of the URI; preselected when the browser opens.
    virtual void setFolder(const IURI* folder) = 0;
    // Null until set or chosen.
    virtual P<IURI> getFolder() = 0;
    // True when a file-system folder was chosen.
    virtual bool run() = 0;
};

} // namespace orvo::gui
