#pragma once

// Small stateless helpers of the application layer: size fitting, duration
// arithmetic, a clip's timeline against its source around cuts, the Ken Burns
// parameters, stored file references.

#include "graphics/Geometry.h"

#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class wxImage;
class wxWindow;

namespace graphics {
class CGraphicContainer;
class CGraphicElement;
class CGraphicElementTextReplacer;
} // namespace graphics

namespace halv {

// Cut ranges (start, end) of a clip in seconds, ordered by start.
using CutRanges = std::vector<std::pair<double, double>>;

// The largest size of the shape's aspect ratio inside the box, each extent
// rounded to the nearest whole number. A shape without area gives 0 x 0.
void fitSizeKeepingAspect(const wxSize& box, const wxSize& shape, int& width, int& height);
void rescaleImageToFit(wxImage& image, const wxSize& box);
void rescaleImageToFitHighQuality(wxImage& image, const wxSize& box);
// True when the rectangles overlap or only touch (closed ranges).
bool rectanglesOverlap(const wxRect& a, const wxRect& b);
// Puts the window's centre on the reference window's centre.
void centerWindowOver(const wxWindow* reference, wxWindow* window);

// Splits a total duration among pictures and transitions. Without pictures
// both are 0; without automatic lengths, or with one picture, the pictures
// share everything; else the transitions take `transitionShare` of the total
// and a picture lasts at least 1 second. No transitions: transition 0.
void distributeSlideshowDuration(double transitionShare, int pictureCount, int transitionCount, double total,
                                 bool automaticLengths, double& pictureDuration, double& transitionDuration);
bool nearlyEqual(double a, double b, double epsilon);
bool nearlyEqualDurations(double a, double b);
// Timeline time to the position in the source file, and back.
double sourceTimeAfterCuts(double timelineTime, double startOffset, const CutRanges& cuts);
double sourceTimeBeforeCuts(double sourcePosition, double startOffset, const CutRanges& cuts);
// `count` values from start on in steps of (end - start) / count; the end
// itself is not among them.
void fillLinearSteps(double start, double end, int count, std::vector<double>& steps);
bool isSupportedProjectVersion(std::int32_t version);

// Ken Burns motion parameters of a rectangle on a picture of width x height,
// and back; the two are inverses.
void kenBurnsParamsFromRectangle(double width, double height, double x, double y, double rectWidth,
                                 double rectHeight, double& horizontalPan, double& verticalPan, double& zoom);
graphics::CDoubleRect kenBurnsRectangleFromParams(double width, double height, double horizontalPan,
                                                  double verticalPan, double zoom);

// The preview rectangle for a display aspect: (0, 0, 160, 160 / aspect
// truncated). An aspect that is not a positive finite number raises
// halv::CError kind 2.
graphics::CDoubleRect previewRectangleForAspect(double aspect);

wxString toForwardSlashes(const wxString& text);
// The length of the text's URI scheme with its ":" ("file:" gives 5): a
// letter, then letters, digits, "+", "-" or "." up to a ":"; 0 for none.
std::size_t uriSchemeLength(const wxString& text);
// A path as stored in project files. An absolute path: its file URI text.
// A relative path stays a plain path with every "%" escaped ("%25"), and
// with the ":" escaped ("%3A") that would make it read as a scheme.
wxString filePathToStoredText(const wxString& path);
// A stored file reference back to its path: a file URI through the URI
// parser (empty when it names no local file); a text without a scheme as a
// plain path, with its "%" escapes decoded when each is a valid one and
// together they give UTF-8 (the form of older files, which escaped relative
// paths as URI references), else as it stands. Saving and loading a path
// gives the same path.
wxString filePathFromStoredText(const wxString& storedText);
// The same name in the same folder with ".1" after the name: halv.log gives
// halv.1.log.
wxFileName makeNumberedCopyName(const wxFileName& file);

// Registers "$$INSERTTITLE$$" and "$$INSERTSUBTITLE$$" with their localised
// theme captions.
void replaceThemePlaceholders(graphics::CGraphicElementTextReplacer& replacer);
// Replaces the two placeholders in every element of the document.
void replaceThemePlaceholdersInDocument(graphics::CGraphicContainer& document);
void replaceThemePlaceholdersInElement(graphics::CGraphicElement& element);

} // namespace halv
