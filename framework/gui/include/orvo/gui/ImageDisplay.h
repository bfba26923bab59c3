#pragma once

// A window that shows one image centred, at its own size or scaled to fit
// with its proportions kept, on a background colour.

#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Image.h"
#include "orvo/gui/Window.h"

namespace orvo::gui {

class IImageDisplay : public virtual IWindow {
public:
    // None of the setters repaints: the caller redraws.
    virtual void setImage(IImage* image) = 0;
    virtual P<IImage> getImage() = 0;
    virtual void setKeepAspectRatio(bool keep) = 0;
    virtual bool isKeepingAspectRatio() = 0;
    // False: the layout sizes the window after the image.
    virtual void setFreeSize(bool free) = 0;
    virtual bool isFreeSize() = 0;
};

class ICoreImageDisplay : public virtual ICoreWindow {
public:
    virtual void setKeepAspectRatio(bool keep) = 0;
    virtual void setFreeSize(bool free) = 0;
    virtual void setImage(IImage* image) = 0;
    virtual P<IImage> getImage() = 0;
};

} // namespace orvo::gui
