/*
 * Carries exceptions across the toolkit's C code by storing them and throwing them again later,
 * and supplies the renderer for splitter sashes. wx reaches the renderer through CreateTraits and
 * then CreateRenderer.
 */
#include "halv/WxApp.h"

#include "halv/ShellServices.h"

#include <wx/dc.h>
#include <wx/evtloop.h>

#include <new>

namespace halv {

CWxApp::~CWxApp() = default;

bool CWxApp::OnInit()
{
    wxAppConsole::OnInit();
    return true;
}

wxAppTraits* CWxApp::CreateTraits()
{
    return new CwxGUIAppTraits;
}

bool CWxApp::OnExceptionInMainLoop()
{
    // A bare throw needs an exception in flight; wx calls this from inside its catch block.
    throw;
}

bool CWxApp::StoreCurrentException()
{
    if (m_stored)
        return false;
    m_stored = std::current_exception();
    return true;
}

void CWxApp::RethrowStoredException()
{
    if (m_stored) {
        std::exception_ptr error = m_stored;
        // Emptied before the throw, so the same exception is not raised again by the next call.
        m_stored = nullptr;
        std::rethrow_exception(error);
    }
}

void CWxApp::storeException(std::exception_ptr error)
{
    if (!m_stored)
        m_stored = std::move(error);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Without a running loop the exception just waits for the next rethrowStoredException.
    if (loop && loop->IsRunning())
        loop->Exit();
}

wxRendererNative* CwxGUIAppTraits::CreateRenderer()
{
    return new (std::nothrow) CwxHalvernRenderer(wxRendererNative::GetDefault());
}

CwxHalvernRenderer::CwxHalvernRenderer(wxRendererNative& native) : wxDelegateRendererNative(native) {}

void CwxHalvernRenderer::DrawSplitterSash(wxWindow*, wxDC& dc, const wxSize& size, wxCoord position,
                                          wxOrientation orientation, int)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(sashColour(), wxBRUSHSTYLE_SOLID));
    // For a vertical sash the position is an x value: 10 fills columns 10 to 13 over the full
    // height.
    if (orientation == wxVERTICAL)
        dc.DrawRectangle(position, 0, kSashWidth, size.GetHeight());
    else
        dc.DrawRectangle(0, position, size.GetWidth(), kSashWidth);
}

wxSplitterRenderParams CwxHalvernRenderer::GetSplitterParams(const wxWindow*)
{
    return wxSplitterRenderParams(kSashWidth, 0, false);
}

} // namespace halv
