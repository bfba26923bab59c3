#include "orvo/win32/StreamBinding.h"

#include "orvo/Singleton.h"
#include "orvo/StreamAccess.h"

namespace orvo {

namespace {

// The conversion behind orvo::uriToPath, which error texts use as well: it
// must not throw, so a URI the paths service refuses is shown as its text.
// It asks the paths service, not the system facade (whose conversions give
// the same results): the facade owns windows on the thread that makes it, and
// a name converted on a worker thread or in a test must not make it there.
String pathOfURI(const IURI* uri, bool otherURIText)
{
    try {
        return getPathes()->uriToPath(uri, otherURIText);
    } catch (const CException&) {
        return otherURIText ? uri->toString() : String();
    }
}

P<IPathes> createPathes()
{
    P<IPathes> pathes = win32::newPathes();
    setURIToPathFunction(&pathOfURI);
    return pathes;
}

} // namespace

ORVO_DEFINE_SINGLETON_ACCESSOR(IStreamManager, getStreamManager, &win32::makeStreamManager)
ORVO_DEFINE_SINGLETON_ACCESSOR(IPathes, getPathes, &createPathes)

P<IURI> pathToURI(const String& path)
{
    return getPathes()->pathToURI(path);
}

P<IURI> pathesPathToURI(const String& path)
{
    return getPathes()->pathToURI(path);
}

P<IInStream> openInStream(const IURI* uri, std::int32_t shareMode)
{
    return getStreamManager()->openInStream(uri, shareMode);
}

P<IOutStream> createStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation, bool deleteOnClose)
{
    return getStreamManager()->openOutStream(uri, shareMode, creation, deleteOnClose);
}

} // namespace orvo

namespace orvo::win32 {

P<CStreamManager> newStreamManager()
{
    return createObject<CStreamManager>();
}

P<CDiskStreamFactory> newDiskStreamFactory()
{
    return createObject<CDiskStreamFactory>();
}

P<IStreamManager> makeStreamManager()
{
    P<IStreamManager> manager = newStreamManager();
    // Disk streams name their files through the paths service.
    getPathes();
    P<CDiskStreamFactory> factory = newDiskStreamFactory();
    manager->registerFactory(factory.get());
    return manager;
}

P<CPathes> newPathes()
{
    return createObject<CPathes>();
}

} // namespace orvo::win32
