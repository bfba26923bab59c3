/*
 * Finds a stream for a URI by asking the registered factories until one returns a stream, so of
 * two that take the same URI the earlier wins. Each tryOpen method hands the matching factory
 * operation to lookUp; each open method calls its own tryOpen method and lets requireStream turn
 * null into an exception. The factories' open operations are not used, since the first factory
 * that does not take the URI would throw and the later ones would not be asked.
 */
#include "orvo/StreamManager.h"

#include "orvo/MutexLock.h"
#include "orvo/detail/LocalMutex.h"

#include <algorithm>

namespace orvo {

CStreamManager::CStreamManager() : m_mutex(detail::createLocalMutex())
{
    // Room for ten entries before the vector has to move them, not a limit.
    m_factories.reserve(10);
}

CStreamManager::~CStreamManager() = default;

void CStreamManager::registerFactory(IStreamFactory* factory)
{
    // lookUp calls through each entry without a test, so null must not get into the list.
    if (!factory) {
        return;
    }
    CMutexLock lock(m_mutex);
    m_factories.emplace_back(factory);
}

void CStreamManager::unregisterFactory(IStreamFactory* factory)
{
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the factory is deleted with the mutex already free.
    P<IStreamFactory> removed;
    CMutexLock lock(m_mutex);
    // With entries A, B, A, removing A leaves B, A.
    auto entry =
        std::find_if(m_factories.begin(), m_factories.end(),
                     [factory](const P<IStreamFactory>& candidate) { return candidate.get() == factory; });
    if (entry != m_factories.end()) {
        removed = std::move(*entry);
        m_factories.erase(entry);
    }
}

std::int32_t CStreamManager::getFactoryCount() const
{
    CMutexLock lock(m_mutex);
    return static_cast<std::int32_t>(m_factories.size());
}

// tryOpen points to a virtual member, so the call reaches the factory's own override. An exception
// from a factory ends the search and passes to the caller, with the lock released on the way. A
// factory must not register or unregister factories from its try operation, as that would change
// the vector while it is being walked.
template <class T, class... Args>
P<T> CStreamManager::lookUp(P<T> (IStreamFactory::*tryOpen)(const IURI*, Args...), const IURI* uri,
                            Args... args)
{
    CMutexLock lock(m_mutex);
    for (const P<IStreamFactory>& factory : m_factories) {
        P<T> stream = (factory.get()->*tryOpen)(uri, args...);
        if (stream) {
            return stream;
        }
    }
    return nullptr;
}

P<IInStream> CStreamManager::tryOpenInStream(const IURI* uri, std::int32_t shareMode)
{
    return lookUp<IInStream, std::int32_t>(&IStreamFactory::tryOpenInStream, uri, shareMode);
}

P<IInStream> CStreamManager::openInStream(const IURI* uri, std::int32_t shareMode)
{
    return requireStream(tryOpenInStream(uri, shareMode), uri);
}

P<IResetableInStream> CStreamManager::tryOpenResetableInStream(const IURI* uri, std::int32_t shareMode)
{
    return lookUp<IResetableInStream, std::int32_t>(&IStreamFactory::tryOpenResetableInStream, uri,
                                                    shareMode);
}

P<IResetableInStream> CStreamManager::openResetableInStream(const IURI* uri, std::int32_t shareMode)
{
    return requireStream(tryOpenResetableInStream(uri, shareMode), uri);
}

P<ISeekableInStream> CStreamManager::tryOpenSeekableInStream(const IURI* uri, std::int32_t shareMode)
{
    return lookUp<ISeekableInStream, std::int32_t>(&IStreamFactory::tryOpenSeekableInStream, uri, shareMode);
}

P<ISeekableInStream> CStreamManager::openSeekableInStream(const IURI* uri, std::int32_t shareMode)
{
    return requireStream(tryOpenSeekableInStream(uri, shareMode), uri);
}

// Kind is pasted onto the method names: OutStream gives tryOpenOutStream and openOutStream, and
// also picks the factory operation of the same name.
#define ORVO_STREAM_MANAGER_OUTPUT_KIND(Type, Kind)                                                          \
    P<Type> CStreamManager::tryOpen##Kind(const IURI* uri, std::int32_t shareMode, std::int32_t creation,    \
                                          bool deleteOnClose)                                                \
    {                                                                                                        \
        return lookUp<Type, std::int32_t, std::int32_t, bool>(&IStreamFactory::tryOpen##Kind, uri,           \
                                                              shareMode, creation, deleteOnClose);           \
    }                                                                                                        \
    P<Type> CStreamManager::open##Kind(const IURI* uri, std::int32_t shareMode, std::int32_t creation,       \
                                       bool deleteOnClose)                                                   \
    {                                                                                                        \
        return requireStream(tryOpen##Kind(uri, shareMode, creation, deleteOnClose), uri);                   \
    }

ORVO_STREAM_MANAGER_OUTPUT_KIND(IOutStream, OutStream)
ORVO_STREAM_MANAGER_OUTPUT_KIND(IResetableOutStream, ResetableOutStream)
ORVO_STREAM_MANAGER_OUTPUT_KIND(ISeekableOutStream, SeekableOutStream)
ORVO_STREAM_MANAGER_OUTPUT_KIND(IIOStream, IOStream)
ORVO_STREAM_MANAGER_OUTPUT_KIND(IResetableIOStream, ResetableIOStream)
ORVO_STREAM_MANAGER_OUTPUT_KIND(ISeekableIOStream, SeekableIOStream)

#undef ORVO_STREAM_MANAGER_OUTPUT_KIND

} // namespace orvo
