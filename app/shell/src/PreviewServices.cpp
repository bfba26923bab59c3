/*
 * Supplies the factories for the preview application and its skin manager, both built without
 * arguments, and passes them to the macros that define the accessors previewApp and
 * previewSkinManager.
 */
#include "halv/PreviewServices.h"

#include "orvo/Singleton.h"
#include "vantel/wx/preview/App.h"
#include "vantel/wx/preview/SkinManager.h"

namespace halv {

orvo::P<vantel::wx::preview::CApp> createPreviewApp()
{
    return orvo::createObject<vantel::wx::preview::CApp>();
}

orvo::P<vantel::wx::preview::CSkinManager> createPreviewSkinManager()
{
    return orvo::createObject<vantel::wx::preview::CSkinManager>();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(vantel::wx::preview::CApp, previewApp, &createPreviewApp)
ORVO_DEFINE_SINGLETON_ACCESSOR(vantel::wx::preview::CSkinManager, previewSkinManager,
                               &createPreviewSkinManager)

} // namespace halv
