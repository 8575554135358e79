/*
 * Appends values to one growing byte buffer, splitting integers by shifts so the byte order is the
 * same on any machine. Floats, vectors and quaternions all reduce to the 32-bit integer write.
 * Bytes already written stay put, except when a section is closed and its length goes in front of
 * its content.
 */
#include "net/network_writer.h"

#include <bit>

namespace net {

void NetworkWriter::WriteUInt16(uint16_t v) {
    _buffer.push_back(static_cast<uint8_t>(v));
    _buffer.push_back(static_cast<uint8_t>(v >> 8));
}

void NetworkWriter::WriteUInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i) _buffer.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void NetworkWriter::WriteUInt64(uint64_t v) {
    for (int i = 0; i < 8; ++i) _buffer.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 300 becomes 0xAC 0x02: the low seven bits (0x2C) with the top bit set, then 300 >> 7 = 2. Zero
// still takes one byte.
void NetworkWriter::WriteVarUInt(uint64_t v) {
    while (v >= 0x80) {
        _buffer.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    _buffer.push_back(static_cast<uint8_t>(v));
}

void NetworkWriter::WriteFloat(float v) { WriteUInt32(std::bit_cast<uint32_t>(v)); }

bool NetworkWriter::WriteString(const std::optional<std::string>& v) {
    if (!v) {
        WriteUInt16(0);
        return true;
    }
    return WriteString(std::string_view(*v));
}

bool NetworkWriter::WriteString(std::string_view v) {
    // Tested before anything is appended, so a refused string leaves no half-written length
    // behind.
    if (v.size() > kMaxStringBytes) {
        _failed = true;
        return false;
    }
    WriteUInt16(static_cast<uint16_t>(v.size() + 1));
    _buffer.insert(_buffer.end(), v.begin(), v.end());
    return true;
}

void NetworkWriter::WriteVector3(const glm::vec3& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
}

void NetworkWriter::WriteQuaternion(const glm::quat& q) {
    WriteFloat(q.x);
    WriteFloat(q.y);
    WriteFloat(q.z);
    WriteFloat(q.w);
}

void NetworkWriter::WriteBytes(std::span<const uint8_t> bytes) {
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
}

size_t NetworkWriter::BeginSection() {
    // One byte is kept for the length, which most sections need; longer ones move over.
    _buffer.push_back(0);
    return _buffer.size();
}

// Nested sections must be closed innermost first, because an insertion here shifts everything
// after it, including the start of a section still open inside.
void NetworkWriter::EndSection(size_t section) {
    const size_t length = _buffer.size() - section;
    uint8_t prefix[10];
    size_t n = 0;
    for (uint64_t v = length; ; v >>= 7) {
        prefix[n++] = static_cast<uint8_t>(v >= 0x80 ? (v | 0x80) : v);
        if (v < 0x80) break;
    }
    // A length of 300 needs two prefix bytes: the second is inserted before the content and the
    // first fills the reserved byte. Up to 127 the inserted range is empty and nothing moves.
    _buffer.insert(_buffer.begin() + static_cast<std::ptrdiff_t>(section), prefix + 1, prefix + n);
    _buffer[section - 1] = prefix[0];
}

}  // namespace net
