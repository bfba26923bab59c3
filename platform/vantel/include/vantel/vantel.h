/*
 * vantel/vantel.h: the C interface of the disc-authoring plug-in, the library
 * the program loads by name as "vantelplugin.dll" (built as
 * libvantelplugin.so) and whose Vantel_ functions it looks up by name at
 * every call.
 *
 * This version offers display information, the decode-info debug text, the
 * focus window and the last error. Later versions add media information, file
 * types, the graphics adapter, contexts, messages, picture and sound
 * extractors and the rendering nodes for the media graph, with the records
 * they take.
 *
 * Conventions:
 * - Objects the library returns are reference counted. Each comes with one
 *   reference that the caller gives back with exactly one release; every
 *   function table starts with addRef and release, which return the count
 *   left. Texts an object hands out live as long as the object.
 * - Records passed in are native structs whose first field is their size,
 *   which the caller sets to sizeof the struct.
 * - Texts are UTF-8 unless a function says otherwise.
 * - A function that fails returns null (or 0) and sets the calling thread's
 *   last error, which Vantel_getLastError hands out; successful calls leave
 *   it as it is.
 * - Window handles are native handles as uintptr_t.
 */
#ifndef VANTEL_VANTEL_H
#define VANTEL_VANTEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VANTEL_BUILDING_PLUGIN)
#define VANTEL_API __attribute__((visibility("default")))
#else
#define VANTEL_API
#endif

/* TV norms and display aspects of Vantel_queryDisplayInfo. */
enum {
    VANTEL_NORM_PAL = 1,
    VANTEL_NORM_NTSC = 2,
};
enum {
    VANTEL_ASPECT_16_9 = 1,
    VANTEL_ASPECT_4_3 = 2,
};
/* Disc formats: the answers do not depend on them yet. */
enum {
    VANTEL_DISC_DVD = 0,
    VANTEL_DISC_BLURAY = 1,
};

/* Error codes of VantelError. */
enum {
    VANTEL_ERROR_INVALID_ARGUMENT = 1,
    VANTEL_ERROR_OUT_OF_MEMORY = 2,
    VANTEL_ERROR_INTERNAL = 3,
};

/* Every object begins with its function table; every table begins with
 * these two. */
typedef struct VantelObject VantelObject;
typedef struct VantelObjectFunctions {
    uint32_t (*addRef)(VantelObject* self);
    uint32_t (*release)(VantelObject* self);
} VantelObjectFunctions;
struct VantelObject {
    const VantelObjectFunctions* functions;
};

/* An error: code, message, what (the operation that failed), an additional
 * code (a system error number or 0) and the same as an XML document with
 * root "error". */
typedef struct VantelError VantelError;
typedef struct VantelErrorFunctions {
    uint32_t (*addRef)(VantelError* self);
    uint32_t (*release)(VantelError* self);
    int32_t (*getCode)(const VantelError* self);
    const char* (*getString)(const VantelError* self);
    const char* (*getWhat)(const VantelError* self);
    int32_t (*getAdditionalCode)(const VantelError* self);
    const char* (*getXML)(const VantelError* self);
} VantelErrorFunctions;
struct VantelError {
    const VantelErrorFunctions* functions;
};

/* A text, zero-terminated, with its length in bytes. */
typedef struct VantelText VantelText;
typedef struct VantelTextFunctions {
    uint32_t (*addRef)(VantelText* self);
    uint32_t (*release)(VantelText* self);
    const char* (*getText)(const VantelText* self);
    size_t (*getLength)(const VantelText* self);
} VantelTextFunctions;
struct VantelText {
    const VantelTextFunctions* functions;
};

/* The output display of a TV norm and aspect, in square pixels: the width,
 * the frame rate (also as an exact fraction) and the display aspect (width
 * divided by height), so that the height is the width divided by the aspect,
 * truncated. */
typedef struct VantelDisplayInfo VantelDisplayInfo;
typedef struct VantelDisplayInfoFunctions {
    uint32_t (*addRef)(VantelDisplayInfo* self);
    uint32_t (*release)(VantelDisplayInfo* self);
    int32_t (*getWidth)(const VantelDisplayInfo* self);
    double (*getFrameRate)(const VantelDisplayInfo* self);
    int32_t (*getFrameRateNumerator)(const VantelDisplayInfo* self);
    int32_t (*getFrameRateDenominator)(const VantelDisplayInfo* self);
    double (*getDisplayAspect)(const VantelDisplayInfo* self);
} VantelDisplayInfoFunctions;
struct VantelDisplayInfo {
    const VantelDisplayInfoFunctions* functions;
};

/* The window that the library's own windows and dialogs belong to; 0 for
 * none. */
VANTEL_API void Vantel_setFocusWindow(uintptr_t window);

/* The decode-info store as an XML document (root "decodeinfo-store", one
 * child for each decoder used so far), for problem reports. `flags` must be
 * 0. */
VANTEL_API VantelText* Vantel_getDecodeInfoStoreXMLDebugInfo(int32_t flags);

/* Display information for a disc format, a TV norm (VANTEL_NORM_PAL: 25
 * frames/s, VANTEL_NORM_NTSC: 30000/1001) and an aspect (VANTEL_ASPECT_16_9,
 * VANTEL_ASPECT_4_3). Widths: PAL 1024 and 768, NTSC 854 and 640. Null for
 * other values (VANTEL_ERROR_INVALID_ARGUMENT). */
VANTEL_API VantelDisplayInfo* Vantel_queryDisplayInfo(int32_t discFormat, int32_t tvNorm, int32_t aspect);

/* The calling thread's last error with a reference for the caller, or null
 * when no call has failed on this thread. */
VANTEL_API VantelError* Vantel_getLastError(void);

/* The functions' types, for lookups by name. */
typedef void (*VantelSetFocusWindowFunction)(uintptr_t window);
typedef VantelText* (*VantelGetDecodeInfoStoreXMLDebugInfoFunction)(int32_t flags);
typedef VantelDisplayInfo* (*VantelQueryDisplayInfoFunction)(int32_t discFormat, int32_t tvNorm,
                                                             int32_t aspect);
typedef VantelError* (*VantelGetLastErrorFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
