#pragma once

// The slide duration dialog: picture length, transition length and the
// automatic lengths that spread the music over the show. GUI thread.

#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

#include <cstdint>

class wxCheckBox;
class wxSpinCtrlDouble;

namespace halv {

class CMusicManager;
class CSlideDuration;

class CAdjustSlideDurationDialog : public wxDialog {
public:
    // `musicLength` counts when no manager is given (-1 otherwise).
    CAdjustSlideDurationDialog(wxWindow* parent, const orvo::P<CMusicManager>& music, double musicLength,
                               std::int32_t pictureCount);
    ~CAdjustSlideDurationDialog() override;

    // Fills the dialog from the settings (automatic lengths off when the
    // show has fewer than two pictures or no music) and runs it modally; on
    // OK writes the lengths and the switch into the settings and stores the
    // single lengths (automatic lengths off) in the application object.
    // Whether OK was pressed. The caller destroys the dialog afterwards.
    bool setSlideDuration(const orvo::P<CSlideDuration>& settings, int page);

    double getMusicLength() const;
    wxSpinCtrlDouble* getPictureField() const { return m_picture; }
    wxSpinCtrlDouble* getTransitionField() const { return m_transition; }
    wxCheckBox* getAutomaticBox() const { return m_automatic; }

private:
    void updateEnabled();

    orvo::P<CMusicManager> m_music;
    double m_musicLength;
    std::int32_t m_pictureCount;
    wxSpinCtrlDouble* m_picture = nullptr;
    wxSpinCtrlDouble* m_transition = nullptr;
    wxCheckBox* m_automatic = nullptr;
};

} // namespace halv
