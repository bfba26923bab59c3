#pragma once
// Windows stand-in: GDI32. Our own rasteriser over 32-bit BGRA surfaces:
// objects in the shared handle table (gdi32/objects.h), device contexts over
// bitmaps and window surfaces (gdi32/dc.h), integer primitives that leave
// alpha 0 (gdi32/raster.h), regions over pixman (gdi32/regions.h), bitmaps,
// DIB sections and blits (gdi32/bitmaps.h), fonts and text through
// fontconfig and FreeType (gdi32/text.h); msimg32's AlphaBlend is
// winapi/msimg32.h. Not emulated: mapping modes other than MM_TEXT, world
// transforms, paths, metafiles, printing, palettes beyond the stock one,
// bitmaps of other depths than 1 and 32 bits in a context.

#include "winapi/gdi32/bitmaps.h"
#include "winapi/gdi32/dc.h"
#include "winapi/gdi32/objects.h"
#include "winapi/gdi32/raster.h"
#include "winapi/gdi32/regions.h"
#include "winapi/gdi32/text.h"
