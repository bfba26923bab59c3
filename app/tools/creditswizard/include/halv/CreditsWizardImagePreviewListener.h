#pragma once

// Pictures of the show for the credits wizard's page editors; the main
// frame gives them. GUI thread.

#include <wx/bitmap.h>

#include <memory>

namespace halv {

class ICreditsWizardImagePreviewListener {
public:
    virtual ~ICreditsWizardImagePreviewListener() = default;
    virtual double getShowLength() = 0;
    // The show's picture at the time; null for none.
    virtual std::unique_ptr<wxBitmap> renderPreviewImage(double time) = 0;
};

} // namespace halv
