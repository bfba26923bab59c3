#pragma once

// What a control posts when the user operates it: a code and a value,
// delivered through the wx event queue to the handler the control was given
// (the player panel), which binds EVT_PREVIEW_CONTROL. GUI thread only.
//
//   code  posted by         value
//   1     play buttons      0
//   2     pause button      0
//   3     timeline slider   seconds under the pointer
//   4     stop button       0
//   5     volume slider     0 to 100 under the pointer

#include "orvo/SmartPointers.h"

#include <wx/event.h>

#include <cstdint>

namespace vantel::wx::preview {

class IControl;
class CwxControlEvent;

wxDECLARE_EVENT(EVT_PREVIEW_CONTROL, CwxControlEvent);

class CwxControlEvent : public wxEvent {
public:
    static constexpr int kId = 18999;
    enum Code : std::int32_t { kPlay = 1, kPause = 2, kSeek = 3, kStop = 4, kVolume = 5 };

    // Holds a reference to the source (may be null); the value starts at 0.
    CwxControlEvent(IControl* source, std::int32_t code);

    void setValue(double value) { m_value = value; }
    double getValue() const { return m_value; }
    std::int32_t getCode() const { return m_code; }
    IControl* getSource() const { return m_source.get(); }

    // The same control, code and value.
    wxEvent* Clone() const override;

private:
    orvo::P<IControl> m_source;
    std::int32_t m_code;
    double m_value = 0.0;
};

} // namespace vantel::wx::preview
