#pragma once

// The native halves of the toolkit's frames, controls, menus and dialogs as
// portable code holds them. Each kind's operations come with its class.

#include "orvo/gui/CanvasWindow.h"
#include "orvo/gui/CoreScrollPanel.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/FrameWindow.h"
#include "orvo/gui/ImageDisplay.h"

namespace orvo::gui {

// Frames and modal frames (FrameWindow.h), canvas (CanvasWindow.h) and
// image display (ImageDisplay.h) come with their portable sides.

// The controls that show a text of their own.
class ICoreTextDisplay : public virtual ICoreWindow {};

class ICoreButton : public virtual ICoreTextDisplay {};
class ICoreImageButton : public virtual ICoreTextDisplay {};
class ICoreTextField : public virtual ICoreTextDisplay {};
class ICoreTextArea : public virtual ICoreTextDisplay {};
class ICoreEditField : public virtual ICoreTextDisplay {};
class ICoreEditArea : public virtual ICoreTextDisplay {};
class ICoreCheckBox : public virtual ICoreTextDisplay {};
class ICoreSelectField : public virtual ICoreTextDisplay {};

// Native menu elements.
class ICoreMenuElement : public virtual IBase {};
class ICoreMenuItem : public virtual ICoreMenuElement {};
class ICoreMenuSeparator : public virtual ICoreMenuElement {};
class ICoreSubMenu : public virtual ICoreMenuElement {};
class ICoreWindowMenu : public virtual ICoreMenuElement {};
class ICorePopupMenu : public virtual ICoreMenuElement {};

// Common dialogs; they are no core windows.
class IFileDialog : public virtual IBase {};
class IFolderDialog : public virtual IBase {};
class IMessageBox : public virtual IBase {};

} // namespace orvo::gui

// Table views and drop lists, whose interfaces come with their portable sides.
#include "orvo/gui/DropList.h"
#include "orvo/gui/TableView.h"
