#pragma once

// A scanner or camera as the acquire dialog uses it: one object per action
// (availability, source selection, one scan), released right after.

#include "orvo/Object.h"

#include "winapi/user32.h"

class wxBitmap;

namespace orvo {
class ISignal;
}

namespace graphics::components {

class IImageScanner : public virtual orvo::IBase {
public:
    class IListener {
    public:
        virtual ~IListener() = default;
        // The bitmap stays the scanner's; copy what is kept.
        virtual void onImageAcquired(const wxBitmap& bitmap) = 0;
    };

    // The source manager is loaded and its entry point found.
    virtual bool isAvailable() = 0;
    // The manager's selection window; true when a source is chosen.
    virtual bool selectSource() = 0;
    // One scan, until a picture came, the source was closed or `abortSignal`
    // (may be null) is set; false when the scan cannot start.
    virtual bool acquire(orvo::ISignal* abortSignal) = 0;
    // Not owned.
    virtual void setListener(IListener* listener) = 0;
    virtual IListener* getListener() = 0;
    // Takes one value; the TWAIN scanner does nothing with it.
    virtual void setParameter(int value) = 0;
    // Gives a window message to the source; true when the source consumed it.
    virtual bool handleMessage(const winapi::MSG& message) = 0;
};

} // namespace graphics::components
