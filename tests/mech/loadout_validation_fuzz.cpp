// A loadout as a client's set-up command carries it (body, pilot, left arm,
// right arm, shoulder, tail), read from arbitrary bytes and checked against
// the shipped catalogue: any input is refused or accepted, never a crash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "mech/generated_network_code.h"
#include "mech/loadout_validation.h"
#include "mech/mech_catalogue.h"
#include "net/codec.h"
#include "net/network_reader.h"
#include "net/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto catalogue = mech::MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR);
    net::NetworkReader reader(std::span<const uint8_t>(data, size));
    mech::ClientLoadout loadout;
    loadout.Body = net::Read<mech::CustomInfoRef>(reader);
    loadout.Pilot = net::Read<mech::VorpelInfoRef>(reader);
    loadout.LeftArm = net::Read<mech::CustomInfoRef>(reader);
    loadout.RightArm = net::Read<mech::CustomInfoRef>(reader);
    loadout.Shoulder = net::Read<mech::CustomInfoRef>(reader);
    loadout.Tail = net::Read<mech::CustomInfoRef>(reader);
    if (!reader.Ok()) return 0;
    mech::LoadoutValidation result = mech::ValidateLoadout(loadout, *catalogue);
    if (result.Accepted() == !result.Refusal.empty()) __builtin_trap();
    return 0;
}
