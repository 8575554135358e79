#pragma once
// Network form of the loadout records: one field list per record, in wire
// order, from which the writers and readers below are made.

#include <memory>
#include <string_view>
#include <tuple>

#include "mech/loadout_records.h"
#include "net/record.h"

template <>
struct net::Record<mech::PartGenericInfo> {
    using R = mech::PartGenericInfo;
    static constexpr std::string_view Name = "PartGenericInfo";
    // Only the identity travels, also for a full catalogue entry: the receiver
    // looks the entry up in its own catalogue.
    static constexpr auto Fields = std::tuple{
        Field("PartTypeFilter", &R::PartTypeFilter),
        Field("PartRaceFilter", &R::PartRaceFilter),
        Field("Rarity", &R::Rarity),
        Field("Id", &R::Id),
    };
};

template <>
struct net::Record<mech::PartStats> {
    using R = mech::PartStats;
    static constexpr std::string_view Name = "PartStats";
    static constexpr auto Fields = std::tuple{
        Field("Hp", &R::Hp),
        Field("Speed", &R::Speed),
        Field("Skill", &R::Skill),
        Field("Morale", &R::Morale),
    };
};

template <>
struct net::Record<mech::VorpelInfo> {
    using R = mech::VorpelInfo;
    static constexpr std::string_view Name = "VorpelInfo";
    static constexpr auto Fields = std::tuple{
        Field("VorpelId", &R::VorpelId),
        Field("Genes", &R::Genes),
        Field("Name", &R::Name),
        Field("Class", &R::Class),
        Field("Stats", &R::Stats),
    };
};

// A mech never travels whole: its body goes as a CustomInfo.
template <>
struct net::Record<mech::CustomInfo> {
    using R = mech::CustomInfo;
    static constexpr std::string_view Name = "CustomInfo";
    static constexpr auto Fields = std::tuple{
        Field("DatabaseId", &R::DatabaseId),
        Field("CustomLvl", &R::CustomLvl),
        Field("Part", &R::Part),
    };
};

namespace mech {

// Named writers and readers for callers that hold plain pointers (catalogue
// entries, a mech written as its body).
struct GeneratedNetworkCode {
    static void Write(net::NetworkWriter& writer, const PartGenericInfo* value);
    static void Write(net::NetworkWriter& writer, const PartStats* value);
    static void Write(net::NetworkWriter& writer, const VorpelInfo* value);
    static void Write(net::NetworkWriter& writer, const CustomInfo* value);

    static std::shared_ptr<PartGenericInfo> ReadPartGenericInfo(net::NetworkReader& reader);
    static std::shared_ptr<PartStats> ReadPartStats(net::NetworkReader& reader);
    static std::shared_ptr<VorpelInfo> ReadVorpelInfo(net::NetworkReader& reader);
    static std::shared_ptr<CustomInfo> ReadCustomInfo(net::NetworkReader& reader);
};

}  // namespace mech
