#pragma once

// The picture of the show at a time position and its parts: a picture
// letterboxed to the output format over the tinted skin gradient, and the
// background of a credits or slide page. The image forms work on wxImage
// only and may run on any thread; the forms that return wx bitmaps belong to
// the GUI thread. Nothing keeps state; results are the caller's.

#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

namespace halv {

class CDynamicRowListBoxRowItem;
class CTrackListBoxPictureItem;

using TrackItemList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

// Background types of a credits description.
enum BackgroundType {
    kBackgroundPicture = 0,
    kBackgroundColour = 1,
    kBackgroundGradient = 2,
    kBackgroundTransparent = 3
};

// The output format: width and aspect (width / height) as the disc-authoring
// plug-in reports them, the height truncated. An aspect that is not a
// positive finite number raises halv::CError kind 2.
struct OutputFormat {
    int width = 0;
    int height = 0;
    double aspect = 0;
};
OutputFormat makeOutputFormat(int width, double aspect);
// Through the application's plug-in binding (halv::CVantelError when the
// plug-in gives no display information).
OutputFormat queryOutputFormat();

// The skin picture "gradient.png" of the application's skin folder tinted
// with the colour; not ok when it cannot be read. Any thread.
wxImage tintedGradientImage(const wxColour& colour);

// The picture (not ok: nothing drawn) centred on a black output-size image;
// with a background, that scaled to the output first, and with shadeEdges
// black bands fading in towards the picture's edges across the bars. Any
// thread.
wxImage letterboxPictureImage(const wxImage& picture, const wxSize& output, const wxImage* background,
                              bool shadeEdges);

// The picture file turned by the rotation (degrees), fitted into the output
// and letterboxed; with drawBackground over the gradient tinted with the
// colour, shaded with shadeEdges. A file that cannot be read leaves the
// output black. Any thread.
wxImage letterboxPictureFileImage(const wxString& path, int rotationDegrees, const OutputFormat& output,
                                  bool drawBackground, bool shadeEdges, const wxColour& colour);

// The background of the type: a picture file centred in 600 x (600 / aspect),
// 100 x (100 / aspect) of the colour, or the gradient tinted with it; not ok
// for the transparent type and for a picture that cannot be read. Any thread.
wxImage createBackgroundImage(int type, double aspectRatio, const wxString& picturePath,
                              const wxColour& colour);
// The same as a new bitmap, or null. GUI thread.
std::unique_ptr<wxBitmap> createBackgroundBitmap(int type, double aspectRatio, const wxString& picturePath,
                                                 const wxColour& colour);

// The position in a clip's file that the frame at the timeline time shows:
// the time after the cuts, at most the file's length - 0.2 s but not below 0.
double clipFramePosition(double timelineTime, double startOffset,
                         const std::vector<std::pair<double, double>>& cuts, double sourceDuration);

// The frames of the items at a time made into one: none gives an image that
// is not ok, one a copy, two or more the diagonal split of the first two with
// the overlay (may be null) centred on it. A credits overlay (may be null)
// goes over the result at the origin. Any thread.
wxImage composeShowFrame(const std::vector<wxImage>& frames, const wxImage* overlay,
                         const wxImage* creditsOverlay);

// The picture of the show at the time from the items that lie there: clips
// through their video readers, pictures letterboxed, credits entries over
// their background at the output size (a transparent one over the result,
// its alpha at most 120), other kinds nothing.
// Null when no item gives a frame. The overlay (may be null) is centred on
// the split of two frames. GUI thread (the clip readers hand out bitmaps).
std::unique_ptr<wxBitmap> renderFrameAtTime(TrackItemList items, double time, const wxBitmap* overlay,
                                            bool drawBackground, bool useItemColour, bool shadeEdges,
                                            const wxColour& defaultColour);
// The picture item at the output size, over the gradient of its own
// background colour (useItemColour) or the default one. GUI thread.
std::unique_ptr<wxBitmap> renderPictureLetterboxed(const CTrackListBoxPictureItem& item, bool drawBackground,
                                                   bool useItemColour, bool shadeEdges,
                                                   const wxColour& defaultColour);

// Takes the items of the three lists out of the counters and the total: the
// first list's count from the pictures, the second's from the transitions,
// every item's length from the total. When the total would end at 0 or
// below, all three stay as they were.
void subtractItemDurations(const TrackItemList& pictures, const TrackItemList& transitions,
                           const TrackItemList& others, int& pictureCount, int& transitionCount,
                           double& total);

} // namespace halv
