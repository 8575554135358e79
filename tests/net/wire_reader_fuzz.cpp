// Feeds arbitrary bytes to the record readers. The first byte picks the
// reader; the rest is the message. Whatever is read successfully must write
// back to exactly the bytes it was read from: the encodings are canonical, so
// any difference is a reader or writer fault.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "records/lobby_enums.h"
#include "records/match.h"
#include "mech/generated_network_code.h"

namespace {

template <typename T>
void RoundTrip(std::span<const uint8_t> data) {
    net::NetworkReader reader(data);
    T value = net::Read<T>(reader);
    if (!reader.Ok()) return;
    size_t consumed = reader.Position();
    net::NetworkWriter writer;
    net::Write(writer, value);
    if (writer.Failed() || writer.Size() != consumed || std::memcmp(writer.Data().data(), data.data(), consumed) != 0)
        std::abort();
}

// References read without a resolver come back as none, so a match record is
// not canonical; what it writes must read back and write the same again.
void Stable(std::span<const uint8_t> data) {
    using Match = std::shared_ptr<lobby::MirrorLobby::Match>;
    net::NetworkReader reader(data);
    Match value = net::Read<Match>(reader);
    if (!reader.Ok()) return;
    net::NetworkWriter first;
    net::Write(first, value);
    net::NetworkReader again(first.Data());
    Match back = net::Read<Match>(again);
    net::NetworkWriter second;
    net::Write(second, back);
    if (!again.Ok() || !again.AtEnd() || second.Size() != first.Size() ||
        std::memcmp(first.Data().data(), second.Data().data(), first.Size()) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> message(data + 1, size - 1);
    switch (data[0] % 8) {
        case 0: RoundTrip<std::shared_ptr<mech::PartGenericInfo>>(message); break;
        case 1: RoundTrip<std::shared_ptr<mech::PartStats>>(message); break;
        case 2: RoundTrip<std::shared_ptr<mech::VorpelInfo>>(message); break;
        case 3: RoundTrip<std::shared_ptr<mech::CustomInfo>>(message); break;
        case 4: RoundTrip<std::optional<std::string>>(message); break;
        case 5: RoundTrip<std::optional<std::vector<std::optional<std::string>>>>(message); break;
        case 6: RoundTrip<lobby::MatchResult>(message); break;
        case 7: Stable(message); break;
    }
    return 0;
}
