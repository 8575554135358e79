#pragma once
// The framework's own messages. Each starts with one type byte.
//
//   Spawn      netId varuint, template, flags byte (1 owned, 2 local player,
//              4 unit scale), world position vector, rotation quaternion,
//              scale vector (left out with flag 4: most objects are not scaled),
//              behaviour count byte, then per behaviour: varuint length, full block
//              template: varuint; 0 is followed by the template's id string, which
//              takes the next number (1, 2, ...) of the connection's template table;
//              any other number names the template it was given before, so a template
//              spawned again and again costs one byte after its first spawn
//   Destroy    netId varuint
//   Sync       netId varuint, count byte, then per behaviour: index byte, varuint length, change block
//              (varuint: seven bits a byte, lowest first, top bit set on all but the last)
//   Command    netId varuint, behaviour index byte, call id u32, arguments    (client to server)
//              (each argument in its codec's layout, net/codec.h; the mover's move: packed
//              pose, net/pose_message.h, then the last correction taken as a varuint)
//   ClientCall  same layout                                                 (server to observers)
//   TargetCall  same layout                                                 (server to the owner)
//   Poses      poses of several objects for one connection (net/pose_message.h)
//   Batch      several reliable messages of one frame to one connection, in order:
//              per message a varuint length, then the message; never nested
//              (server to a client; a frame with one message sends it bare)
//
// The transport frames every message it carries and the receiver acknowledges every
// datagram with reliable ones in it, so a frame's reliable messages to a peer travel as one
// Batch, and a host may hold them for the peer's next network tick (ServerSettings::
// ReliableInterval), where they share the datagram of its poses.

#include <cstdint>

namespace net {

enum class MessageType : uint8_t {
    Spawn = 1,
    Destroy = 2,
    Sync = 3,
    Command = 4,
    ClientCall = 5,
    TargetCall = 6,
    Poses = 7,
    Batch = 8,
};

enum SpawnFlags : uint8_t {
    kSpawnOwned = 1,
    kSpawnLocalPlayer = 2,
    kSpawnUnitScale = 4,
};

}  // namespace net
