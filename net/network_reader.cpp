/*
 * Decodes little-endian values from a borrowed byte span, one after another. Fixed-size reads and
 * ReadBytes go through Take, which checks the bytes left before the position moves, and the
 * composite reads are built on those. The first failure sticks, so later reads return defaults and
 * a caller can test Ok() once after a whole message.
 */
#include "net/network_reader.h"

#include <bit>

#include "net/network_writer.h"

namespace net {

bool NetworkReader::Take(size_t count) {
    // The position moves only after a successful Take, so it never passes the size and this
    // subtraction can't wrap. Testing _position + count instead could overflow for a huge count.
    if (_failed || _data.size() - _position < count) {
        _failed = true;
        return false;
    }
    return true;
}

uint8_t NetworkReader::ReadByte() {
    if (!Take(1)) return 0;
    return _data[_position++];
}

bool NetworkReader::ReadBool() {
    uint8_t b = ReadByte();
    // Anything but 0 or 1 is not a bool this protocol ever writes.
    if (b > 1) _failed = true;
    return b == 1;
}

uint16_t NetworkReader::ReadUInt16() {
    if (!Take(2)) return 0;
    uint16_t v = static_cast<uint16_t>(_data[_position] | (_data[_position + 1] << 8));
    _position += 2;
    return v;
}

uint32_t NetworkReader::ReadUInt32() {
    if (!Take(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(_data[_position + i]) << (8 * i);
    _position += 4;
    return v;
}

uint64_t NetworkReader::ReadUInt64() {
    if (!Take(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(_data[_position + i]) << (8 * i);
    _position += 8;
    return v;
}

uint64_t NetworkReader::ReadVarUInt() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = ReadByte();
        if (!Ok()) return 0;
        // The tenth byte holds one bit only.
        if (shift == 63 && b > 1) break;
        // Seven bits per byte, lowest first: 0xAC 0x02 gives 44, then 2 << 7 = 256, together 300.
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) return v;
    }
    _failed = true;
    return 0;
}

uint32_t NetworkReader::ReadVarUInt32() {
    const uint64_t v = ReadVarUInt();
    if (v > UINT32_MAX) {
        _failed = true;
        return 0;
    }
    return static_cast<uint32_t>(v);
}

float NetworkReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

std::optional<std::string> NetworkReader::ReadString() {
    uint16_t n = ReadUInt16();
    if (!Ok() || n == 0) return std::nullopt;
    // The wire holds the length plus one: 0 means no string, 1 an empty one, 4 three bytes.
    size_t length = n - 1u;
    if (length > NetworkWriter::kMaxStringBytes) {
        _failed = true;
        return std::nullopt;
    }
    auto bytes = ReadBytes(length);
    if (!Ok()) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

glm::vec3 NetworkReader::ReadVector3() {
    float x = ReadFloat();
    float y = ReadFloat();
    float z = ReadFloat();
    return {x, y, z};
}

glm::quat NetworkReader::ReadQuaternion() {
    float x = ReadFloat();
    float y = ReadFloat();
    float z = ReadFloat();
    float w = ReadFloat();
    // The wire order is x, y, z, w, but glm's constructor takes w first.
    return glm::quat(w, x, y, z);
}

std::span<const uint8_t> NetworkReader::ReadBytes(size_t count) {
    if (!Take(count)) return {};
    auto bytes = _data.subspan(_position, count);
    _position += count;
    return bytes;
}

}  // namespace net
