#pragma once

// The packets that the program and the slave encoding program exchange over
// their pipe: a packet travels as its type name followed by its content.
// Integers are signed 32-bit little-endian; every field is one write call
// (one pipe message) and is read with a read of exactly its size.

#include "orvo/Exceptions.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvo {
class IInStream;
class IOutStream;
} // namespace orvo

namespace wem::slv {

// Limits on what a peer may announce, checked before anything is allocated.
inline constexpr std::int32_t kMaxStringBytes = 16 << 20;
inline constexpr std::int32_t kMaxParameterCount = 1024;
inline constexpr std::int32_t kMaxBounceBytes = 16 << 20;
// The largest picture a profile encodes: 1920 x 1080, 4 bytes a pixel.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t(1920) * 1080 * 4;
// Valid function ids.
inline constexpr std::int32_t kMaxFunctionId = 13;

// Every failure of the protocol that this side detects.
class CSlvError : public orvo::CError {
public:
    explicit CSlvError(const orvo::String& text);
    explicit CSlvError(const std::string& text);
    orvo::P<orvo::CException> clone() const override;
};

class IDataPacket : public virtual orvo::IBase {
public:
    virtual orvo::String getTypeName() const = 0;
    // Replaces the content by what the stream delivers.
    virtual void read(orvo::IInStream* input) = 0;
    virtual void write(orvo::IOutStream* output) const = 0;
};

class CStringPacket : public orvo::CObject, public virtual IDataPacket {
public:
    orvo::String getTypeName() const override { return "CStringPacket"; }
    void read(orvo::IInStream* input) override;
    void write(orvo::IOutStream* output) const override;
    orvo::String toString() const override;
    void setValue(const orvo::String& value) { m_value = value; }
    const orvo::String& getValue() const { return m_value; }

private:
    orvo::String m_value;
};

class CFunctionCallPacket : public orvo::CObject, public virtual IDataPacket {
public:
    CFunctionCallPacket() = default;
    explicit CFunctionCallPacket(std::int32_t id) : m_id(id) {}
    orvo::String getTypeName() const override { return "CFunctionCallPacket"; }
    void read(orvo::IInStream* input) override;
    void write(orvo::IOutStream* output) const override;
    orvo::String toString() const override;

    void setFunctionId(std::int32_t id) { m_id = id; }
    std::int32_t getFunctionId() const { return m_id; }
    void setParameter(const orvo::String& name, const orvo::String& value);
    void setParameter(const orvo::String& name, const char* value)
    {
        setParameter(name, orvo::String(value));
    }
    void setParameter(const orvo::String& name, bool value);
    void setParameter(const orvo::String& name, std::int32_t value);
    // Empty when absent.
    orvo::String getParameter(const orvo::String& name) const;
    // 0 when absent or not wholly a decimal number.
    std::int32_t getIntParameter(const orvo::String& name) const;
    // 0.0 when absent or not a number (read with "." as the decimal mark).
    double getDoubleParameter(const orvo::String& name) const;
    // UTF-8 names and values, in name order.
    const std::map<std::string, std::string>& getParameters() const { return m_parameters; }

private:
    std::int32_t m_id = 0;
    std::map<std::string, std::string> m_parameters;
};

class CAckPacket : public orvo::CObject, public virtual IDataPacket {
public:
    orvo::String getTypeName() const override { return "CAckPacket"; }
    void read(orvo::IInStream*) override {}
    void write(orvo::IOutStream*) const override {}
    orvo::String toString() const override { return "<CAckPacket />"; }
};

class CBouncePacket : public orvo::CObject, public virtual IDataPacket {
public:
    orvo::String getTypeName() const override { return "CBouncePacket"; }
    void read(orvo::IInStream* input) override;
    void write(orvo::IOutStream* output) const override;
    orvo::String toString() const override;
    // Copies the bytes; null keeps no buffer.
    void setData(const void* data, std::int32_t length);
    const std::uint8_t* getData() const { return m_data.get(); }
    std::int32_t getLength() const { return m_length; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::int32_t m_length = 0;
};

class IPacketFactory : public virtual orvo::IBase {
public:
    // A new packet of that type name, or null.
    virtual orvo::P<IDataPacket> create(const orvo::String& typeName) = 0;
};

// "CStringPacket", "CAckPacket" and "CBouncePacket".
class CDefaultTypesFactory : public orvo::CObject, public virtual IPacketFactory {
public:
    orvo::P<IDataPacket> create(const orvo::String& typeName) override;
};

// "CFunctionCallPacket".
class CWemSlvPacketFactory : public orvo::CObject, public virtual IPacketFactory {
public:
    orvo::P<IDataPacket> create(const orvo::String& typeName) override;
};

// Asks its factories in order; one per process (getDataPacketFactory).
class CDataPacketFactory : public orvo::CObject {
public:
    CDataPacketFactory();
    // CSlvError "Could not create wem_slv packet with type: " + name when no
    // factory knows the name.
    orvo::P<IDataPacket> create(const orvo::String& typeName);

private:
    std::vector<orvo::P<IPacketFactory>> m_factories;
};

const orvo::P<CDataPacketFactory>& getDataPacketFactory();

// The wire fields. readString refuses negative lengths ("String length
// invalid") and more than kMaxStringBytes; both directions refuse a text
// holding a zero byte. A function call's negative parameter count is
// refused too.
void writeInt(orvo::IOutStream* output, std::int32_t value);
std::int32_t readInt(orvo::IInStream* input);
void writeString(orvo::IOutStream* output, const orvo::String& text);
void writeString(orvo::IOutStream* output, const std::string& utf8);
orvo::String readString(orvo::IInStream* input);
std::string readUtf8String(orvo::IInStream* input);

// A whole packet: its type name, then its content.
void writePacket(orvo::IOutStream* output, const IDataPacket& packet);
orvo::P<IDataPacket> readPacket(orvo::IInStream* input);

} // namespace wem::slv
