/*
 * mfilter: the interface of Velmora's transition filter libraries.
 *
 * A filter library combines input pictures into one output picture for a
 * point in time within a transition's duration. It exports exactly the ten
 * functions below with C linkage; a loader resolves them by name (the
 * function pointer types at the end are for that) and drives them in this
 * order:
 *
 *   mfilter_initInfoStore
 *   mfilter_setParam "width", "height" (before open and before the inputs),
 *                    "duration" (before the first frame)
 *   mfilter_open
 *   mfilter_getInputCount
 *   mfilter_setInputImage for every input index
 *   mfilter_beginReadFrame (any number of times, at any times),
 *     each followed by mfilter_endReadFrame and mfilter_nextFrame
 *   mfilter_releaseInfoStore
 *
 * Width and height are not changed after mfilter_open.
 *
 * Pixels are 32 bits each and rows run top-down from the first byte of a
 * buffer; the filter copies bytes, so any 32-bit layout passes unchanged.
 *
 * Results: the functions that return int32_t give 0 on success and -1 on
 * failure (mfilter_getInputCount gives the count). A failure leaves its text
 * in the store, where mfilter_getLastError finds it; successes do not clear
 * it. Every function given a null store returns -1 (mfilter_getLastError: a
 * fixed text) and touches nothing.
 *
 * Ownership: the store belongs to the caller from mfilter_initInfoStore to
 * mfilter_releaseInfoStore. Input pictures stay the caller's and must stay
 * valid while frames are read. The output frame belongs to the store and is
 * freed with it.
 *
 * Threads: a library keeps no global state. Stores are independent and may
 * be used on different threads; one store is used by one thread at a time.
 */
#ifndef MFILTER_MFILTER_H
#define MFILTER_MFILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* Opaque per-caller information store. */
typedef struct MFilterInfoStore MFilterInfoStore;

/* Creates a store and writes its pointer to *store; when it cannot be
 * allocated *store becomes null. Returns 0, or -1 when store is null. */
int32_t mfilter_initInfoStore(MFilterInfoStore** store);

/* Frees the output frame (if any) and the store. */
int32_t mfilter_releaseInfoStore(MFilterInfoStore* store);

/* name "duration": seconds, converted as by C atof; "width", "height":
 * pixels, converted as by C atoi (values beyond 32 bits are clamped). Names
 * are compared exactly; any other name is ignored and gives 0. A null name or
 * value fails. */
int32_t mfilter_setParam(MFilterInfoStore* store, const char* name, const char* value);

/* Number of input pictures the filter combines. */
int32_t mfilter_getInputCount(MFilterInfoStore* store);

/* Allocates the output frame for the width and height set so far. Fails when
 * they are not set, when the frame's size does not fit in memory or its line
 * step in 32 bits, or when the allocation fails. A second call keeps the
 * existing frame and returns 0. */
int32_t mfilter_open(MFilterInfoStore* store);

/* Sets input picture `index`: width x height pixels at `pixels`, rows
 * lineStep bytes apart (negative for a buffer whose rows lie backwards in
 * memory). The size must equal the width and height parameters. reserved1 and
 * reserved2 carry nothing; loaders pass 0 and any value is accepted. A later
 * call for the same index replaces the picture. */
int32_t mfilter_setInputImage(MFilterInfoStore* store, int32_t index, uint32_t reserved1, uint32_t reserved2,
                              int32_t width, int32_t height, const void* pixels, int32_t lineStep);

/* Composes the frame for `time` (seconds) and gives its pixels and line step
 * (width x 4 bytes). The pointer stays valid until the store is released;
 * every call overwrites the frame. Fails, writing nothing, before
 * mfilter_open, before every input is set, or when width or height changed
 * after mfilter_open. */
int32_t mfilter_beginReadFrame(MFilterInfoStore* store, double time, void** pixels, int32_t* lineStep);

/* Ends reading a frame. */
int32_t mfilter_endReadFrame(MFilterInfoStore* store);

/* Moves on to the next frame. */
int32_t mfilter_nextFrame(MFilterInfoStore* store);

/* Text of the most recent failure (empty before the first); owned by the
 * store. */
const char* mfilter_getLastError(MFilterInfoStore* store);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

/* Function pointer types for loaders that resolve the functions by name. */
typedef int32_t (*mfilter_initInfoStore_fn)(MFilterInfoStore**);
typedef int32_t (*mfilter_releaseInfoStore_fn)(MFilterInfoStore*);
typedef int32_t (*mfilter_setParam_fn)(MFilterInfoStore*, const char*, const char*);
typedef int32_t (*mfilter_getInputCount_fn)(MFilterInfoStore*);
typedef int32_t (*mfilter_open_fn)(MFilterInfoStore*);
typedef int32_t (*mfilter_setInputImage_fn)(MFilterInfoStore*, int32_t, uint32_t, uint32_t, int32_t, int32_t,
                                            const void*, int32_t);
typedef int32_t (*mfilter_beginReadFrame_fn)(MFilterInfoStore*, double, void**, int32_t*);
typedef int32_t (*mfilter_endReadFrame_fn)(MFilterInfoStore*);
typedef int32_t (*mfilter_nextFrame_fn)(MFilterInfoStore*);
typedef const char* (*mfilter_getLastError_fn)(MFilterInfoStore*);

#ifdef __cplusplus
}
#endif

#endif
