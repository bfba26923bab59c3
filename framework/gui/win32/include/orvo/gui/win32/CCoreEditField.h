#pragma once

// Text input: "EDIT" controls with a sunken edge. The field is one line
// (a password field when made with the "password" option); the area holds
// several lines, LF on the portable side and CR LF in the control. Each
// EN_CHANGE goes to the text-change listeners, the last added first.

#include "orvo/gui/Controls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreEditField : public CCoreWindow, public virtual ICoreEditField {
public:
    static P<CCoreEditField> create(IEditField* field, IWin32WindowSystem* system, IValueList* options,
                                    bool skipResources);
    CCoreEditField(IEditField* field, IWin32WindowSystem* system, winapi::HWND window);

    // Only a value of true, or none, asks for a password field.
    static bool wantsPassword(IValueList* options);

    void setReadOnly(bool readOnly) override;
    void addTextChangeListener(IEditFieldTextChangeListener* listener) override
    {
        m_listeners.addWeak(listener);
    }
    void addOwnedTextChangeListener(IEditFieldTextChangeListener* listener) override
    {
        m_listeners.addStrong(listener);
    }
    bool removeTextChangeListener(IEditFieldTextChangeListener* listener) override
    {
        return m_listeners.removeListener(listener);
    }
    void paste() override;
    void setPasswordChar(char16_t character) override;

protected:
    bool handleCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;
    CSize contentToWindowSizeImpl(CSize size) override;

private:
    IEditField* m_portableEditField;
    TFrailArray<IEditFieldTextChangeListener> m_listeners;
};

class CCoreEditArea : public CCoreEditField, public virtual ICoreEditArea {
public:
    static P<CCoreEditArea> create(IEditArea* area, IWin32WindowSystem* system, IValueList* options,
                                   bool skipResources);
    CCoreEditArea(IEditArea* area, IWin32WindowSystem* system, winapi::HWND window);

    // LF without a CR before it becomes CR LF; and back.
    static String toNativeLineBreaks(const String& text);
    static String fromNativeLineBreaks(const String& text);

protected:
    void setTextImpl(const String& text) override;
    String getTextImpl() override;
};

} // namespace orvo::gui::win32
