/*
 * Rebuilds a client's loadout from the player's stored records, using what the client sent only to
 * look those records up. The body is resolved first, then four parts in table order, then the
 * pilot. The first lookup that yields null sets the refusal text and ends the work, so a refused
 * result carries an empty loadout.
 */
#include "lobby/stored_loadout.h"

#include <memory>
#include <vector>

namespace lobby {

namespace {

// Compares type, race and id rather than pointers, since the sent part and the stored one may be
// separate objects; a null on either side never matches.
bool SamePart(const mech::PartRef& a, const mech::PartRef& b) {
    return a && b && a->PartTypeFilter == b->PartTypeFilter && a->PartRaceFilter == b->PartRaceFilter &&
           a->Id == b->Id;
}

// The stored record the client named for a slot, as a fresh record with the stored level; null when the player
// has no such record.
template <class Stored>
mech::CustomInfoRef OwnedRecord(const std::vector<Stored>& list, const mech::CustomInfoRef& sent,
                                mech::PartTypeFilter slot) {
    // Without the slot check, an owned tail could be accepted as a left arm, because the search
    // below compares the stored part only with the sent one.
    if (!sent || !sent->Part || sent->Part->PartTypeFilter != slot)
        return nullptr;
    for (const Stored& stored : list) {
        if (!stored || stored->DatabaseId != sent->DatabaseId || !SamePart(stored->Part, sent->Part))
            continue;
        auto owned = std::make_shared<mech::CustomInfo>();
        owned->DatabaseId = stored->DatabaseId;
        // The level comes from the store: if the client sends 9 and the record holds 3, the result
        // has 3.
        owned->CustomLvl = stored->CustomLvl;
        owned->Part = stored->Part;
        return owned;
    }
    return nullptr;
}

mech::VorpelInfoRef OwnedPilot(const std::vector<mech::VorpelInfoRef>& list, const mech::VorpelInfoRef& sent) {
    if (!sent || !sent->VorpelId)
        return nullptr;
    for (const mech::VorpelInfoRef& stored : list) {
        if (!stored || stored->VorpelId != sent->VorpelId)
            continue;
        auto owned = std::make_shared<mech::VorpelInfo>(*stored);
        // The copy above still shares its stats with the stored record, so it gets its own;
        // missing stats become default ones, leaving the pointer non-null.
        owned->Stats = std::make_shared<mech::PartStats>(stored->Stats ? *stored->Stats : mech::PartStats{});
        return owned;
    }
    return nullptr;
}

}  // namespace

OwnedLoadout ResolveOwnedLoadout(const mech::ClientLoadout& sent, const mech::StoredData& stored) {
    using mech::PartTypeFilter;
    OwnedLoadout result;
    mech::ClientLoadout owned;
    owned.Body = OwnedRecord(stored.StoredMechs, sent.Body, PartTypeFilter::BODY);
    if (!owned.Body) {
        result.Refusal = "the body is not one of the player's mechs";
        return result;
    }
    // Owned refers into the local loadout, so assigning through a const row fills that loadout
    // directly.
    const struct {
        const char* Name;
        const mech::CustomInfoRef& Sent;
        mech::CustomInfoRef& Owned;
        PartTypeFilter Slot;
    } slots[] = {
        {"left arm", sent.LeftArm, owned.LeftArm, PartTypeFilter::LEFT_ARM},
        {"right arm", sent.RightArm, owned.RightArm, PartTypeFilter::RIGHT_ARM},
        {"shoulder", sent.Shoulder, owned.Shoulder, PartTypeFilter::SHOULDER},
        {"tail", sent.Tail, owned.Tail, PartTypeFilter::TAIL},
    };
    for (const auto& slot : slots) {
        slot.Owned = OwnedRecord(stored.StoredParts, slot.Sent, slot.Slot);
        if (!slot.Owned) {
            result.Refusal = std::string("the ") + slot.Name + " is not one of the player's parts";
            return result;
        }
    }
    owned.Pilot = OwnedPilot(stored.StoredVorpels, sent.Pilot);
    if (!owned.Pilot) {
        result.Refusal = "the pilot is not one of the player's creatures";
        return result;
    }
    result.Loadout = std::move(owned);
    return result;
}

}  // namespace lobby
