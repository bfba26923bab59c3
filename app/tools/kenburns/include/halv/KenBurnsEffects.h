#pragma once

// The default Ken Burns motions. A motion is six values (startx, starty,
// startz, endx, endy, endz) of a window with the frame's aspect on a frame of
// width W and height H: z = (W - w) / W * 0.55 for a window of width w;
// x = -2 dx / W and y = dy / H for the offset (dx, dy) of the window's centre
// from the frame's centre, right and down positive.

#include "halv/KenBurnsParams.h"

#include <wx/string.h>

#include <cstdint>

namespace orvo {
class CMersenneTwisterRandomNumberGenerator;
}

namespace halv {

// The localised caption; type 4 and unknown types give an empty text.
wxString kenBurnsEffectTypeCaption(std::int32_t type);

// A motion that draws itself anew from the application's random generator
// every time it is appended to a filter, so each picture that holds it for
// one write gets a motion of its own.
class CKenBurnsRandomParams : public orvo::CObject, public IExtraParams {
public:
    CKenBurnsRandomParams();

    void randomize(double& startX, double& startY, double& startZ, double& endX, double& endY, double& endZ);
    // The six float parameters of a new draw, startx to endz.
    void appendTo(vantel::infilexml::CFilter* filter) override;

private:
    // Single-precision amplitudes, as the motions were tuned.
    float m_horizontal;
    float m_vertical;
    float m_zoom;
};

// One of the 17 random motions, chosen by the generator's next value: a zoom
// out from one of nine positions to the whole frame, or a zoom in from the
// whole frame to one of eight.
// The amounts are twice the amplitudes, at most 0.5.
void drawRandomKenBurnsMotion(orvo::CMersenneTwisterRandomNumberGenerator& random, float horizontal,
                              float vertical, float zoom, double& startX, double& startY, double& startZ,
                              double& endX, double& endY, double& endZ);

// The default motion of `type` for a picture fitted as pictureWidth x
// pictureHeight into a frameWidth x frameHeight frame. Types 0, 4 and
// unknown ones give six zeros; type 3 draws from the application's random
// generator.
void computeKenBurnsRectangles(std::int32_t frameWidth, std::int32_t frameHeight, std::int32_t pictureWidth,
                               std::int32_t pictureHeight, std::int32_t type, double& startX, double& startY,
                               double& startZ, double& endX, double& endY, double& endZ);

} // namespace halv
