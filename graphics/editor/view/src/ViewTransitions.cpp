// The view's transitions: a controller gets a picture of the old and of the
// new content and paints the pictures in between until it has finished.
// States: none, prepared (a controller not started), running, finished (the
// tick that finds it so swaps in the next document).

#include "graphics/components/View.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"

#include <wx/dcmemory.h>

namespace graphics::components {

// Sets the document at once when there is nothing to fade from. Otherwise it only stores the
// controller and the next document; the repaint it requests leads paintContent to start the
// transition.
void CView::setDocumentWithTransition(graphics::CGraphicDocument* document,
                                      graphics::CTransitionController* controller)
{
    if (!m_document) {
        setDocument(document);
        return;
    }
    // Has to come before the two assignments, since stopTransition clears both fields.
    stopTransition();
    m_transitionController = controller;
    m_nextDocument = document;
    Refresh(false);
}

// Paints the controller's current picture while a transition runs, otherwise the layers from
// bottom to top. With a controller prepared but not started, this paint still shows the old
// content and then starts the transition for the next one.
void CView::paintContent(graphics::CPaintContext& context)
{
    orvo::P<graphics::CTransitionController> controller;
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        controller = m_transitionController;
        if (controller && controller->isStarted()) {
            controller->draw(*context.dc);
            // Passes on the area stored at the start, so paint() keeps a steady content box for
            // the scroll bars during the transition.
            context.documentRect = m_transitionArea;
            return;
        }
    }
    paintLowerLayers(context);
    paintDocument(context);
    paintUpperLayers(context);
    paintForeground(context);
    // A snapshot of renderToBitmap waits for renderDocumentBitmap.
    if (controller && !m_snapshot) {
        startTransition(context);
    }
}

void CView::startTransition(graphics::CPaintContext& context)
{
    // Both pictures are rendered before the lock is taken; the controller is therefore checked
    // again under it. Each call overwrites context.documentRect, so the area stored next is the
    // one left by the second picture.
    std::unique_ptr<wxBitmap> from = renderContent(context, m_document.get(), false);
    std::unique_ptr<wxBitmap> to = renderContent(context, m_nextDocument.get(), false);
    m_transitionArea = context.documentRect;
    wxCriticalSectionLocker lock(m_transitionLock);
    if (!m_transitionController) {
        return;
    }
    // release() gives both bitmaps up to the controller. The step after it readies a first picture
    // before the timer has fired.
    m_transitionController->start(from.release(), to.release());
    m_transitionController->step();
    m_transitionTimer->Start(m_transitionController->getFrameInterval());
}

void CView::onTransitionTimer(wxTimerEvent&)
{
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        if (m_transitionController) {
            if (m_transitionController->isFinished()) {
                // stopTransition takes the same lock again inside this call, which works because a
                // wxCriticalSection is recursive by default.
                finishTransition();
            } else {
                m_transitionController->step();
            }
        }
    }
    Refresh(false);
}

void CView::finishTransition()
{
    // Copied first because stopTransition clears the member. It is null after renderToBitmap,
    // where the view already holds its new content and nothing is swapped.
    orvo::P<graphics::CGraphicDocument> next = m_nextDocument;
    stopTransition();
    if (next) {
        // Saved before setDocument and applied again after it, so the new document appears in the
        // same view rectangle as the old one.
        const graphics::CDoubleRect view = m_viewRect;
        setDocument(next.get());
        setVisibleDocumentRect(view);
    }
}

void CView::stopTransition()
{
    wxCriticalSectionLocker lock(m_transitionLock);
    m_transitionController = nullptr;
    m_nextDocument = nullptr;
    m_snapshot.reset();
    if (m_transitionTimer) {
        m_transitionTimer->Stop();
    }
}

// Renders background, layers, document and foreground into a new bitmap of the target's size, at
// least 1x1, without status line, rulers or title. A null document means the current one. The
// bounds found are written back into the caller's context.
std::unique_ptr<wxBitmap> CView::renderContent(graphics::CPaintContext& context,
                                               graphics::CGraphicDocument* document, bool withAlpha)
{
    const int width = std::max(1, int(context.targetRect.width));
    const int height = std::max(1, int(context.targetRect.height));
    auto bitmap = std::make_unique<wxBitmap>(width, height, 32);
    if (withAlpha) {
        bitmap->UseAlpha();
    }
    {
        graphics::CMemoryEffectDC dc(*bitmap);
        dc.SetFont(GetFont());
        graphics::CPaintContext own = context.derive(&dc, document ? document : m_document.get());
        paintBackground(own, width, height);
        paintLowerLayers(own);
        paintDocument(own, document);
        paintUpperLayers(own);
        paintForeground(own);
        context.documentRect = own.documentRect;
    }
    return bitmap;
}

// First half of a transition around a change the caller makes itself: takes a picture of the
// present content and keeps the controller waiting. The returned bitmap stays owned by the view
// and is given away or deleted by renderDocumentBitmap or stopTransition.
const wxBitmap* CView::renderToBitmap(graphics::CTransitionController* controller)
{
    stopTransition();
    layoutView();
    graphics::CPaintContext context = makeViewContext();
    context.documentRect = m_document ? m_document->getContentBox() : graphics::CDoubleRect();
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        m_transitionController = controller;
    }
    m_snapshot = renderContent(context, nullptr, false);
    m_transitionArea = context.documentRect;
    return m_snapshot.get();
}

// Second half: renders the changed content and starts the waiting controller with the earlier
// snapshot. It does nothing unless renderToBitmap has left both a controller and a snapshot.
// Releasing the snapshot also lets paintContent start transitions by itself again.
void CView::renderDocumentBitmap()
{
    wxCriticalSectionLocker lock(m_transitionLock);
    if (!m_transitionController || !m_snapshot) {
        return;
    }
    layoutView();
    graphics::CPaintContext context = makeViewContext();
    context.documentRect = m_document ? m_document->getContentBox() : graphics::CDoubleRect();
    std::unique_ptr<wxBitmap> current = renderContent(context, nullptr, false);
    m_transitionController->start(m_snapshot.release(), current.release());
    m_transitionController->step();
    m_transitionTimer->Start(m_transitionController->getFrameInterval());
    Refresh(false);
}

} // namespace graphics::components
