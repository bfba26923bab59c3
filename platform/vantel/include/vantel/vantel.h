/*
 * vantel/vantel.h: the C interface of the disc-authoring plug-in, the library
 * the program loads by name as "vantelplugin.dll" (built as
 * libvantelplugin.so) and whose sixteen Vantel_ functions it looks up by name
 * at every call, and Vantel_setTitleRenderer, through which the host draws
 * titles for it.
 *
 * Covers: media information of local clips, sound files and pictures (FFmpeg
 * and FreeImage), the file types and extensions they read, display
 * information, the graphics adapter (software rendering), contexts, messages,
 * per-thread last errors. The picture and sound extractors and the rendering
 * nodes for the media graph are declared here with their records; in this
 * build they answer null with the last error "not available in this build".
 * Leaves out: anything over a network; hardware rendering.
 *
 * Conventions:
 * - Objects are reference counted. Every object begins with its function
 *   table and every table with addRef and release, which return the count
 *   left. An object the library returns comes with one reference that the
 *   caller gives back with exactly one release. Texts an object hands out live
 *   as long as the object.
 * - Objects the caller passes in (listeners, contexts, messages) stay the
 *   caller's; the library adds a reference of its own where it keeps one.
 * - Records passed in are native structs in the field order given; where a
 *   record has a size field the caller sets it to sizeof the struct.
 * - Texts are UTF-8 unless a function says otherwise; paths are local paths
 *   or "file:" URIs (percent-escaped UTF-8). Only local files are ever read.
 * - A function that fails returns null (or 0) and sets the calling thread's
 *   last error, which Vantel_getLastError hands out; successful calls leave
 *   it as it is. Every function may be called from any thread.
 * - Window handles are native handles (a GtkWidget*) as uintptr_t; the
 *   library does not touch them.
 * - Pixels are 32 bits, in memory B, G, R, A, rows top-down.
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

#ifdef __cplusplus
typedef char16_t VantelChar16;
#else
typedef uint_least16_t VantelChar16;
#endif

/* The media graph's graph (platform/jux). */
struct JUXGraph;

/* ---- values ------------------------------------------------------------ */

/* TV norms and display aspects of Vantel_queryDisplayInfo. */
enum {
    VANTEL_NORM_PAL = 1,
    VANTEL_NORM_NTSC = 2,
};
enum {
    VANTEL_ASPECT_16_9 = 1,
    VANTEL_ASPECT_4_3 = 2,
};
/* Disc formats. */
enum {
    VANTEL_DISC_DVD = 0,
    VANTEL_DISC_BLURAY = 1,
};
/* Graphics adapters of Vantel_setGraphicsAdapter. */
enum {
    VANTEL_ADAPTER_HARDWARE = 0,
    VANTEL_ADAPTER_SOFTWARE = 1,
};
/* File-type categories of the enumerator. */
enum {
    VANTEL_FILETYPE_VIDEO = 1,
    VANTEL_FILETYPE_AUDIO = 2,
    VANTEL_FILETYPE_PICTURE = 3,
};
/* Flags of the media-info request. */
enum {
    VANTEL_MEDIAINFO_LICENSEFREE_VIDEO = 1,
    VANTEL_MEDIAINFO_LICENSEFREE_AUDIO = 2,
};
/* Answers of a decoder-progress listener. */
enum {
    VANTEL_PROGRESS_CONTINUE = 0,
    VANTEL_PROGRESS_STOP = -1,
};

/* Error codes of VantelError. */
enum {
    VANTEL_ERROR_INVALID_ARGUMENT = 1,
    VANTEL_ERROR_OUT_OF_MEMORY = 2,
    VANTEL_ERROR_INTERNAL = 3,
    VANTEL_ERROR_NOT_AVAILABLE = 4, /* "not available in this build" */
    VANTEL_ERROR_UNREADABLE = 5,    /* a file that cannot be opened or read */
    VANTEL_ERROR_REFUSED = 6,       /* not a local file */
    VANTEL_ERROR_CANCELLED = 7,     /* a listener asked to stop */
};

/* ---- objects ----------------------------------------------------------- */

typedef struct VantelObject VantelObject;
typedef struct VantelObjectFunctions {
    uint32_t (*addRef)(VantelObject* self);
    uint32_t (*release)(VantelObject* self);
} VantelObjectFunctions;
struct VantelObject {
    const VantelObjectFunctions* functions;
};

/* An error: code, message, what (the operation that failed), an additional
 * code (a system or FFmpeg error number, or 0) and the same as an XML
 * document with root "error". */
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

/* A picture: width × height pixels, B, G, R, A in memory, rows top-down,
 * `stride` bytes apart. */
typedef struct VantelImage {
    int32_t width;
    int32_t height;
    int32_t stride;
    const uint8_t* pixels;
} VantelImage;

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

/* The extensions the library reads, as two null-terminated lists of texts in
 * the local code page (Latin-1), each with its leading point: media files
 * (clips and sound) and pictures. */
typedef struct VantelValidExtensions VantelValidExtensions;
typedef struct VantelValidExtensionsFunctions {
    uint32_t (*addRef)(VantelValidExtensions* self);
    uint32_t (*release)(VantelValidExtensions* self);
    const char* const* (*getMediaExtensions)(const VantelValidExtensions* self);
    const char* const* (*getPictureExtensions)(const VantelValidExtensions* self);
} VantelValidExtensionsFunctions;
struct VantelValidExtensions {
    const VantelValidExtensionsFunctions* functions;
};

/* One file type: an extension with its leading point (UTF-16,
 * zero-terminated) and its category (VANTEL_FILETYPE_...). */
typedef struct VantelFileType {
    const VantelChar16* extension;
    int32_t category;
} VantelFileType;

/* The file types, one after the other: `next` gives the next one (valid as
 * long as the enumerator) or null after the last; `reset` starts again. */
typedef struct VantelFileTypeEnumerator VantelFileTypeEnumerator;
typedef struct VantelFileTypeEnumeratorFunctions {
    uint32_t (*addRef)(VantelFileTypeEnumerator* self);
    uint32_t (*release)(VantelFileTypeEnumerator* self);
    void (*reset)(VantelFileTypeEnumerator* self);
    const VantelFileType* (*next)(VantelFileTypeEnumerator* self);
} VantelFileTypeEnumeratorFunctions;
struct VantelFileTypeEnumerator {
    const VantelFileTypeEnumeratorFunctions* functions;
};

/* ---- media information ------------------------------------------------- */

/* Implemented by the caller: told which decoder and port the probe works
 * on, from the calling thread. `progress` is 0 to 100. Answering
 * VANTEL_PROGRESS_STOP ends the probe. addRef and release are never called by
 * Vantel_readMediaInfoEx, which keeps no reference. */
typedef struct VantelDecoderProgress VantelDecoderProgress;
typedef struct VantelDecoderProgressFunctions {
    uint32_t (*addRef)(VantelDecoderProgress* self);
    uint32_t (*release)(VantelDecoderProgress* self);
    int32_t (*onDecoderProgress)(VantelDecoderProgress* self, int32_t progress, const char* decoder,
                                 const char* port);
} VantelDecoderProgressFunctions;
struct VantelDecoderProgress {
    const VantelDecoderProgressFunctions* functions;
};

/* The request of Vantel_readMediaInfoEx. */
typedef struct VantelMediaInfoRequest {
    int32_t size;                    /* sizeof(VantelMediaInfoRequest) */
    int32_t reserved;                /* 0 */
    const char* path;                /* a local path, or a "file:" URI */
    int32_t width;                   /* the box the thumbnail is fitted into; */
    int32_t height;                  /* 0 for the media's own size */
    int32_t flags;                   /* VANTEL_MEDIAINFO_... */
    double time;                     /* seconds; the thumbnail is the first frame at or after it */
    VantelDecoderProgress* listener; /* or null */
    int32_t reserved2[3];            /* 0 */
} VantelMediaInfoRequest;

/* The media information: the "media-info" XML text (UTF-8) and the
 * thumbnail, null for a file without pictures. */
typedef struct VantelMediaInfo VantelMediaInfo;
typedef struct VantelMediaInfoFunctions {
    uint32_t (*addRef)(VantelMediaInfo* self);
    uint32_t (*release)(VantelMediaInfo* self);
    const char* (*getText)(const VantelMediaInfo* self);
    const VantelImage* (*getThumbnail)(const VantelMediaInfo* self);
} VantelMediaInfoFunctions;
struct VantelMediaInfo {
    const VantelMediaInfoFunctions* functions;
};

/* ---- contexts and messages --------------------------------------------- */

/* Named entries (name, value text; referenced infiles by id with their XML
 * text) and one flag, read by the extractors made with the context. Setting a
 * name again replaces its value. Safe to use from several threads. */
typedef struct VantelContext VantelContext;
typedef struct VantelContextFunctions {
    uint32_t (*addRef)(VantelContext* self);
    uint32_t (*release)(VantelContext* self);
    /* 1 done, 0 failed (null name or value; last error set). */
    int32_t (*setValue)(VantelContext* self, const char* name, const char* value);
    /* A new text object with the value, or null when the name has none. */
    VantelText* (*getValue)(const VantelContext* self, const char* name);
    int32_t (*getValueCount)(const VantelContext* self);
    void (*setFlag)(VantelContext* self, int32_t flag);
    int32_t (*getFlag)(const VantelContext* self);
    /* The value given to Vantel_createContext. */
    int32_t (*getKind)(const VantelContext* self);
} VantelContextFunctions;
struct VantelContext {
    const VantelContextFunctions* functions;
};

/* A message posted to running extractors: each new message has a higher
 * generation than every message made before it in the process; an extractor
 * drops the work it prepared under an older one. */
typedef struct VantelMessage VantelMessage;
typedef struct VantelMessageFunctions {
    uint32_t (*addRef)(VantelMessage* self);
    uint32_t (*release)(VantelMessage* self);
    int32_t (*getKind)(const VantelMessage* self);
    uint64_t (*getGeneration)(const VantelMessage* self);
} VantelMessageFunctions;
struct VantelMessage {
    const VantelMessageFunctions* functions;
};

/* ---- show and sound records -------------------------------------------- */

/* A show to render: the infile XML text (UTF-8 or Latin-1, as its
 * declaration says) and where relative sources are looked up: a source is
 * looked for in each folder given, in this order. Folders are "file:" URIs
 * or paths; null or "" when absent. */
typedef struct VantelShowRecord {
    int32_t height;
    int32_t width;
    const char* infile;
    const char* baseUri; /* not used */
    int32_t frameRateNumerator;
    int32_t frameRateDenominator;
    const char* filterFolder;
    const char* animationFolder;
    const char* themeFolder;
    int32_t pixelAspectNumerator; /* 0 and 0: square pixels */
    int32_t pixelAspectDenominator;
} VantelShowRecord;

/* The sound of a show: the rate of the 16-bit stereo output, a bit rate (0)
 * and the infile text. The preview gives the three folders as well; the
 * encoder leaves them null. */
typedef struct VantelSoundRecord {
    int32_t sampleRate;
    int32_t bitrate;
    const char* infile;
    const char* baseUri; /* not used */
    const char* filterFolder;
    const char* animationFolder;
    const char* themeFolder;
} VantelSoundRecord;

/* Where a rendering node is made: a graph of the media graph and the show's
 * context (or null). */
typedef struct VantelGraphRecord {
    int32_t reserved; /* 0 */
    struct JUXGraph* graph;
    VantelContext* context;
} VantelGraphRecord;

/* A rendering node made inside a graph: the id of its output port (0 when
 * the node could not be made). Releasing the object after the graph is gone
 * frees what the node kept. */
typedef struct VantelJUXNode VantelJUXNode;
typedef struct VantelJUXNodeFunctions {
    uint32_t (*addRef)(VantelJUXNode* self);
    uint32_t (*release)(VantelJUXNode* self);
    uint64_t (*getPortId)(const VantelJUXNode* self);
} VantelJUXNodeFunctions;
struct VantelJUXNode {
    const VantelJUXNodeFunctions* functions;
};

/* ---- extractors -------------------------------------------------------- */

/* Implemented by the caller: how full the picture extractor's frame buffer
 * is. Called from the extractor's own threads, after start, after every seek
 * and whenever the level changes. The extractor keeps a reference while it
 * lives. `unused` is 0. */
typedef struct VantelBufferedExtractorListener VantelBufferedExtractorListener;
typedef struct VantelBufferedExtractorListenerFunctions {
    uint32_t (*addRef)(VantelBufferedExtractorListener* self);
    uint32_t (*release)(VantelBufferedExtractorListener* self);
    void (*clearFlag)(VantelBufferedExtractorListener* self, int32_t unused);
    void (*report)(VantelBufferedExtractorListener* self, int32_t unused, int32_t filled, int32_t capacity);
    void (*setFlag)(VantelBufferedExtractorListener* self, int32_t unused);
} VantelBufferedExtractorListenerFunctions;
struct VantelBufferedExtractorListener {
    const VantelBufferedExtractorListenerFunctions* functions;
};

/*
 * The picture extractor: an animation (a timed sequence of frames) with
 * frame access. Its table begins with the animation operations, so a
 * VantelAnimationExtractor* is also a VantelAnimation*.
 *
 * The two callers name the operations differently; the disc side's words
 * map onto this one interface as follows:
 *
 *   disc side's word            operation here
 *   ---------------------------------------------------------------
 *   release, add a reference    release, addRef
 *   take a message              postMessage
 *   prepare                     start
 *   advance to the next frame   nextFrame (1 when a frame came)
 *   current frame time          getFrameTime
 *   move to a time (flag)       seek (seconds, flag)
 *   close                       stop
 *   frame width, frame height   getWidth, getHeight
 *   frame pixels                lockFrame (pixels, stride)
 *   frame done                  unlockFrame
 *   the setting that takes 0.5  setFrameDrop
 *
 * Threads: start, stop, rewind, seek and postMessage return quickly (the
 * work goes to the extractor's own thread); nextFrame may block until the
 * frame is rendered. One caller at a time, apart from postMessage.
 */
typedef struct VantelAnimation VantelAnimation;
typedef struct VantelAnimationFunctions {
    uint32_t (*addRef)(VantelAnimation* self);
    uint32_t (*release)(VantelAnimation* self);
    /* Begins producing frames from the current position. */
    void (*start)(VantelAnimation* self);
    /* Stops producing and drops prepared frames. */
    void (*stop)(VantelAnimation* self);
    /* Back to time 0: the next nextFrame yields the first frame. */
    void (*rewind)(VantelAnimation* self);
    /* The next nextFrame yields the frame at or just after `time`; `flag` 1
     * asks for that frame exactly, 0 allows the nearest one before. */
    void (*seek)(VantelAnimation* self, double time, int32_t flag);
    /* Advances to the next frame; 0 at the end of the show. */
    int32_t (*nextFrame)(VantelAnimation* self);
    /* Show time of the current frame, seconds. */
    double (*getFrameTime)(const VantelAnimation* self);
    double (*getFrameDuration)(const VantelAnimation* self);
    double (*getDuration)(const VantelAnimation* self);
    void (*postMessage)(VantelAnimation* self, VantelMessage* message);
} VantelAnimationFunctions;
struct VantelAnimation {
    const VantelAnimationFunctions* functions;
};

typedef struct VantelAnimationExtractor VantelAnimationExtractor;
typedef struct VantelAnimationExtractorFunctions {
    VantelAnimationFunctions animation;
    int32_t (*getWidth)(const VantelAnimationExtractor* self);
    int32_t (*getHeight)(const VantelAnimationExtractor* self);
    /* 1: the extractor gives pictures. */
    int32_t (*hasVideo)(const VantelAnimationExtractor* self);
    /* 1: seek is supported. */
    int32_t (*canSeek)(const VantelAnimationExtractor* self);
    /* 1: frames come in show time order. */
    int32_t (*isSequential)(const VantelAnimationExtractor* self);
    double (*getFrameRate)(const VantelAnimationExtractor* self);
    /* The current frame's pixels (B, G, R, A) and stride in bytes, valid
     * until unlockFrame; 0 with a null pointer and stride 0 when there is no
     * frame. */
    int32_t (*lockFrame)(VantelAnimationExtractor* self, const uint8_t** pixels, int32_t* stride);
    void (*unlockFrame)(VantelAnimationExtractor* self);
    /* Seconds that frame times are ahead of the show time (0). */
    double (*getTimeOffset)(const VantelAnimationExtractor* self);
    /* Frames dropped since start. */
    int32_t (*getDroppedFrameCount)(const VantelAnimationExtractor* self);
    /* How far ahead the extractor renders, seconds. */
    void (*setPrefetchTime)(VantelAnimationExtractor* self, double seconds);
    /* Copies the current frame into a caller's buffer of `height` rows
     * `stride` bytes apart; 0 when there is none or it does not fit. */
    int32_t (*copyFrame)(VantelAnimationExtractor* self, uint8_t* pixels, int32_t stride, int32_t height);
    /* Frames later than `ratio` frame durations behind may be skipped; 0
     * never skips. */
    void (*setFrameDrop)(VantelAnimationExtractor* self, double ratio);
    /* Rendering quality, 0 normal; answers the previous one. */
    int32_t (*setQuality)(VantelAnimationExtractor* self, int32_t quality);
} VantelAnimationExtractorFunctions;
struct VantelAnimationExtractor {
    const VantelAnimationExtractorFunctions* functions;
};

/* A block of sound: interleaved signed 16-bit samples. */
typedef struct VantelAudioChunk VantelAudioChunk;
typedef struct VantelAudioChunkFunctions {
    uint32_t (*addRef)(VantelAudioChunk* self);
    uint32_t (*release)(VantelAudioChunk* self);
    const void* (*getData)(const VantelAudioChunk* self);
    /* Bytes. */
    size_t (*getSize)(const VantelAudioChunk* self);
    int32_t (*getChannelCount)(const VantelAudioChunk* self);
    /* Bits per sample: 16. */
    int32_t (*getBitsPerSample)(const VantelAudioChunk* self);
    const int16_t* (*getSamples)(const VantelAudioChunk* self);
    /* Samples of all channels together. */
    int32_t (*getSampleCount)(const VantelAudioChunk* self);
} VantelAudioChunkFunctions;
struct VantelAudioChunk {
    const VantelAudioChunkFunctions* functions;
};

/* The sound extractor: 16-bit stereo at the record's rate, padded with
 * silence to the show's length. */
typedef struct VantelAudioExtractor VantelAudioExtractor;
typedef struct VantelAudioExtractorFunctions {
    uint32_t (*addRef)(VantelAudioExtractor* self);
    uint32_t (*release)(VantelAudioExtractor* self);
    /* The next block with a reference for the caller, null at the end. */
    VantelAudioChunk* (*nextChunk)(VantelAudioExtractor* self);
    void (*postMessage)(VantelAudioExtractor* self, VantelMessage* message);
    void (*start)(VantelAudioExtractor* self);
    void (*halt)(VantelAudioExtractor* self);
    int32_t (*hasMore)(const VantelAudioExtractor* self);
    void (*rewind)(VantelAudioExtractor* self);
    void (*seek)(VantelAudioExtractor* self, double time);
    /* The end time of the block delivered last, seconds. */
    double (*getTime)(const VantelAudioExtractor* self);
    int32_t (*getSampleRate)(const VantelAudioExtractor* self);
    double (*getDuration)(const VantelAudioExtractor* self);
} VantelAudioExtractorFunctions;
struct VantelAudioExtractor {
    const VantelAudioExtractorFunctions* functions;
};

/* ---- functions --------------------------------------------------------- */

/* The window that the library's own windows would belong to; 0 for none.
 * Kept, never used. */
VANTEL_API void Vantel_setFocusWindow(uintptr_t window);

/* VANTEL_ADAPTER_HARDWARE or VANTEL_ADAPTER_SOFTWARE; the library renders in
 * software either way. */
VANTEL_API void Vantel_setGraphicsAdapter(int32_t adapter);

/* 1: the chosen adapter is usable (software rendering always is). */
VANTEL_API int32_t Vantel_checkGraphicsAdapter(void);

/* A line naming the renderer and its thread count, for the log. */
VANTEL_API VantelText* Vantel_getGraphicsInfo(void);

/* The decode-info store as an XML document (root "decodeinfo-store", one
 * "decoder" child for each decoder used so far), for problem reports.
 * `flags` must be 0. */
VANTEL_API VantelText* Vantel_getDecodeInfoStoreXMLDebugInfo(int32_t flags);

/* The extensions of media files and of pictures. */
VANTEL_API VantelValidExtensions* Vantel_getValidExtensions(void);

/* The file types the library reads. */
VANTEL_API VantelFileTypeEnumerator* Vantel_enumerateFileTypes(void);

/* The media information of a local file; null (with the last error) when
 * the file cannot be read, is not local, or the listener stopped the probe.
 * The request stays the caller's. */
VANTEL_API VantelMediaInfo* Vantel_readMediaInfoEx(const VantelMediaInfoRequest* request);

/* Display information for a disc format (VANTEL_DISC_...), a TV norm
 * (VANTEL_NORM_PAL: 25 frames/s, VANTEL_NORM_NTSC: 30000/1001) and an aspect
 * (VANTEL_ASPECT_16_9, VANTEL_ASPECT_4_3). Widths: DVD PAL 1024 and 768, DVD
 * NTSC 854 and 640, Blu-ray 1280 and 960. Null for other values
 * (VANTEL_ERROR_INVALID_ARGUMENT). */
VANTEL_API VantelDisplayInfo* Vantel_queryDisplayInfo(int32_t discFormat, int32_t tvNorm, int32_t aspect);

/* The calling thread's last error with a reference for the caller, or null
 * when no call has failed on this thread. */
VANTEL_API VantelError* Vantel_getLastError(void);

/* A new context. `kind` is kept (0 from the preview and the renderer, 2 from
 * the disc side); `reserved` is ignored. */
VANTEL_API VantelContext* Vantel_createContext(int32_t kind, int32_t reserved);

/* A new message of `kind` (1) with the next generation. */
VANTEL_API VantelMessage* Vantel_createMessage(int32_t kind);

/* A picture extractor for the show, or null. `reserved` is 0; the context
 * may be null; `listener` may be null. The preview passes 1 and 0 as the
 * flags. */
VANTEL_API VantelAnimationExtractor* Vantel_getAnimationExtractor(int32_t reserved, VantelContext* context,
                                                                  const VantelShowRecord* show, int32_t flag1,
                                                                  int32_t flag2,
                                                                  VantelBufferedExtractorListener* listener);

/* A sound extractor for the show, or null. */
VANTEL_API VantelAudioExtractor* Vantel_getAudioExtractor(int32_t reserved, VantelContext* context,
                                                          const VantelSoundRecord* sound, int32_t flag1,
                                                          int32_t flag2);

/* A picture rendering node inside the record's graph: its output port gives
 * "rgb.interleaved" 32-bit B, G, R, A frames of the record's size at its
 * frame rate, then one table with "endofstream" = 1. */
VANTEL_API VantelJUXNode* Vantel_getAnimationJUXNode(const VantelGraphRecord* graph,
                                                     const VantelShowRecord* show);

/* A sound rendering node inside the record's graph: 16-bit stereo at the
 * record's rate for the show's length, then end of stream. */
VANTEL_API VantelJUXNode* Vantel_getAudioJUXNode(const VantelGraphRecord* graph,
                                                 const VantelSoundRecord* sound);

/* Implemented by the host: draws a title, the base64 text of a saved
 * graphic document (root "graphicdocument"), into width x height pixels of
 * B, G, R, A with straight alpha (transparent where the document draws
 * nothing), rows `stride` bytes apart, which arrive zeroed. `skinPath` is
 * null or the local path (UTF-8) of a skin package file or of a folder of
 * them (a menu page's "skinpath", resolved by the library): skinned
 * elements whose skin id a package holds are drawn with the package's skin.
 * Returns 1 when drawn, 0 on failure (the library then leaves the title out
 * and logs it). The library calls it only on the thread that calls
 * Vantel_getAnimationJUXNode or Vantel_getAnimationExtractor, while that
 * call runs, once per title, skin and size. */
typedef int32_t (*VantelTitleRenderFunction)(void* user, const char* base64, size_t length,
                                             const char* skinPath, int32_t width, int32_t height,
                                             uint8_t* pixels, int32_t stride);

/* Installs the host's title drawer (null: none); `user` is handed back to
 * it. The program's binding installs its drawer when it loads the library;
 * nodes and extractors made later use it. */
VANTEL_API void Vantel_setTitleRenderer(VantelTitleRenderFunction function, void* user);

/* Credits: a title whose string parameter "content" is "credits" carries
 * in "plugindata" the base64 text of a saved "credits" element (the credits
 * description with its pages). The host lays them out and draws their
 * layers; the library composes them per frame. */
typedef struct VantelCreditsLayout {
    int32_t fading;      /* 1: the pages one after another; 0: the first page scrolls upward */
    int32_t transparent; /* 1: no background, drawn over the show */
    int32_t layerCount;  /* fading: the pages; scrolling: strips one frame high */
    double duration;     /* seconds the credits take */
    double travel;       /* scrolling: output pixels the view moves over the duration */
} VantelCreditsLayout;

/* Implemented by the host, called as the title drawer is. `gradientPath` is
 * null or the local path (UTF-8) of the picture a gradient background is
 * tinted from (the title's "gradient" parameter). `layer` -1 fills
 * the layout only (pixels null); 0 draws the opaque background (never asked
 * for transparent credits); 1 .. layerCount draws a page at the output size
 * framed by the first page's content box, or the strip of rows
 * [(layer - 1) x height, layer x height) of the scrolling page, which begins
 * one frame above its content box, at width / 100 pixels a unit. Pixels are
 * B, G, R, A with straight alpha, zeroed on arrival. Returns 1 when drawn,
 * 0 on failure (the credits are then left out and logged). */
typedef int32_t (*VantelCreditsRenderFunction)(void* user, const char* base64, size_t length,
                                               const char* gradientPath, int32_t width, int32_t height,
                                               int32_t layer, VantelCreditsLayout* layout, uint8_t* pixels,
                                               int32_t stride);

/* Installs the host's credits drawer (null: none). */
VANTEL_API void Vantel_setCreditsRenderer(VantelCreditsRenderFunction function, void* user);

/* The functions' types, for lookups by name. */
typedef void (*VantelSetFocusWindowFunction)(uintptr_t window);
typedef void (*VantelSetGraphicsAdapterFunction)(int32_t adapter);
typedef int32_t (*VantelCheckGraphicsAdapterFunction)(void);
typedef VantelText* (*VantelGetGraphicsInfoFunction)(void);
typedef VantelText* (*VantelGetDecodeInfoStoreXMLDebugInfoFunction)(int32_t flags);
typedef VantelValidExtensions* (*VantelGetValidExtensionsFunction)(void);
typedef VantelFileTypeEnumerator* (*VantelEnumerateFileTypesFunction)(void);
typedef VantelMediaInfo* (*VantelReadMediaInfoExFunction)(const VantelMediaInfoRequest* request);
typedef VantelDisplayInfo* (*VantelQueryDisplayInfoFunction)(int32_t discFormat, int32_t tvNorm,
                                                             int32_t aspect);
typedef VantelError* (*VantelGetLastErrorFunction)(void);
typedef VantelContext* (*VantelCreateContextFunction)(int32_t kind, int32_t reserved);
typedef VantelMessage* (*VantelCreateMessageFunction)(int32_t kind);
typedef VantelAnimationExtractor* (*VantelGetAnimationExtractorFunction)(
    int32_t reserved, VantelContext* context, const VantelShowRecord* show, int32_t flag1, int32_t flag2,
    VantelBufferedExtractorListener* listener);
typedef VantelAudioExtractor* (*VantelGetAudioExtractorFunction)(int32_t reserved, VantelContext* context,
                                                                 const VantelSoundRecord* sound,
                                                                 int32_t flag1, int32_t flag2);
typedef VantelJUXNode* (*VantelGetAnimationJUXNodeFunction)(const VantelGraphRecord* graph,
                                                            const VantelShowRecord* show);
typedef void (*VantelSetTitleRendererFunction)(VantelTitleRenderFunction function, void* user);
typedef void (*VantelSetCreditsRendererFunction)(VantelCreditsRenderFunction function, void* user);
typedef VantelJUXNode* (*VantelGetAudioJUXNodeFunction)(const VantelGraphRecord* graph,
                                                        const VantelSoundRecord* sound);

#ifdef __cplusplus
}
#endif

#endif
