// quillet: a top-down row wipe behind the mfilter_ interface. As time goes on,
// more and more rows, from the first row of the buffers downwards, come from
// input 1 instead of input 0.
//
// The library uses nothing but the C run-time: no C++ library, no exceptions,
// no global state.
#include <mfilter/mfilter.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct MFilterInfoStore {
    const unsigned char* input0;
    const unsigned char* input1;
    int32_t input0LineStep;
    int32_t input1LineStep;
    int32_t width;
    int32_t height;
    uint32_t* output;
    double duration;
    char errorText[512];
    // The size the output frame was made for; width and height must still
    // match it when a frame is composed.
    int32_t outputWidth;
    int32_t outputHeight;
};

namespace {

constexpr int32_t kFailure = -1;
constexpr const char* kNoStoreText = "quillet: info store is NULL";

__attribute__((format(printf, 2, 3))) int32_t fail(MFilterInfoStore* store, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(store->errorText, sizeof store->errorText, format, args);
    va_end(args);
    return kFailure;
}

// atoi's conversion without its undefined behaviour on overflow: values
// beyond 32 bits are clamped.
int32_t toInt32(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Truncation toward zero; NaN, infinities and values outside the 32-bit
// range give the smallest 32-bit integer.
int32_t truncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) // false for NaN too
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

extern "C" {

int32_t mfilter_initInfoStore(MFilterInfoStore** store)
{
    if (!store)
        return kFailure;
    auto* created = static_cast<MFilterInfoStore*>(std::calloc(1, sizeof(MFilterInfoStore)));
    if (created) {
        created->width = -1;
        created->height = -1;
        created->duration = -1.0;
        created->outputWidth = -1;
        created->outputHeight = -1;
    }
    *store = created;
    return 0;
}

int32_t mfilter_releaseInfoStore(MFilterInfoStore* store)
{
    if (!store)
        return kFailure;
    std::free(store->output);
    std::free(store);
    return 0;
}

int32_t mfilter_setParam(MFilterInfoStore* store, const char* name, const char* value)
{
    if (!store)
        return kFailure;
    if (!name || !value)
        return fail(store, "quillet: parameter name or value is NULL");
    if (std::strcmp(name, "duration") == 0)
        store->duration = std::atof(value);
    else if (std::strcmp(name, "width") == 0)
        store->width = toInt32(value);
    else if (std::strcmp(name, "height") == 0)
        store->height = toInt32(value);
    return 0;
}

int32_t mfilter_getInputCount(MFilterInfoStore* store)
{
    return store ? 2 : kFailure;
}

int32_t mfilter_open(MFilterInfoStore* store)
{
    if (!store)
        return kFailure;
    if (store->width < 0 || store->height < 0)
        return fail(store, "quillet: image width and height have not been set before open");
    if (store->output)
        return 0;

    // One spare pixel after the last row. The frame's line step is handed out
    // as a 32-bit value, so it must fit too.
    size_t pixels = 0;
    size_t bytes = 0;
    if (store->width > INT32_MAX / 4 ||
        __builtin_mul_overflow(static_cast<size_t>(store->width), static_cast<size_t>(store->height),
                               &pixels) ||
        __builtin_add_overflow(pixels, size_t{1}, &pixels) ||
        __builtin_mul_overflow(pixels, sizeof(uint32_t), &bytes) || bytes > PTRDIFF_MAX)
        return fail(store, "quillet: an output image of %d x %d pixels is too large", store->width,
                    store->height);

    store->output = static_cast<uint32_t*>(std::calloc(pixels, sizeof(uint32_t)));
    if (!store->output)
        return fail(store, "quillet: could not allocate an output image of %d x %d pixels", store->width,
                    store->height);
    store->outputWidth = store->width;
    store->outputHeight = store->height;
    return 0;
}

int32_t mfilter_setInputImage(MFilterInfoStore* store, int32_t index, uint32_t /*reserved1*/,
                              uint32_t /*reserved2*/, int32_t width, int32_t height, const void* pixels,
                              int32_t lineStep)
{
    if (!store)
        return kFailure;
    if (index != 0 && index != 1)
        return fail(store, "quillet: index can only be 0 or 1 for this filter");
    if (height != store->height || width != store->width)
        return fail(store, "quillet: input image has other dimensions than previous settings");
    if (!pixels)
        return fail(store, "quillet: input image is NULL");
    if (index == 0) {
        store->input0 = static_cast<const unsigned char*>(pixels);
        store->input0LineStep = lineStep;
    } else {
        store->input1 = static_cast<const unsigned char*>(pixels);
        store->input1LineStep = lineStep;
    }
    return 0;
}

int32_t mfilter_beginReadFrame(MFilterInfoStore* store, double time, void** pixels, int32_t* lineStep)
{
    if (!store)
        return kFailure;
    if (!pixels || !lineStep)
        return fail(store, "quillet: no place given for the output image");
    if (!store->output)
        return fail(store, "quillet: a frame was read before open");
    if (!store->input0 || !store->input1)
        return fail(store, "quillet: a frame was read before both input images were set");
    if (store->width != store->outputWidth || store->height != store->outputHeight)
        return fail(store, "quillet: image width and height were changed after open");

    const int32_t width = store->width;
    const int32_t height = store->height;
    int32_t n = truncateToInt32(time / store->duration * height);
    if (n > height)
        n = height;

    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    auto* out = reinterpret_cast<unsigned char*>(store->output);
    for (int32_t r = 0; r < height; ++r) {
        const bool second = r < n;
        const unsigned char* in = second ? store->input1 : store->input0;
        const ptrdiff_t step = second ? store->input1LineStep : store->input0LineStep;
        std::memcpy(out + static_cast<size_t>(r) * rowBytes, in + static_cast<ptrdiff_t>(r) * step, rowBytes);
    }

    *pixels = store->output;
    *lineStep = width * 4;
    return 0;
}

int32_t mfilter_endReadFrame(MFilterInfoStore* store)
{
    return store ? 0 : kFailure;
}

int32_t mfilter_nextFrame(MFilterInfoStore* store)
{
    return store ? 0 : kFailure;
}

const char* mfilter_getLastError(MFilterInfoStore* store)
{
    return store ? store->errorText : kNoStoreText;
}

} // extern "C"
