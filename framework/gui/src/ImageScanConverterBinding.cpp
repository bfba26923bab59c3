/*
 * Builds the image scan converter manager behind getImageScanConverterManager and registers the
 * RGBA factory before handing it out, so RGBA conversions work from the first call. The manager
 * asks its newest factory first, so this one is asked after those registered later.
 */
#include "orvo/Singleton.h"
#include "orvo/gui/ImageScanConverters.h"
#include "orvo/win32/PlatformBinding.h"

namespace orvo::win32 {

P<gui::CImageScanConverterManager> newImageScanConverterManager()
{
    return createObject<gui::CImageScanConverterManager>();
}

P<gui::CRGBAImageScanConverterFactory> newRGBAImageScanConverterFactory()
{
    return createObject<gui::CRGBAImageScanConverterFactory>();
}

P<gui::IImageScanConverterManager> makeScanConverterManager()
{
    P<gui::CImageScanConverterManager> manager = newImageScanConverterManager();
    P<gui::CRGBAImageScanConverterFactory> factory = newRGBAImageScanConverterFactory();
    manager->registerFactory(factory.get());
    return manager;
}

} // namespace orvo::win32

namespace orvo::gui {

ORVO_DEFINE_SINGLETON_ACCESSOR(IImageScanConverterManager, getImageScanConverterManager,
                               &::orvo::win32::makeScanConverterManager)

} // namespace orvo::gui
