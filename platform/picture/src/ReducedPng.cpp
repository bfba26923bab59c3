/*
 * Streams a PNG through libpng and shrinks it by averaging square blocks of pixels into a
 * FreeImage bitmap. One Job ties the stages together: the callbacks reach the source and the error
 * text through it, readHeader fixes the row format, and readRow then yields the rows from top to
 * bottom. A libpng error stores its text and jumps back into the running stage, which returns
 * false.
 */
#include "ReducedPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace picture {

namespace {

struct Job {
    FileSource* source = nullptr;
    char* error = nullptr;
    std::size_t errorSize = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

void readData(png_structp png, png_bytep data, png_size_t length)
{
    Job* job = static_cast<Job*>(png_get_io_ptr(png));
    if (job->source->read(data, length) != length)
        png_error(png, "the file ends early");
}

void onError(png_structp png, png_const_charp message)
{
    Job* job = static_cast<Job*>(png_get_error_ptr(png));
    std::snprintf(job->error, job->errorSize, "%s", message ? message : "libpng failed");
    // libpng requires that an error handler does not return; this lands in the setjmp of
    // readHeader or readRow.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Neither stage holds anything with a destructor, so libpng's longjmp
// skips none.
bool readHeader(Job& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_read_fn(job.png, &job, &readData);
    png_read_info(job.png, job.info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &job.width, &job.height, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE) {
        std::snprintf(job.error, job.errorSize, "interlaced");
        return false;
    }
    // 8-bit B,G,R,A whatever is stored; 16-bit samples keep their high
    // byte, as FreeImage's conversion does.
    png_set_expand(job.png);
    png_set_strip_16(job.png);
    png_set_gray_to_rgb(job.png);
    png_set_bgr(job.png);
    png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(job.png, job.info);
    // readReducedPng holds exactly width * 4 bytes for a row, so another layout would overrun it
    // or shift the channels.
    if (png_get_rowbytes(job.png, job.info) != std::size_t(job.width) * 4) {
        std::snprintf(job.error, job.errorSize, "unexpected row layout");
        return false;
    }
    return true;
}

bool readRow(Job& job, std::uint8_t* row)
{
    // Set again for each row, as the jump target from readHeader ended when that function
    // returned.
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_read_row(job.png, row, nullptr);
    return true;
}

} // namespace

FIBITMAP* readReducedPng(FileSource& source, int factor, char (&error)[160])
{
    Job job;
    job.source = &source;
    job.error = error;
    job.errorSize = sizeof error;
    error[0] = '\0';
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, &onError, &onWarning);
    if (!job.png)
        return nullptr;
    job.info = png_create_info_struct(job.png);
    FIBITMAP* out = nullptr;
    if (job.info && factor >= 1 && readHeader(job) && job.width > 0 && job.height > 0) {
        const std::size_t k = std::size_t(factor);
        // Rounded up so that a partial block at the edge gets a pixel: width 10 at factor 4 gives
        // (10 + 3) / 4 = 3.
        const std::size_t outWidth = (job.width + k - 1) / k;
        const std::size_t outHeight = (job.height + k - 1) / k;
        out = FreeImage_Allocate(int(outWidth), int(outHeight), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                 FI_RGBA_BLUE_MASK);
        std::vector<std::uint8_t> row(std::size_t(job.width) * 4);
        // PictureFile::reduction limits the factor to 256, so a sum reaches at most 256 * 256 *
        // 255 = 16,711,680 and fits 32 bits.
        std::vector<std::uint32_t> sums(outWidth * 4);
        for (std::size_t y = 0; out && y < job.height; ++y) {
            if (!readRow(job, row.data())) {
                FreeImage_Unload(out);
                out = nullptr;
                break;
            }
            for (std::size_t x = 0; x < job.width; ++x)
                for (std::size_t c = 0; c < 4; ++c)
                    sums[x / k * 4 + c] += row[x * 4 + c];
            const bool lastOfBlock = (y + 1) % k == 0 || y + 1 == job.height;
            if (!lastOfBlock)
                continue;
            // The last block may be shorter: height 10 at factor 4 closes it at y = 9 with 9 % 4 +
            // 1 = 2 rows.
            const std::size_t rows = y % k + 1;
            const std::size_t outY = y / k;
            // FreeImage's scan line 0 is the bottom row.
            BYTE* line = FreeImage_GetScanLine(out, int(outHeight - 1 - outY));
            for (std::size_t ox = 0; ox < outWidth; ++ox) {
                const std::size_t columns = std::min(k, std::size_t(job.width) - ox * k);
                // Dividing by the pixels really summed keeps edge blocks from darkening; adding
                // half of the count rounds to nearest, so a sum of 10 over 4 pixels gives (10 + 2)
                // / 4 = 3.
                const std::uint32_t count = std::uint32_t(rows * columns);
                for (std::size_t c = 0; c < 4; ++c)
                    line[ox * 4 + c] = BYTE((sums[ox * 4 + c] + count / 2) / count);
            }
            std::fill(sums.begin(), sums.end(), 0u);
        }
    }
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    return out;
}

} // namespace picture
