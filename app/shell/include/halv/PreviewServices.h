#pragma once

// The preview side's process-wide service objects, made on first use and
// released at exit.

#include "orvo/SmartPointers.h"

namespace vantel::wx::preview {
class CApp;
class CSkinManager;
} // namespace vantel::wx::preview

namespace halv {

const orvo::P<vantel::wx::preview::CApp>& previewApp();
orvo::P<vantel::wx::preview::CApp> createPreviewApp();
const orvo::P<vantel::wx::preview::CSkinManager>& previewSkinManager();
orvo::P<vantel::wx::preview::CSkinManager> createPreviewSkinManager();

} // namespace halv
