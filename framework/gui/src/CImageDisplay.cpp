/*
 * Stores an image and its display options and mirrors them to a native display once makeCoreWindow
 * has created one. Setters work before and after that moment, since they store first and forward
 * only to an existing core.
 */
#include "orvo/gui/CImageDisplay.h"

#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

CImageDisplay::~CImageDisplay()
{
    // The core was created with a pointer to this object, so it goes before the members do.
    destroyCoreWindow();
}

void CImageDisplay::setImage(IImage* image)
{
    m_image = image;
    if (ICoreImageDisplay* core = displayCore()) {
        core->setImage(image);
    }
}

void CImageDisplay::setKeepAspectRatio(bool keep)
{
    m_keepAspectRatio = keep;
    if (ICoreImageDisplay* core = displayCore()) {
        core->setKeepAspectRatio(keep);
    }
}

void CImageDisplay::setFreeSize(bool free)
{
    m_freeSize = free;
    if (ICoreImageDisplay* core = displayCore()) {
        core->setFreeSize(free);
    }
}

void CImageDisplay::makeCoreWindow()
{
    P<IWindowSystem> system = getWindowSystem();
    if (!system) {
        return;
    }
    P<IBase> factory = system->getCoreWindowFactory(factory::kCoreImageDisplay);
    P<ICoreImageDisplay> core =
        checkedCast<ICoreImageDisplayFactory>(factory.get())->create(this, nullptr, false);
    // The core is registered before it receives hints and bounds; a null one is registered too but
    // gets neither.
    setCoreWindow(core.get());
    if (core) {
        core->setLayoutHints(getLayoutHints());
        core->setBounds(getBounds());
    }
}

} // namespace orvo::gui
