#pragma once
// The synchronised state of a mech's stats, in wire order: bit k of the change
// mask (value 2^k) is the k-th variable of the field list below. The server
// writes every variable through its SetNetwork... setter, which marks the
// change only when the value differs, so unchanged values never travel.

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "mech/generated_network_code.h"
#include "mech/loadout_records.h"
#include "net/codec.h"
#include "net/network_writer.h"
#include "net/record.h"

namespace mech {

struct StatsSyncState {
    int16_t PlayerTeam = 0;
    std::string Name;
    uint16_t CurrentPlayerNumber = 0;
    uint16_t CurrentKillerCount = 0;
    uint32_t PlayerNetId = 0;
    VorpelInfoRef VorpelInfo;
    bool IsDead = false;
    int16_t Life = 0;
    int16_t MaxLife = 0;
    int16_t CurrentMMR = 0;
    float Energy = 90.0f;
    float MaxEnergy = 90.0f;
    int16_t SkillEnergyLevel = 0;
    int16_t DamageToRechargeLeftArm = 0;

    // Changes not yet sent.
    uint64_t DirtyMask = 0;

    enum Bit : uint64_t {
        PlayerTeamBit = 0x1, NameBit = 0x2, CurrentPlayerNumberBit = 0x4, CurrentKillerCountBit = 0x8,
        PlayerNetIdBit = 0x10, VorpelInfoBit = 0x20, IsDeadBit = 0x40, LifeBit = 0x80, MaxLifeBit = 0x100,
        CurrentMMRBit = 0x200, EnergyBit = 0x400, MaxEnergyBit = 0x800, SkillEnergyLevelBit = 0x1000,
        DamageToRechargeLeftArmBit = 0x2000,
    };

    void SetNetworkPlayerTeam(int16_t v) { Set(PlayerTeam, v, PlayerTeamBit); }
    void SetNetworkName(std::string v) { Set(Name, std::move(v), NameBit); }
    void SetNetworkCurrentPlayerNumber(uint16_t v) { Set(CurrentPlayerNumber, v, CurrentPlayerNumberBit); }
    void SetNetworkCurrentKillerCount(uint16_t v) { Set(CurrentKillerCount, v, CurrentKillerCountBit); }
    void SetNetworkPlayerNetId(uint32_t v) { Set(PlayerNetId, v, PlayerNetIdBit); }
    // Records compare by identity, as they are shared references.
    void SetNetworkVorpelInfo(VorpelInfoRef v) { Set(VorpelInfo, std::move(v), VorpelInfoBit); }
    void SetNetworkIsDead(bool v) { Set(IsDead, v, IsDeadBit); }
    void SetNetworkLife(int16_t v) { Set(Life, v, LifeBit); }
    void SetNetworkMaxLife(int16_t v) { Set(MaxLife, v, MaxLifeBit); }
    void SetNetworkCurrentMMR(int16_t v) { Set(CurrentMMR, v, CurrentMMRBit); }
    void SetNetworkEnergy(float v) { Set(Energy, v, EnergyBit); }
    void SetNetworkMaxEnergy(float v) { Set(MaxEnergy, v, MaxEnergyBit); }
    void SetNetworkSkillEnergyLevel(int16_t v) { Set(SkillEnergyLevel, v, SkillEnergyLevelBit); }
    void SetNetworkDamageToRechargeLeftArm(int16_t v) {
        Set(DamageToRechargeLeftArm, v, DamageToRechargeLeftArmBit);
    }

private:
    template <typename T>
    void Set(T& field, T value, uint64_t bit) {
        if (field == value) return;
        field = std::move(value);
        DirtyMask |= bit;
    }
};

// Full block: every variable in order. Change block: the mask, then the
// variables whose bit is set, in order. Shared by every plain sync state
// declared as a net::Record.
template <net::NetworkRecord T>
void WriteSyncFull(net::NetworkWriter& writer, const T& state) {
    std::apply([&](const auto&... field) {
        (net::Codec<typename std::decay_t<decltype(field)>::Type>::Write(writer, state.*field.Pointer), ...);
    }, net::Record<T>::Fields);
}

template <net::NetworkRecord T>
void WriteSyncChanges(net::NetworkWriter& writer, const T& state, uint64_t mask) {
    writer.WriteVarUInt(mask);
    uint64_t bit = 1;
    std::apply([&](const auto&... field) {
        ((((mask & bit) != 0
               ? net::Codec<typename std::decay_t<decltype(field)>::Type>::Write(writer, state.*field.Pointer)
               : void()),
          bit <<= 1),
         ...);
    }, net::Record<T>::Fields);
}

}  // namespace mech

template <>
struct net::Record<mech::StatsSyncState> {
    using R = mech::StatsSyncState;
    static constexpr std::string_view Name = "Stats";
    static constexpr auto Fields = std::tuple{
        Field("PlayerTeam", &R::PlayerTeam),
        Field("Name", &R::Name),
        Field("CurrentPlayerNumber", &R::CurrentPlayerNumber),
        Field("CurrentKillerCount", &R::CurrentKillerCount),
        Field("PlayerNetId", &R::PlayerNetId),
        Field("VorpelInfo", &R::VorpelInfo),
        Field("IsDead", &R::IsDead),
        Field("Life", &R::Life),
        Field("MaxLife", &R::MaxLife),
        Field("CurrentMMR", &R::CurrentMMR),
        Field("Energy", &R::Energy),
        Field("MaxEnergy", &R::MaxEnergy),
        Field("SkillEnergyLevel", &R::SkillEnergyLevel),
        Field("DamageToRechargeLeftArm", &R::DamageToRechargeLeftArm),
    };
};
