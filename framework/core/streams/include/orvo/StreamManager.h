#pragma once

// The stream manager: asks its factories, in registration order, to open a
// stream for a URI. The process-wide manager (getStreamManager) is made by
// the platform binding with the disk stream factory registered.

#include "orvo/Mutex.h"
#include "orvo/Streams.h"

#include <vector>

namespace orvo {

class IStreamManager : public virtual IStreamFactory {
public:
    // Appends the factory (adding a reference); a factory may stand in the
    // list more than once.
    virtual void registerFactory(IStreamFactory* factory) = 0;
    // Removes the first entry that is this object; others are ignored.
    virtual void unregisterFactory(IStreamFactory* factory) = 0;
};

// Registration, unregistration and lookups are serialised by the manager's
// mutex; a factory's try operation runs while it is held.
class CStreamManager : public CObject, public virtual IStreamManager {
public:
    CStreamManager();
    ~CStreamManager() override;
    CStreamManager(const CStreamManager&) = delete;
    CStreamManager& operator=(const CStreamManager&) = delete;

    void registerFactory(IStreamFactory* factory) override;
    void unregisterFactory(IStreamFactory* factory) override;

    P<IInStream> tryOpenInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IInStream> openInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI* uri, std::int32_t shareMode) override;
    P<IOutStream> tryOpenOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                   bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI* uri, std::int32_t shareMode,
                                                     std::int32_t creation, bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI* uri, std::int32_t shareMode,
                                                  std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI* uri, std::int32_t shareMode,
                                                   std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI* uri, std::int32_t shareMode,
                                                std::int32_t creation, bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                 bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                              bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI* uri, std::int32_t shareMode,
                                                   std::int32_t creation, bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI* uri, std::int32_t shareMode,
                                                std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI* uri, std::int32_t shareMode,
                                                 std::int32_t creation, bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                                              bool deleteOnClose) override;

    // The number of entries (for diagnostics and tests).
    std::int32_t getFactoryCount() const;

private:
    template <class T, class... Args>
    P<T> lookUp(P<T> (IStreamFactory::*tryOpen)(const IURI*, Args...), const IURI* uri, Args... args);

    P<IMutex> m_mutex;
    std::vector<P<IStreamFactory>> m_factories;
};

} // namespace orvo
