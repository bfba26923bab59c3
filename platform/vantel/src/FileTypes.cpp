// The file types the library reads: clips and sound files through the
// FFmpeg demuxers it is linked with, pictures through FreeImage's readers.
#include "LastError.h"
#include "Objects.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <FreeImage.h>

#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace vantel::plugin {
namespace {

// One extension on offer. The texts live as long as the list, so other objects may read them at
// any time after fileTypes() has returned.
struct Type {
    std::string extension; // with its point, lower case
    std::int32_t category;
};

// Extensions of clips and sound files, each with the demuxer that reads
// them; an extension is offered only when the linked FFmpeg has that
// demuxer.
struct Known {
    const char* extension;
    std::int32_t category;
    const char* demuxer;
};
// The category belongs to the extension and not to the demuxer: .wmv and .wma are both read by
// "asf" but are video and audio. FFmpeg matches a name against a demuxer's comma-separated names,
// so "mov" finds the demuxer that also serves mp4 and m4a. The order here is the order in which
// the extensions are listed.
constexpr Known kMediaTypes[] = {
    {".wmv", VANTEL_FILETYPE_VIDEO, "asf"},       {".asf", VANTEL_FILETYPE_VIDEO, "asf"},
    {".avi", VANTEL_FILETYPE_VIDEO, "avi"},       {".divx", VANTEL_FILETYPE_VIDEO, "avi"},
    {".mpeg", VANTEL_FILETYPE_VIDEO, "mpeg"},     {".mpg", VANTEL_FILETYPE_VIDEO, "mpeg"},
    {".mpe", VANTEL_FILETYPE_VIDEO, "mpeg"},      {".vob", VANTEL_FILETYPE_VIDEO, "mpeg"},
    {".m2v", VANTEL_FILETYPE_VIDEO, "mpegvideo"}, {".ts", VANTEL_FILETYPE_VIDEO, "mpegts"},
    {".mts", VANTEL_FILETYPE_VIDEO, "mpegts"},    {".m2ts", VANTEL_FILETYPE_VIDEO, "mpegts"},
    {".mp4", VANTEL_FILETYPE_VIDEO, "mov"},       {".m4v", VANTEL_FILETYPE_VIDEO, "mov"},
    {".mov", VANTEL_FILETYPE_VIDEO, "mov"},       {".3gp", VANTEL_FILETYPE_VIDEO, "mov"},
    {".3g2", VANTEL_FILETYPE_VIDEO, "mov"},       {".mkv", VANTEL_FILETYPE_VIDEO, "matroska"},
    {".webm", VANTEL_FILETYPE_VIDEO, "matroska"}, {".flv", VANTEL_FILETYPE_VIDEO, "flv"},
    {".ogv", VANTEL_FILETYPE_VIDEO, "ogg"},       {".dv", VANTEL_FILETYPE_VIDEO, "dv"},
    {".mxf", VANTEL_FILETYPE_VIDEO, "mxf"},       {".mp3", VANTEL_FILETYPE_AUDIO, "mp3"},
    {".wma", VANTEL_FILETYPE_AUDIO, "asf"},       {".wav", VANTEL_FILETYPE_AUDIO, "wav"},
    {".ogg", VANTEL_FILETYPE_AUDIO, "ogg"},       {".oga", VANTEL_FILETYPE_AUDIO, "ogg"},
    {".opus", VANTEL_FILETYPE_AUDIO, "ogg"},      {".flac", VANTEL_FILETYPE_AUDIO, "flac"},
    {".aac", VANTEL_FILETYPE_AUDIO, "aac"},       {".m4a", VANTEL_FILETYPE_AUDIO, "mov"},
    {".ac3", VANTEL_FILETYPE_AUDIO, "ac3"},       {".mp2", VANTEL_FILETYPE_AUDIO, "mp3"},
    {".aif", VANTEL_FILETYPE_AUDIO, "aiff"},      {".aiff", VANTEL_FILETYPE_AUDIO, "aiff"},
    {".au", VANTEL_FILETYPE_AUDIO, "au"},         {".mka", VANTEL_FILETYPE_AUDIO, "matroska"},
    {".wv", VANTEL_FILETYPE_AUDIO, "wv"},         {".ape", VANTEL_FILETYPE_AUDIO, "ape"},
};

// Made once; the list never changes while the library is loaded.
const std::vector<Type>& fileTypes()
{
    // The first call runs the lambda, and calls from other threads wait until it is done. If it
    // throws for want of memory, the static stays unmade and the next call starts again.
    static const std::vector<Type> types = [] {
        std::vector<Type> made;
        std::vector<Type>* list = &made;
        std::set<std::string> seen;
        for (const Known& known : kMediaTypes) {
            // The demuxer is tested before the extension goes into `seen`. An extension whose
            // demuxer is missing is therefore not marked as taken, and a FreeImage reader may
            // still offer it as a picture.
            if (av_find_input_format(known.demuxer) && seen.insert(known.extension).second)
                list->push_back({known.extension, known.category});
        }
        // Pictures come after the media table, so an extension known to both keeps its video or
        // audio category.
        for (int i = 0; i < FreeImage_GetFIFCount(); ++i) {
            const auto format = static_cast<FREE_IMAGE_FORMAT>(i);
            if (!FreeImage_FIFSupportsReading(format))
                continue;
            const char* extensions = FreeImage_GetFIFExtensionList(format);
            if (!extensions)
                continue;
            std::string all(extensions);
            std::size_t begin = 0;
            // FreeImage separates extensions by commas and gives them no point. For "tif,tiff" the
            // first turn takes "tif" and sets begin to 4, the second finds no comma, takes "tiff"
            // and sets begin to 9, which is past the size of 8 and ends the loop.
            while (begin <= all.size()) {
                std::size_t end = all.find(',', begin);
                if (end == std::string::npos)
                    end = all.size();
                std::string extension = all.substr(begin, end - begin);
                for (char& c : extension)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                // Empty pieces, as from an empty list or a doubled comma, are dropped. An
                // extension shared by several formats is listed once, which the lower-casing above
                // makes independent of case.
                if (!extension.empty() && seen.insert("." + extension).second)
                    list->push_back({"." + extension, VANTEL_FILETYPE_PICTURE});
                begin = end + 1;
            }
        }
        return made;
    }();
    return types;
}

// A cursor over the file types behind a C function table. Each object has its own texts and
// position, so enumerators do not disturb one another; calls on the same one share m_next without
// a lock.
class FileTypeEnumerator final : public RefCounted<FileTypeEnumerator, VantelFileTypeEnumerator> {
public:
    FileTypeEnumerator() : RefCounted(&table)
    {
        // All texts are made before the first pointer is taken. A short string keeps its
        // characters inside itself, so a vector that grew later would move them and leave c_str()
        // pointers dangling. Widening char by char is right only for ASCII.
        for (const Type& type : fileTypes())
            m_extensions.emplace_back(type.extension.begin(), type.extension.end());
        // m_extensions was filled in the order of fileTypes(), so the same index gives the
        // matching category.
        for (std::size_t i = 0; i < m_extensions.size(); ++i)
            m_items.push_back({m_extensions[i].c_str(), fileTypes()[i].category});
    }

private:
    static FileTypeEnumerator& self(VantelFileTypeEnumerator* e)
    {
        return *static_cast<FileTypeEnumerator*>(e);
    }
    static void reset(VantelFileTypeEnumerator* e) { self(e).m_next = 0; }
    static const VantelFileType* next(VantelFileTypeEnumerator* e)
    {
        FileTypeEnumerator& enumerator = self(e);
        // At the end the position stays put, so further calls keep returning null until reset().
        if (enumerator.m_next >= enumerator.m_items.size())
            return nullptr;
        // The pointer leads into m_items, which does not change after the constructor; it holds as
        // long as the enumerator does.
        return &enumerator.m_items[enumerator.m_next++];
    }
    static constexpr VantelFileTypeEnumeratorFunctions table = {&addRef, &release, &reset, &next};

    std::vector<std::u16string> m_extensions; // ASCII
    std::vector<VantelFileType> m_items;
    std::size_t m_next = 0;
};

// The same list as two null-terminated arrays of C strings, one for pictures and one for video and
// audio together.
class ValidExtensions final : public RefCounted<ValidExtensions, VantelValidExtensions> {
public:
    ValidExtensions() : RefCounted(&table)
    {
        for (const Type& type : fileTypes())
            (type.category == VANTEL_FILETYPE_PICTURE ? m_pictureTexts : m_mediaTexts)
                .push_back(type.extension);
        // Pointers are taken only once both text vectors are full, as growth would move short
        // strings and invalidate them.
        for (const std::string& text : m_mediaTexts)
            m_media.push_back(text.c_str());
        for (const std::string& text : m_pictureTexts)
            m_pictures.push_back(text.c_str());
        // The null ends the array for a caller who gets no count. With no extensions at all the
        // array still has this one element, so data() can be read.
        m_media.push_back(nullptr);
        m_pictures.push_back(nullptr);
    }

private:
    static const ValidExtensions& self(const VantelValidExtensions* v)
    {
        return *static_cast<const ValidExtensions*>(v);
    }
    static const char* const* media(const VantelValidExtensions* v) { return self(v).m_media.data(); }
    static const char* const* pictures(const VantelValidExtensions* v) { return self(v).m_pictures.data(); }
    static constexpr VantelValidExtensionsFunctions table = {&addRef, &release, &media, &pictures};

    std::vector<std::string> m_mediaTexts, m_pictureTexts;
    std::vector<const char*> m_media, m_pictures;
};

} // namespace
} // namespace vantel::plugin

extern "C" VANTEL_API VantelFileTypeEnumerator* Vantel_enumerateFileTypes(void)
{
    using namespace vantel::plugin;
    // An exception must not pass through the C interface, so running out of memory, here or while
    // the shared list is first made, becomes a null result with the last error set.
    try {
        return new FileTypeEnumerator();
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "Vantel_enumerateFileTypes");
        return nullptr;
    }
}

extern "C" VANTEL_API VantelValidExtensions* Vantel_getValidExtensions(void)
{
    using namespace vantel::plugin;
    // As above, lack of memory is reported through the last error and a null result.
    try {
        return new ValidExtensions();
    } catch (const std::bad_alloc&) {
        setLastError(VANTEL_ERROR_OUT_OF_MEMORY, "out of memory", "Vantel_getValidExtensions");
        return nullptr;
    }
}
