#pragma once

// The plain portable image display: it keeps the image and the two flags
// and forwards them to its native half, made by the window system's image
// display factory when the display is linked into a parent.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/ImageDisplay.h"

namespace orvo::gui {

class CImageDisplay : public CWindow, public virtual IImageDisplay {
public:
    explicit CImageDisplay(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem)
    {
    }
    ~CImageDisplay() override;

    void setImage(IImage* image) override;
    P<IImage> getImage() override { return m_image; }
    void setKeepAspectRatio(bool keep) override;
    bool isKeepingAspectRatio() override { return m_keepAspectRatio; }
    void setFreeSize(bool free) override;
    bool isFreeSize() override { return m_freeSize; }

protected:
    void makeCoreWindow() override;

private:
    ICoreImageDisplay* displayCore() const { return dynamicCast<ICoreImageDisplay>(coreWindow().get()); }

    P<IImage> m_image;
    bool m_keepAspectRatio = false;
    bool m_freeSize = false;
};

} // namespace orvo::gui
