#pragma once
// The bodies the game sends to its web service and the replies it reads.
// Member names are the JSON keys; each record's key list, in wire order, sits
// beside it. Never-set strings go out as "".

#include <cstdint>
#include <string>
#include <vector>

#include "mech/loadout_records.h"
#include "services/json_record.h"

namespace services {

// ---- Parts, mechs and creatures ----

struct CustomInfoDTO {
    int32_t i = 0;       // database id of the stored part (0 when unknown)
    std::string n;       // display name
    int16_t lvl = 1;     // custom level
    int32_t t = 0;       // PartTypeFilter
    int32_t r = 0;       // PartRaceFilter
    int32_t ig = 0;      // catalogue id (PartGenericInfo::Id)

    CustomInfoDTO() = default;
    // A catalogue part as uploaded: level 1, database id unknown.
    CustomInfoDTO(const mech::CustomInfo& customInfo, std::string name);
    mech::CustomInfo ToCustomInfo() const;
};

struct CustomMechInfoDTO : CustomInfoDTO {
    std::string a;   // pilot creature id
    int32_t la = 0;  // left arm database id
    int32_t ra = 0;  // right arm
    int32_t ta = 0;  // tail
    int32_t s = 0;   // shoulder

    CustomMechInfoDTO() = default;
    // Level always goes out as 1, whatever the mech's own level.
    explicit CustomMechInfoDTO(const mech::CustomMechInfo& customMechInfo);
    mech::CustomMechInfo ToCustomMechInfo() const;
};

struct VorpelsStatsDTO {
    int16_t hp = 0;
    int16_t sk = 0;
    int16_t sp = 0;
    int16_t m = 0;
};

struct VorpelInfoDTO {
    std::string i;  // creature id
    std::string g;  // genes, hexadecimal
    std::string n;  // name
    std::string c;  // class
    VorpelsStatsDTO s;

    mech::VorpelInfo ToVorpelInfo() const;
};

struct StoredDataDTO {
    std::vector<CustomMechInfoDTO> sm;
    std::vector<VorpelInfoDTO> afw;
    std::vector<CustomInfoDTO> sp;

    // The user's whole stored data, converted; the caller replaces its own only with a complete result.
    mech::StoredData ToStoredData() const;
};

struct MechPartsUpdateDTO {
    std::vector<CustomInfoDTO> mp;
};

// The reply of "stored-data" becomes the garage's stored data, only when all of it could be read;
// otherwise the stored data stays as it was and error says why.
bool ReplaceStoredData(std::string_view reply, std::string* error = nullptr);

// ---- Accounts ----

struct UserCredentialsDTO {
    std::string username;
    std::string password;
};

struct SignUpCredentialsDTO {
    std::string username;
    std::string email;
    std::string password;
    std::string tessikAddress;  // never set by the game
};

struct RecoverAccount {
    std::string email;
};

// First reading of a login reply: -1 (no key) is a normal login.
struct MessageCode {
    int32_t messageCode = -1;
};

struct AuthTokenDTO {
    std::string id;
    std::string username;
    std::string accessToken;
    std::string tessikAddress;
    bool isRoomManager = false;
};

struct HTTPError {
    std::string statusCode;
    std::vector<std::string> message;
    std::string error;
};

// ---- Identity tickets: the client's proof of who it is, for the game server ----

struct IdentityTicket {
    std::string ticket;
};

// The service's answer to a redeemed ticket: the only identity the server acts on.
struct ConfirmedIdentity {
    std::string id;
    std::string username;
    bool isRoomManager = false;
};

// ---- Ratings, scores, bans, version ----

struct IdForMMR {
    std::string id;
};

// The game server asks for one player's stored data by the identity the service confirmed.
struct StoredDataOfUser {
    std::string id;
};

struct MMROfId {
    std::string id;
    int32_t score = 0;
    int32_t rank = -1;
};

struct IndividualScore {
    std::string userId;
    int32_t score = 0;
};

struct ScoreEndMatch {
    std::vector<IndividualScore> scores;
};

struct BanUserJson {
    std::string id;
    bool isBanned = true;
};

struct DisableAccountJson {
    std::string id;
    bool isActive = false;
};

struct Version {
    std::string version;
};

struct VersionDto {
    std::string version;
};

struct RankingPlayer {
    int32_t id = 0;
    int32_t rank = 0;
    int32_t score = 0;
    std::string username;
};

struct Ranking {
    std::vector<RankingPlayer> players;
    int32_t total = 0;
    RankingPlayer me;
};

// ---- Match energy ----

struct UpdateEnergyJson {
    std::string UserId;
    int32_t CurrentHour = 0;
};

struct DecreaseEnergyJson {
    std::string UserId;
};

struct IncreaseEnergyJson {
    std::string UserId;
    int32_t Count = 0;
};

struct EnergyJson {
    int32_t EnergyCount = 0;
    std::string TimeForEnergy;
};

}  // namespace services

#define SERVICES_RECORD(R, ...)                                  \
    template <>                                                  \
    struct services::JsonRecord<services::R> {                   \
        using T = services::R;                                   \
        static constexpr std::string_view Name = #R;             \
        static constexpr auto Fields = std::tuple{__VA_ARGS__};  \
    }

SERVICES_RECORD(CustomInfoDTO, Key<T>("i", &T::i), Key<T>("n", &T::n), Key<T>("lvl", &T::lvl), Key<T>("t", &T::t),
                Key<T>("r", &T::r), Key<T>("ig", &T::ig));
SERVICES_RECORD(CustomMechInfoDTO, Key<T>("i", &T::i), Key<T>("n", &T::n), Key<T>("lvl", &T::lvl),
                Key<T>("t", &T::t), Key<T>("r", &T::r), Key<T>("ig", &T::ig), Key<T>("a", &T::a),
                Key<T>("la", &T::la), Key<T>("ra", &T::ra), Key<T>("ta", &T::ta), Key<T>("s", &T::s));
SERVICES_RECORD(VorpelsStatsDTO, Key<T>("hp", &T::hp), Key<T>("sk", &T::sk), Key<T>("sp", &T::sp),
                Key<T>("m", &T::m));
SERVICES_RECORD(VorpelInfoDTO, Key<T>("i", &T::i), Key<T>("g", &T::g), Key<T>("n", &T::n), Key<T>("c", &T::c),
                Key<T>("s", &T::s));
SERVICES_RECORD(StoredDataDTO, Key<T>("sm", &T::sm), Key<T>("afw", &T::afw), Key<T>("sp", &T::sp));
SERVICES_RECORD(MechPartsUpdateDTO, Key<T>("mp", &T::mp));
SERVICES_RECORD(UserCredentialsDTO, Key<T>("username", &T::username), Key<T>("password", &T::password));
SERVICES_RECORD(SignUpCredentialsDTO, Key<T>("username", &T::username), Key<T>("email", &T::email),
                Key<T>("password", &T::password), Key<T>("tessikAddress", &T::tessikAddress));
SERVICES_RECORD(RecoverAccount, Key<T>("email", &T::email));
SERVICES_RECORD(MessageCode, Key<T>("messageCode", &T::messageCode));
SERVICES_RECORD(AuthTokenDTO, Key<T>("id", &T::id), Key<T>("username", &T::username),
                Key<T>("accessToken", &T::accessToken), Key<T>("tessikAddress", &T::tessikAddress),
                Key<T>("isRoomManager", &T::isRoomManager));
SERVICES_RECORD(HTTPError, Key<T>("statusCode", &T::statusCode), Key<T>("message", &T::message),
                Key<T>("error", &T::error));
SERVICES_RECORD(IdentityTicket, Key<T>("ticket", &T::ticket));
SERVICES_RECORD(ConfirmedIdentity, Key<T>("id", &T::id), Key<T>("username", &T::username),
                Key<T>("isRoomManager", &T::isRoomManager));
SERVICES_RECORD(IdForMMR, Key<T>("id", &T::id));
SERVICES_RECORD(StoredDataOfUser, Key<T>("id", &T::id));
SERVICES_RECORD(MMROfId, Key<T>("id", &T::id), Key<T>("score", &T::score), Key<T>("rank", &T::rank));
SERVICES_RECORD(IndividualScore, Key<T>("userId", &T::userId), Key<T>("score", &T::score));
SERVICES_RECORD(ScoreEndMatch, Key<T>("scores", &T::scores));
SERVICES_RECORD(BanUserJson, Key<T>("id", &T::id), Key<T>("isBanned", &T::isBanned));
SERVICES_RECORD(DisableAccountJson, Key<T>("id", &T::id), Key<T>("isActive", &T::isActive));
SERVICES_RECORD(Version, Key<T>("version", &T::version));
SERVICES_RECORD(VersionDto, Key<T>("version", &T::version));
SERVICES_RECORD(RankingPlayer, Key<T>("id", &T::id), Key<T>("rank", &T::rank), Key<T>("score", &T::score),
                Key<T>("username", &T::username));
SERVICES_RECORD(Ranking, Key<T>("players", &T::players), Key<T>("total", &T::total), Key<T>("me", &T::me));
SERVICES_RECORD(UpdateEnergyJson, Key<T>("UserId", &T::UserId), Key<T>("CurrentHour", &T::CurrentHour));
SERVICES_RECORD(DecreaseEnergyJson, Key<T>("UserId", &T::UserId));
SERVICES_RECORD(IncreaseEnergyJson, Key<T>("UserId", &T::UserId), Key<T>("Count", &T::Count));
SERVICES_RECORD(EnergyJson, Key<T>("EnergyCount", &T::EnergyCount), Key<T>("TimeForEnergy", &T::TimeForEnergy));

#undef SERVICES_RECORD
