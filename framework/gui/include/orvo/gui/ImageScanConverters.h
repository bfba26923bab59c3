#pragma once

// Pixel-format conversion of image scans: the process-wide converter
// manager, the factory for conversions between RGBA formats and its
// converter, and the error raised when nothing converts.

#include "orvo/Array.h"
#include "orvo/Exceptions.h"
#include "orvo/gui/CRGBAPixelFormat.h"

#include <mutex>
#include <vector>

namespace orvo::gui {

class CImageConversionError : public CError {
public:
    // A null details text gives "Error converting image data."; otherwise
    // "Error converting image data (details)."; both localized.
    explicit CImageConversionError(const String& details = String(null));
    P<CException> clone() const override;
};

// Registration takes the manager's lock; lookups ask a copy of the list taken
// under it, so factories may convert on any thread.
class CImageScanConverterManager : public CObject, public virtual IImageScanConverterManager {
public:
    CImageScanConverterManager();

    P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat* format) override;
    P<IImageScan> createConverter(IImageScan* source, IPixelFormat* format) override;
    void registerFactory(IImageScanConverterFactory* factory) override;
    void unregisterFactory(IImageScanConverterFactory* factory) override;

private:
    std::vector<P<IBase>> copyFactories() const;

    mutable std::mutex m_mutex;
    P<IArray> m_factories;
};

// Converts between any two valid RGBA formats whose source channels have at
// most 16 bits.
class CRGBAImageScanConverterFactory : public CObject, public virtual IImageScanConverterFactory {
public:
    P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat* format) override;
    P<IImageScan> createConverter(IImageScan* source, IPixelFormat* format) override;
};

// A scan over another that converts each row once per source position, when
// it is asked for, through one lookup table per channel (channels of equal
// bit counts share one). Alpha is all ones when the source has none.
class CRGBAImageScanConverter : public CObject, public virtual IImageScan {
public:
    // The source's format must be an RGBA format (CCastError otherwise);
    // formats the factory refuses throw CInvalidArgError.
    CRGBAImageScanConverter(IImageScan* source, const IRGBAPixelFormat& format);
    ~CRGBAImageScanConverter() override;
    CRGBAImageScanConverter(const CRGBAImageScanConverter&) = delete;
    CRGBAImageScanConverter& operator=(const CRGBAImageScanConverter&) = delete;

    CRect getRect() const override { return m_source->getRect(); }
    P<IPixelFormat> getPixelFormat() const override;
    // Throws CInvalidArgError when the source's row is shorter than its width.
    const std::uint8_t* getRowData(std::int32_t plane) override;
    std::int32_t getRowBytes(std::int32_t plane) const override;
    std::int32_t getRowIndex() const override { return m_source->getRowIndex(); }
    bool nextRow() override;
    std::int32_t skipRows(std::int32_t count) override;
    void reset() override;

    // The number of rows converted so far.
    std::int64_t getConvertedRowCount() const { return m_convertedRows; }
    // The lookup table of a channel (shared tables compare equal).
    const std::uint32_t* getTable(std::int32_t channel) const { return m_table[channel & 3]; }

private:
    void convertRow(const std::uint8_t* source);

    P<IImageScan> m_source;
    CRGBAPixelFormat m_destinationFormat;
    std::int32_t m_width = 0;
    std::int32_t m_rowBytes = 0;
    std::vector<std::uint8_t> m_rowBuffer;
    bool m_rowConverted = false;
    std::int32_t m_sourceBytesPerPixel = 0;
    std::int32_t m_destinationBytesPerPixel = 0;
    std::uint32_t m_destinationShift[4] = {};
    std::uint32_t m_sourceShift[4] = {};
    std::uint32_t m_sourceMask[4] = {};
    std::uint32_t* m_table[4] = {};
    std::uint32_t* m_ownedTable[4] = {};
    std::int64_t m_convertedRows = 0;
    bool m_identityTables = false;
};

// The process-wide manager, made on first use by the platform binding with
// the RGBA factory registered.
const P<IImageScanConverterManager>& getImageScanConverterManager();

// The manager's tryCreateConverter and createConverter.
P<IImageScan> tryCreateScanConverter(IImageScan* source, IPixelFormat* format);
P<IImageScan> createScanConverter(IImageScan* source, IPixelFormat* format);

} // namespace orvo::gui
