#pragma once

// A scanner over a TWAIN 1.x source manager library: the TWAIN states 1 to 7
// by its flags (library loaded 2, manager open 3, source open 4, enabled 5,
// transfer ready 6, transferring 7). Serves one scan; its destructor goes
// back to state 1. The scan loop turns the wx event loop itself (50 ms a
// turn), so timers and windows keep running, and hands the source a poll
// message each turn. Native transfers arrive as packed DIBs in global memory
// blocks, checked against their block before they are read. GUI thread only.

#include "graphics/components/ImageScanner.h"
#include "orvo/win32/CMessageWindow.h"
#include "twain/Twain.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstddef>
#include <memory>

namespace graphics::components {

// The largest picture a transfer may bring: row size x height.
constexpr long long kMaxTransferBytes = 50LL * 1024 * 1024;

// A packed DIB (40-byte header, colour table, rows padded to 4 bytes, bottom-up
// or top-down) as an upright RGB image. Accepts 1, 4, 8, 24 and 32 bits with
// BI_RGB, colour tables of biClrUsed entries (0: the full table), at most
// kMaxTransferBytes of rows; false for anything else or a block too small.
bool dibToImage(const void* data, std::size_t size, wxImage& image);
// The same checks and rows, written straight into a 24-bit bitmap.
bool dibToBitmap(const void* data, std::size_t size, wxBitmap& bitmap);

class CTwain_MSW : public orvo::CObject,
                   public virtual IImageScanner,
                   public virtual orvo::win32::CMessageWindow::IMessageListener {
public:
    // Opens the source manager when `parent` is given.
    CTwain_MSW(wxWindow* parent, const wxString& managerPath);
    ~CTwain_MSW() override;

    bool isAvailable() override;
    bool selectSource() override;
    bool acquire(orvo::ISignal* abortSignal) override;
    void setListener(IListener* listener) override { m_listener = listener; }
    IListener* getListener() override { return m_listener; }
    void setParameter(int) override {}
    bool handleMessage(const winapi::MSG& message) override;
    void onMessage(std::uint32_t message, winapi::WPARAM wParam, winapi::LPARAM lParam) override;

    virtual void initIdentity();
    virtual bool openSource(const twain::TW_IDENTITY* identity);
    // 0 transfer the image, 1 skip it, 2 drop every pending one.
    virtual int getTransferAction(const twain::TW_IMAGEINFO& imageInfo);
    virtual bool disableSource();
    virtual bool mayCloseSource();
    virtual void transferImage(winapi::HGLOBAL dib, const twain::TW_IMAGEINFO& imageInfo);

    twain::TW_UINT16 getReturnCode() const { return m_returnCode; }
    twain::TW_UINT16 getConditionCode() const { return m_status.ConditionCode; }
    bool isManagerOpen() const { return m_managerOpen; }
    bool isSourceOpen() const { return m_sourceOpen; }
    bool isSourceEnabled() const { return m_sourceEnabled; }
    bool isDone() const { return m_done; }
    int getTransferCount() const { return m_transferCount; }
    const twain::TW_IDENTITY& getSourceIdentity() const { return m_sourceIdentity; }
    const wxBitmap* getLastImage() const { return m_lastImage.get(); }

protected:
    bool openSourceManager();
    void closeSourceManager();
    void closeSource();
    bool enableSource(bool showUI);
    bool setTransferCount(int count);
    // The item of a one-value container; false for any other answer.
    bool getCapability(twain::TW_UINT16 capability, twain::TW_UINT32& value);
    bool setCapability(twain::TW_UINT16 capability, int value, bool isSigned);
    bool callSourceManager(twain::TW_IDENTITY* destination, twain::TW_UINT32 dg, twain::TW_UINT16 dat,
                           twain::TW_UINT16 msg, twain::TW_MEMREF data);
    twain::TW_UINT16 callSourceManagerRaw(twain::TW_IDENTITY* destination, twain::TW_UINT32 dg,
                                          twain::TW_UINT16 dat, twain::TW_UINT16 msg, twain::TW_MEMREF data);
    void TranslateMessage(const twain::TW_EVENT& event);
    void transferPending();
    bool nativeTransfer(const twain::TW_IMAGEINFO& imageInfo);
    bool endTransfer();

private:
    bool loaded() const { return m_library && m_entry; }
    bool sourceReady() const { return loaded() && m_managerOpen && m_sourceOpen; }

    winapi::HMODULE m_library = nullptr;
    twain::DSMENTRYPROC m_entry = nullptr;
    std::unique_ptr<wxBitmap> m_lastImage;
    twain::TW_IDENTITY m_appIdentity{};
    twain::TW_IDENTITY m_sourceIdentity{};
    twain::TW_STATUS m_status{};
    twain::TW_UINT16 m_returnCode = twain::TWRC_SUCCESS;
    wxWeakRef<wxWindow> m_parent;
    void* m_parentHandle = nullptr;
    wxString m_managerPath;
    bool m_sourceKnown = false;
    bool m_managerOpen = false;
    bool m_sourceOpen = false;
    bool m_sourceEnabled = false;
    bool m_done = false;
    IListener* m_listener = nullptr;
    int m_transferCount = -1;
};

} // namespace graphics::components
