#pragma once

// The native halves of the toolkit's frames, controls, menus and dialogs as
// portable code holds them. Each kind's operations come with its class.

#include "orvo/gui/CanvasWindow.h"
#include "orvo/gui/CoreScrollPanel.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Dialogs.h"
#include "orvo/gui/FrameWindow.h"
#include "orvo/gui/ImageDisplay.h"
#include "orvo/gui/MessageBox.h"

#include <cstdint>

namespace orvo::gui {

class IWindow;

// Frames and modal frames (FrameWindow.h), canvas (CanvasWindow.h), image
// display (ImageDisplay.h), table views and drop lists (below) come with
// their portable sides; so do the common dialogs, which are no core windows.

// The controls that show a text of their own.
class ICoreTextDisplay : public virtual ICoreWindow {};

class IButtonListener;
class IEditFieldTextChangeListener;
class IImage;

// Listener lists of the controls: the button's starts with the owned add.
class ICoreButton : public virtual ICoreTextDisplay {
public:
    virtual void addOwnedButtonListener(IButtonListener* listener) = 0;
    virtual void addButtonListener(IButtonListener* listener) = 0;
    virtual bool removeButtonListener(IButtonListener* listener) = 0;
};
class ICoreImageButton : public virtual ICoreButton {
public:
    // Null: none; nothing is redrawn.
    virtual void setImage(IImage* image) = 0;
};
// Alignments: 0 left, 1 centred, 2 right.
class ICoreTextField : public virtual ICoreTextDisplay {
public:
    virtual void setAlignment(std::int32_t alignment) = 0;
    virtual std::int32_t getAlignment() = 0;
};
class ICoreTextArea : public virtual ICoreTextField {};
class ICoreEditField : public virtual ICoreTextDisplay {
public:
    virtual void setReadOnly(bool readOnly) = 0;
    virtual void addTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual void addOwnedTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual bool removeTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual void paste() = 0;
    // Only a field made with the "password" option masks; 0 changes nothing.
    virtual void setPasswordChar(char16_t character) = 0;
};
class ICoreEditArea : public virtual ICoreEditField {};
class ICoreCheckBox : public virtual ICoreTextDisplay {
public:
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() = 0;
};
class ICoreSelectField : public virtual ICoreTextDisplay {
public:
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() = 0;
};

// Native menu elements.
class ICoreMenuElement : public virtual IBase {
public:
    virtual void setEnabled(bool enabled) = 0;
};
class ICoreMenu : public virtual ICoreMenuElement {
public:
    virtual void setText(const String& text) = 0;
};
class ICoreMenuItem : public virtual ICoreMenuElement {
public:
    virtual void setText(const String& text) = 0;
    // Null keeps the bitmap the item shows.
    virtual void setImage(IImage* image) = 0;
};
class ICoreMenuSeparator : public virtual ICoreMenuElement {};
class ICoreSubMenu : public virtual ICoreMenu {};
class ICoreWindowMenu : public virtual ICoreMenu {};
class ICorePopupMenu : public virtual ICoreMenu {
public:
    // Modal until chosen or dismissed; the point in the window's client
    // coordinates.
    virtual void show(IWindow* window, CPoint point) = 0;
};

} // namespace orvo::gui

// Table views and drop lists, whose interfaces come with their portable sides.
#include "orvo/gui/DropList.h"
#include "orvo/gui/TableView.h"
