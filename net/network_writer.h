#pragma once
// Little-endian byte writer for everything that crosses the game network.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace net {

class NetworkWriter {
public:
    // Strings of this many UTF-8 bytes or more are refused: their length would
    // not fit the signed range that readers on every side accept.
    static constexpr size_t kMaxStringBytes = 32767;

    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(uint8_t v) { _buffer.push_back(v); }
    void WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }
    void WriteUInt16(uint16_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteUInt32(uint32_t v);
    void WriteUInt64(uint64_t v);
    // Seven bits a byte, lowest first, the top bit set on every byte but the last: small
    // numbers (change masks, lengths) take one byte.
    void WriteVarUInt(uint64_t v);
    void WriteFloat(float v);
    // uint16 n, then n - 1 bytes: n = 0 is an absent string, n = 1 the empty one.
    // Returns false (and marks the writer failed) for a string that is too long.
    bool WriteString(const std::optional<std::string>& v);
    bool WriteString(std::string_view v);
    bool WriteString(const std::string& v) { return WriteString(std::string_view(v)); }
    bool WriteString(const char* v) { return WriteString(std::string_view(v)); }
    void WriteVector3(const glm::vec3& v);
    // x, y, z, w.
    void WriteQuaternion(const glm::quat& q);
    void WriteBytes(std::span<const uint8_t> bytes);

    // A length-prefixed section: BeginSection, write its content, then EndSection with what
    // BeginSection returned puts the content's length (as a VarUInt) in front of it.
    size_t BeginSection();
    void EndSection(size_t section);

    // A writer that failed must not be sent: some value could not be encoded.
    bool Failed() const { return _failed; }
    void Fail() { _failed = true; }

    std::span<const uint8_t> Data() const { return _buffer; }
    size_t Size() const { return _buffer.size(); }
    void Reset() {
        _buffer.clear();
        _failed = false;
    }

private:
    std::vector<uint8_t> _buffer;
    bool _failed = false;
};

}  // namespace net
