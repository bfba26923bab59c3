#pragma once

// Two-state "BUTTON" controls: the check box toggles itself, the select
// field (a radio button) only turns on when clicked. After each click the
// portable window hears the new state. A cache of the state spares messages.

#include "orvo/gui/Controls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreToggleControl : public CCoreWindow, public virtual IWindowDisplayLinkListener {
public:
    CCoreToggleControl(IToggleControl* control, IWin32WindowSystem* system, winapi::HWND window);
    ~CCoreToggleControl() override;

    void setCheckedState(bool checked);
    bool readCheckedState();

    // IWindowDisplayLinkListener: the portable window lets go.
    void linked(IWindow*) override {}
    void unlinked(IWindow* window) override;

protected:
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    CSize contentToWindowSizeImpl(CSize size) override;
    // Reports the state to the portable window, when it is still there.
    void reportChecked();

    bool m_checked = false;

private:
    // Frail: the portable window holds this object, not the other way round.
    IToggleControl* m_portable;
};

class CCoreCheckBox : public CCoreToggleControl, public virtual ICoreCheckBox {
public:
    static P<CCoreCheckBox> create(ICheckBox* box, IWin32WindowSystem* system, IValueList* options,
                                   bool skipResources);
    CCoreCheckBox(ICheckBox* box, IWin32WindowSystem* system, winapi::HWND window)
        : CCoreToggleControl(box, system, window)
    {
    }
    void setChecked(bool checked) override { setCheckedState(checked); }
    bool isChecked() override { return readCheckedState(); }

protected:
    bool handleCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id) override;
};

class CCoreSelectField : public CCoreToggleControl, public virtual ICoreSelectField {
public:
    static P<CCoreSelectField> create(ISelectField* field, IWin32WindowSystem* system, IValueList* options,
                                      bool skipResources);
    CCoreSelectField(ISelectField* field, IWin32WindowSystem* system, winapi::HWND window)
        : CCoreToggleControl(field, system, window)
    {
    }
    void setChecked(bool checked) override { setCheckedState(checked); }
    bool isChecked() override { return readCheckedState(); }

protected:
    bool handleCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id) override;
};

} // namespace orvo::gui::win32
