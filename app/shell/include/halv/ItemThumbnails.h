#pragma once

// Pictures of track items without the media graph: the duration badge, the
// rounded item thumbnail, the diagonal split of two overlapping frames and
// the alpha limit. The image forms work on wxImage only and may run on any
// thread (the track list's workers); the bitmap forms make wx bitmaps and
// belong to the GUI thread. Nothing keeps state; results are the caller's.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

namespace halv {

// The badge's text: "%2.1fs" of the duration, with a title "%2.1fs - %s" of
// the title cut to one line that fits the available width (a cut title ends
// in "...").
wxString durationBadgeText(double duration, const wxString& title, int availableWidth);
// White text with a black outline, alpha at most maxAlpha, over a blurred
// copy of itself as its shadow. Any thread.
wxImage createDurationBadgeImage(double duration, int maxAlpha, const wxString& title, int availableWidth);
// GUI thread.
wxBitmap createDurationBadgeBitmap(double duration, int maxAlpha, const wxString& title, int availableWidth);

// The picture (may be null or not ok) tiled across a width x height canvas
// with separators, the duration badge at (4, 4) when the canvas is wide
// enough, a light frame and rounded corners. aspectRatio is the show's
// aspect value (16/9 or 4/3). An empty canvas gives an image that is not ok.
// Any thread.
wxImage composeItemThumbnailImage(const wxImage* picture, int width, int height, double duration,
                                  double aspectRatio);
// The same over the application's aspect value. GUI thread.
wxBitmap composeItemThumbnail(const wxBitmap* picture, int width, int height, double duration);

// The first picture below and left of the diagonal from the top-left to the
// bottom-right corner, the second above and right of it, with a dark seam;
// opaque, the first picture's size (the second must be as large). Any thread.
wxImage composeDiagonalSplitImage(const wxImage& first, const wxImage& second);
// A 24-bit bitmap. GUI thread.
wxBitmap composeDiagonalSplit(const wxBitmap& first, const wxBitmap& second);

// A copy whose alpha never exceeds maxAlpha (no alpha channel: opaque).
wxImage limitImageAlpha(const wxImage& image, int maxAlpha);

// Draws the image over the target at (x, y) with its alpha (source over),
// clipped to the target; the target keeps or gains an alpha channel as it
// had one.
void drawImageOver(wxImage& target, const wxImage& image, int x, int y);

} // namespace halv
