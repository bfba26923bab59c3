/*
 * Opens files named by URIs as disk streams. A try-method hands its URI and codes to one of three
 * templates, which ask accepts first and give null for a URI of another kind; the matching
 * open-method passes that result and the URI through requireStream. Null from a try-method
 * therefore means "not my kind of URI", while a missing file throws even there. The methods here
 * keep no state between calls.
 */
#include "orvo/win32/CDiskStream.h"

namespace orvo::win32 {

bool CDiskStreamFactory::accepts(const IURI* uri)
{
    // A null URI is refused before it is used. A relative name such as "docs/a.txt" has no scheme
    // and counts as a file; "C:/dir/f.txt" is turned down because its drive letter reads as a
    // scheme.
    return uri && (uri->hasScheme(String("file")) || !uri->hasScheme());
}

namespace {

// T decides which interface the caller sees; the object behind it is a CDiskInStream in all three
// cases.
template <class T> P<T> openInput(const IURI* uri, std::int32_t shareMode)
{
    if (!CDiskStreamFactory::accepts(uri)) {
        return nullptr;
    }
    return P<T>(new CDiskInStream(uri, shareMode), takeOver);
}

template <class T>
P<T> openOutput(const IURI* uri, std::int32_t shareMode, std::int32_t creation, bool deleteOnClose)
{
    if (!CDiskStreamFactory::accepts(uri)) {
        return nullptr;
    }
    return P<T>(new CDiskOutStream(uri, shareMode, creation, deleteOnClose), takeOver);
}

template <class T>
P<T> openInputOutput(const IURI* uri, std::int32_t shareMode, std::int32_t creation, bool deleteOnClose)
{
    if (!CDiskStreamFactory::accepts(uri)) {
        return nullptr;
    }
    // Both access codes are passed here because this constructor takes the access as an argument,
    // which the calls for pure input and output do not have.
    return P<T>(new CDiskIOStream(uri, shareMode, creation, kDiskRead | kDiskWrite, deleteOnClose), takeOver);
}

} // namespace

P<IInStream> CDiskStreamFactory::tryOpenInStream(const IURI* uri, std::int32_t shareMode)
{
    return openInput<IInStream>(uri, shareMode);
}

P<IInStream> CDiskStreamFactory::openInStream(const IURI* uri, std::int32_t shareMode)
{
    return requireStream(tryOpenInStream(uri, shareMode), uri);
}

P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI* uri, std::int32_t shareMode)
{
    return openInput<IResetableInStream>(uri, shareMode);
}

P<IResetableInStream> CDiskStreamFactory::openResetableInStream(const IURI* uri, std::int32_t shareMode)
{
    return requireStream(tryOpenResetableInStream(uri, shareMode), uri);
}

P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI* uri, std::int32_t shareMode)
{
    return openInput<ISeekableInStream>(uri, shareMode);
}

P<ISeekableInStream> CDiskStreamFactory::openSeekableInStream(const IURI* uri, std::int32_t shareMode)
{
    return requireStream(tryOpenSeekableInStream(uri, shareMode), uri);
}

// Defines the try and open pair of one writable kind. The opener is passed as a bare template name
// and instantiated with Type, so IOStream with openInputOutput gives tryOpenIOStream and
// openIOStream.
#define ORVO_DISK_FACTORY_KIND(Type, Kind, opener)                                                           \
    P<Type> CDiskStreamFactory::tryOpen##Kind(const IURI* uri, std::int32_t shareMode,                       \
                                              std::int32_t creation, bool deleteOnClose)                     \
    {                                                                                                        \
        return opener<Type>(uri, shareMode, creation, deleteOnClose);                                        \
    }                                                                                                        \
    P<Type> CDiskStreamFactory::open##Kind(const IURI* uri, std::int32_t shareMode, std::int32_t creation,   \
                                           bool deleteOnClose)                                               \
    {                                                                                                        \
        return requireStream(tryOpen##Kind(uri, shareMode, creation, deleteOnClose), uri);                   \
    }

ORVO_DISK_FACTORY_KIND(IOutStream, OutStream, openOutput)
ORVO_DISK_FACTORY_KIND(IResetableOutStream, ResetableOutStream, openOutput)
ORVO_DISK_FACTORY_KIND(ISeekableOutStream, SeekableOutStream, openOutput)
ORVO_DISK_FACTORY_KIND(IIOStream, IOStream, openInputOutput)
ORVO_DISK_FACTORY_KIND(IResetableIOStream, ResetableIOStream, openInputOutput)
ORVO_DISK_FACTORY_KIND(ISeekableIOStream, SeekableIOStream, openInputOutput)

#undef ORVO_DISK_FACTORY_KIND

} // namespace orvo::win32
