/*
 * Defines how packets are laid out on a stream and how they are rebuilt from it. A packet is its
 * type name followed by its own body; numbers are four bytes, lowest first, and texts are a byte
 * length followed by UTF-8. On reading, the name goes through the factories to get an empty
 * packet, which then reads its body. Lengths and counts from the stream are checked against limits
 * before they are used, and a bad one throws CSlvError.
 */
#include "wem/slv/Packets.h"

#include "Text.h"

#include "orvo/Singleton.h"
#include "orvo/Streams.h"

#include <charconv>
#include <cstring>

namespace wem::slv {

namespace {

std::string formatted(const char* pattern, std::int32_t value)
{
    return format(pattern, int(value));
}

orvo::String fromUtf8(const std::string& text)
{
    return orvo::String::fromUTF8AsUTF16(text.data(), int(text.size()));
}

} // namespace

CSlvError::CSlvError(const orvo::String& text) : orvo::CError(text, "wem_slv error") {}

CSlvError::CSlvError(const std::string& text) : CSlvError(fromUtf8(text)) {}

// Built from the text alone, as the title is fixed by the constructor.
orvo::P<orvo::CException> CSlvError::clone() const
{
    return orvo::createObject<CSlvError>(getText());
}

void writeInt(orvo::IOutStream* output, std::int32_t value)
{
    // The unsigned copy makes the shifts plain bit moves for negative values too: 1000 is written
    // as E8 03 00 00, and -1 as four FF bytes.
    auto v = std::uint32_t(value);
    std::uint8_t bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                             std::uint8_t(v >> 24)};
    output->write(bytes, 4);
}

std::int32_t readInt(orvo::IInStream* input)
{
    std::uint8_t bytes[4];
    input->readFully(bytes, 4);
    // Each byte is widened before its shift, so a high top byte does not overflow a signed int.
    // Four FF bytes give -1 again.
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

void writeString(orvo::IOutStream* output, const std::string& utf8)
{
    // A zero byte would end the text for the peer: refused, never cut. The
    // empty text is a zero-length write.
    if (utf8.find('\0') != std::string::npos) {
        throw CSlvError(formatted("String holds a zero byte at offset %d", std::int32_t(utf8.find('\0'))));
    }
    if (utf8.size() > std::size_t(kMaxStringBytes)) {
        throw CSlvError(formatted("String length %d exceeds the limit", std::int32_t(utf8.size())));
    }
    // Both checks come before this, so a refused text leaves nothing on the stream. The length
    // counts bytes, not characters: an accented e, bytes C3 A9, is written as 02 00 00 00 C3 A9.
    writeInt(output, std::int32_t(utf8.size()));
    output->write(utf8.data(), std::int32_t(utf8.size()));
}

void writeString(orvo::IOutStream* output, const orvo::String& text)
{
    writeString(output, utf8(text));
}

// Checks the length before allocating, so a corrupt one cannot ask for a huge buffer. Zero bytes
// are refused just as in writeString(), which keeps both directions to the same rule.
std::string readUtf8String(orvo::IInStream* input)
{
    std::int32_t length = readInt(input);
    if (length < 0) {
        throw CSlvError(std::string("String length invalid"));
    }
    if (length > kMaxStringBytes) {
        throw CSlvError(formatted("String length %d exceeds the limit", length));
    }
    std::string bytes(std::size_t(length), '\0');
    if (length > 0) {
        input->readFully(bytes.data(), length);
    }
    if (bytes.find('\0') != std::string::npos) {
        throw CSlvError(formatted("String holds a zero byte at offset %d", std::int32_t(bytes.find('\0'))));
    }
    return bytes;
}

orvo::String readString(orvo::IInStream* input)
{
    return fromUtf8(readUtf8String(input));
}

// CStringPacket

void CStringPacket::read(orvo::IInStream* input)
{
    m_value = readString(input);
}

void CStringPacket::write(orvo::IOutStream* output) const
{
    writeString(output, m_value);
}

orvo::String CStringPacket::toString() const
{
    return fromUtf8("<CStringPacket>" + utf8(m_value) + "</CStringPacket>");
}

// CFunctionCallPacket

void CFunctionCallPacket::setParameter(const orvo::String& name, const orvo::String& value)
{
    // Values are kept as UTF-8 text whatever their type, and setting a name again replaces its
    // value. A null String is stored as empty.
    m_parameters[utf8(name)] = utf8(value);
}

void CFunctionCallPacket::setParameter(const orvo::String& name, bool value)
{
    m_parameters[utf8(name)] = value ? "1" : "0";
}

void CFunctionCallPacket::setParameter(const orvo::String& name, std::int32_t value)
{
    m_parameters[utf8(name)] = std::to_string(value);
}

// A name that was never set gives the null String.
orvo::String CFunctionCallPacket::getParameter(const orvo::String& name) const
{
    auto found = m_parameters.find(utf8(name));
    return found == m_parameters.end() ? orvo::String() : fromUtf8(found->second);
}

// Unlike a lenient parse, the whole text must be a number in range: "12" gives 12, while "12x", an
// empty text and "3000000000" all give 0. A missing name gives 0 too, so callers cannot tell it
// from a stored 0.
std::int32_t CFunctionCallPacket::getIntParameter(const orvo::String& name) const
{
    auto found = m_parameters.find(utf8(name));
    if (found == m_parameters.end()) {
        return 0;
    }
    const std::string& text = found->second;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

// Same rules as getIntParameter(). from_chars ignores the locale, so the decimal sign is always a
// point: "1.5" gives 1.5 and "1,5" gives 0.0.
double CFunctionCallPacket::getDoubleParameter(const orvo::String& name) const
{
    auto found = m_parameters.find(utf8(name));
    if (found == m_parameters.end()) {
        return 0.0;
    }
    const std::string& text = found->second;
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0.0;
}

void CFunctionCallPacket::read(orvo::IInStream* input)
{
    std::int32_t id = readInt(input);
    // As unsigned, a negative id becomes huge, -1 turning into 4294967295, so one comparison
    // refuses both ends.
    if (std::uint32_t(id) > std::uint32_t(kMaxFunctionId)) {
        throw CSlvError(formatted("invalid function call id: %d", id));
    }
    m_id = id;
    // A packet that is read into again must not keep parameters of its earlier content.
    m_parameters.clear();
    std::int32_t count = readInt(input);
    if (count < 0) {
        throw CSlvError(formatted("Parameter count %d invalid", count));
    }
    if (count > kMaxParameterCount) {
        throw CSlvError(formatted("Parameter count %d exceeds the limit", count));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name = readUtf8String(input);
        std::string value = readUtf8String(input);
        // If a name comes twice, the later value wins.
        m_parameters[std::move(name)] = std::move(value);
    }
}

void CFunctionCallPacket::write(orvo::IOutStream* output) const
{
    // The order of id, count and then name and value pairs must match read().
    writeInt(output, m_id);
    writeInt(output, std::int32_t(m_parameters.size()));
    for (const auto& [name, value] : m_parameters) {
        writeString(output, name);
        writeString(output, value);
    }
}

orvo::String CFunctionCallPacket::toString() const
{
    std::string text = "<CFunctionCallPacket type=\"" + std::to_string(m_id) + "\">\n  <parameters>\n";
    for (const auto& [name, value] : m_parameters) {
        text += "    <param>\n      <name>" + name + "</name>\n      <value>" + value +
                "</value>\n    </param>\n";
    }
    text += "  </parameters>\n</CFunctionCallPacket>";
    return fromUtf8(text);
}

// CBouncePacket

void CBouncePacket::setData(const void* data, std::int32_t length)
{
    // The old buffer is freed before the copy, so `data` must not point into this packet. Null
    // data or a length below 1 leaves the packet empty.
    m_data.reset();
    m_length = 0;
    if (data && length > 0) {
        m_data.reset(new std::uint8_t[std::size_t(length)]);
        std::memcpy(m_data.get(), data, std::size_t(length));
        m_length = length;
    }
}

void CBouncePacket::read(orvo::IInStream* input)
{
    std::int32_t length = readInt(input);
    if (length > kMaxBounceBytes) {
        throw CSlvError(formatted("Bounce length %d exceeds the limit", length));
    }
    if (length >= 1) {
        // Filled through a local buffer, so a read that throws leaves the packet's data and length
        // as they were.
        std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[std::size_t(length)]);
        input->readFully(data.get(), length);
        m_data = std::move(data);
        m_length = length;
    }
}

void CBouncePacket::write(orvo::IOutStream* output) const
{
    writeInt(output, m_length);
    // An empty packet is just its length of 0.
    if (m_data) {
        output->write(m_data.get(), m_length);
    }
}

orvo::String CBouncePacket::toString() const
{
    return fromUtf8("<bounce length=\"" + std::to_string(m_length) + "\" />");
}

// Factories

orvo::P<IDataPacket> CDefaultTypesFactory::create(const orvo::String& typeName)
{
    // These names must equal what getTypeName() returns for each class, since writePacket() sends
    // that. An unknown name gives null, which lets the next factory try.
    std::string name = utf8(typeName);
    if (name == "CStringPacket") {
        return orvo::createObject<CStringPacket>();
    }
    if (name == "CAckPacket") {
        return orvo::createObject<CAckPacket>();
    }
    if (name == "CBouncePacket") {
        return orvo::createObject<CBouncePacket>();
    }
    return nullptr;
}

orvo::P<IDataPacket> CWemSlvPacketFactory::create(const orvo::String& typeName)
{
    if (utf8(typeName) == "CFunctionCallPacket") {
        return orvo::createObject<CFunctionCallPacket>();
    }
    return nullptr;
}

CDataPacketFactory::CDataPacketFactory()
{
    m_factories.push_back(orvo::createObject<CDefaultTypesFactory>());
    m_factories.push_back(orvo::createObject<CWemSlvPacketFactory>());
}

// Asks the factories in the order they were added and takes the first packet offered. It throws
// when none knows the name, so readPacket() can use the result without a null check.
orvo::P<IDataPacket> CDataPacketFactory::create(const orvo::String& typeName)
{
    for (const orvo::P<IPacketFactory>& factory : m_factories) {
        if (orvo::P<IDataPacket> packet = factory->create(typeName)) {
            return packet;
        }
    }
    throw CSlvError("Could not create wem_slv packet with type: " + typeName);
}

namespace {
orvo::P<CDataPacketFactory> createDataPacketFactory()
{
    return orvo::createObject<CDataPacketFactory>();
}
} // namespace

ORVO_DEFINE_SINGLETON_ACCESSOR(CDataPacketFactory, getDataPacketFactory, &createDataPacketFactory)

void writePacket(orvo::IOutStream* output, const IDataPacket& packet)
{
    // The name must come first, because readPacket() needs it to choose the class that reads the
    // rest.
    writeString(output, packet.getTypeName());
    packet.write(output);
}

orvo::P<IDataPacket> readPacket(orvo::IInStream* input)
{
    orvo::String typeName = readString(input);
    orvo::P<IDataPacket> packet = getDataPacketFactory()->create(typeName);
    packet->read(input);
    return packet;
}

} // namespace wem::slv
