#pragma once

// A picture that acts as a button: a left press posts a button-clicked
// event with its id to its parent, handled after the press. Dialog
// resources create it by the class name "CClickableStaticBitmap" (as a
// subclass of wxStaticBitmap). GUI thread.

#include <wx/statbmp.h>

namespace halv {

class CClickableStaticBitmap : public wxStaticBitmap {
public:
    CClickableStaticBitmap() = default;
    ~CClickableStaticBitmap() override;

    // The class as the resources find it by name; a call links it in.
    static const wxClassInfo* registered();

private:
    void onLeftDown(wxMouseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CClickableStaticBitmap);
    wxDECLARE_EVENT_TABLE();
};

} // namespace halv
