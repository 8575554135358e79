/*
 * Converts between the game's mech, part and creature objects and the short-keyed records of the
 * web service. Uploads go through the DTO constructors, replies through the To... methods, with
 * StoredDataDTO converting its three lists element by element. ReplaceStoredData parses a whole
 * reply first and only then swaps the shared stored data.
 */
#include "services/transfer_records.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "mech/mech_static_data.h"

namespace services {
namespace {

// The service may send any int32 where the game keeps 16 bits; an id or level
// out of range names no real part, so it becomes 0 instead of wrapping onto one.
uint16_t ToUInt16OrZero(int32_t value) {
    // 65535 is kept, while -1 and 65536 become 0; a plain cast would turn 65537 into id 1.
    return value < 0 || value > std::numeric_limits<uint16_t>::max() ? 0 : static_cast<uint16_t>(value);
}

std::shared_ptr<mech::PartGenericInfo> ToPart(int32_t type, int32_t race, int32_t id) {
    return std::make_shared<mech::PartGenericInfo>(static_cast<mech::PartTypeFilter>(type),
                                                   static_cast<mech::PartRaceFilter>(race), ToUInt16OrZero(id));
}

}  // namespace

CustomInfoDTO::CustomInfoDTO(const mech::CustomInfo& customInfo, std::string name)
    : n(std::move(name)), lvl(1) {
    // Without a part, type, race and catalogue id keep their default 0.
    if (customInfo.Part) {
        t = static_cast<int32_t>(customInfo.Part->PartTypeFilter);
        r = static_cast<int32_t>(customInfo.Part->PartRaceFilter);
        ig = customInfo.Part->Id;
    }
}

mech::CustomInfo CustomInfoDTO::ToCustomInfo() const {
    mech::CustomInfo info;
    info.DatabaseId = i;
    info.CustomLvl = ToUInt16OrZero(lvl);
    info.Part = ToPart(t, r, ig);
    return info;
}

CustomMechInfoDTO::CustomMechInfoDTO(const mech::CustomMechInfo& mech) {
    lvl = 1;
    // A mech is described by its body part, so the type is fixed even when Part is null.
    t = static_cast<int32_t>(mech::PartTypeFilter::BODY);
    r = mech.Part ? static_cast<int32_t>(mech.Part->PartRaceFilter) : 0;
    i = mech.DatabaseId;
    ig = mech.Part ? mech.Part->Id : 0;
    n = mech.CustomName;
    a = mech.VorpelTessikId;
    la = mech.LeftArmDatabaseId;
    ra = mech.RightArmDatabaseId;
    ta = mech.TailDatabaseId;
    s = mech.ShoulderDatabaseId;
}

mech::CustomMechInfo CustomMechInfoDTO::ToCustomMechInfo() const {
    // The arguments are positional: shoulder comes before tail here, although the record declares
    // tail first.
    mech::CustomMechInfo mech(i, n, ToUInt16OrZero(lvl), ToPart(t, r, ig), a, la, ra, s, ta);
    return mech;
}

mech::VorpelInfo VorpelInfoDTO::ToVorpelInfo() const {
    mech::VorpelInfo info;
    info.VorpelId = i;
    info.Name = n;
    info.Genes = g;
    info.Class = c;
    // Also positional, with sp before sk, the reverse of their order in VorpelsStatsDTO.
    info.Stats = std::make_shared<mech::PartStats>(mech::PartStats{s.hp, s.sp, s.sk, s.m});
    return info;
}

mech::StoredData StoredDataDTO::ToStoredData() const {
    mech::StoredData data;
    for (const auto& mech : sm) {
        data.StoredMechs.push_back(std::make_shared<mech::CustomMechInfo>(mech.ToCustomMechInfo()));
    }
    for (const auto& vorpel : afw) {
        data.StoredVorpels.push_back(std::make_shared<mech::VorpelInfo>(vorpel.ToVorpelInfo()));
    }
    for (const auto& part : sp) {
        data.StoredParts.push_back(std::make_shared<mech::CustomInfo>(part.ToCustomInfo()));
    }
    return data;
}

bool ReplaceStoredData(std::string_view reply, std::string* error) {
    const auto dto = ReadRecord<StoredDataDTO>(reply, error);
    if (!dto) return false;
    // The pointer is replaced, not the object behind it, so whoever still holds the old pointer
    // keeps the old data intact.
    mech::MechStaticData::StoredData = std::make_shared<mech::StoredData>(dto->ToStoredData());
    return true;
}

}  // namespace services
