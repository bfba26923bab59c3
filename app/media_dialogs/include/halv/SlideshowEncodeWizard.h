#pragma once

// The slideshow editor's encode wizard: its page texts and the proposed
// target "My slideshow.<extension>" in the last folder produced into.

#include "halv/EncodeWizard.h"

namespace halv {

class CSlideshowEncodeWizard : public CEncodeWizard {
public:
    CSlideshowEncodeWizard(wxWindow* parent, double showLength, int preset);

    wxString getDefaultTargetFile() override;
    std::map<wxString, wxString> getPageTexts() override;
};

} // namespace halv
