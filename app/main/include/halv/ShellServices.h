#pragma once

// What the start-up and the top-level report take from the application's
// services, in one place.

#include "halv/ErrorReports.h"
#include "orvo/SmartPointers.h"

class wxBitmap;
class wxColour;

namespace halv {

class CHalvernApp;

// The splash picture of the application skin at its own size; throws
// halv::CError kind 4 when it cannot be loaded. Stays valid for the run.
const wxBitmap& getSplashBitmap(CHalvernApp* application);
// Colour 28 of the application skin.
wxColour sashColour();

} // namespace halv
