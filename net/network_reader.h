#pragma once
// Bounds-checked little-endian reader. A read past the end, or a malformed
// value, marks the reader failed and returns a default; callers check Ok() once
// at the end and drop the whole message if it is not.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace net {

class NetworkedComponent;

// Turns a (network identity number, component index) pair from the wire into a
// live component on the reading side. Readers without one read references as none.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual NetworkedComponent* FindBehaviour(uint32_t netId, uint8_t componentIndex) const = 0;
};

class NetworkReader {
public:
    explicit NetworkReader(std::span<const uint8_t> data, const ReferenceResolver* resolver = nullptr)
        : _data(data), _resolver(resolver) {}

    bool ReadBool();
    uint8_t ReadByte();
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint16_t ReadUInt16();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    // As NetworkWriter::WriteVarUInt writes it; fails past ten bytes or 64 bits.
    uint64_t ReadVarUInt();
    // A varuint that must fit 32 bits (network ids); a larger one fails the reader.
    uint32_t ReadVarUInt32();
    float ReadFloat();
    std::optional<std::string> ReadString();
    glm::vec3 ReadVector3();
    glm::quat ReadQuaternion();
    // Returns an empty span (and fails) when fewer than count bytes remain.
    std::span<const uint8_t> ReadBytes(size_t count);

    bool Ok() const { return !_failed; }
    void Fail() { _failed = true; }
    size_t Remaining() const { return _failed ? 0 : _data.size() - _position; }
    size_t Position() const { return _position; }
    bool AtEnd() const { return Remaining() == 0; }
    const ReferenceResolver* Resolver() const { return _resolver; }

private:
    bool Take(size_t count);

    std::span<const uint8_t> _data;
    size_t _position = 0;
    bool _failed = false;
    const ReferenceResolver* _resolver;
};

}  // namespace net
