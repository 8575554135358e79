#pragma once
// The one client of the game's web service, for both roles. Every operation
// returns at once; its reply is handled inside a later frame on the main
// thread. A completion is skipped when the asker it names is gone, and a
// RequestHandle cancels it outright.
//
// Credentials: the client sends its login token; only the dedicated server
// reads the server key and sends it. Operations that need the key fail at once
// in the client role, without a request.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "mech/mech_saver.h"
#include "mech/player_in_game_stats.h"
#include "services/http_client.h"
#include "services/transfer_records.h"

namespace mech {
class MechCatalogue;
}

namespace services {

class ServiceOutbox;

// Who asked: the completion runs only while it lives. An empty Ref means no asker.
using Asker = engine::Ref<engine::Component>;

enum class WebOutcome {
    Success,
    BadCredentials,  // 401
    Refused,         // 400
    Failed,          // any other failure: no connection, a time-out, another status
};

struct WebReply {
    WebOutcome Outcome = WebOutcome::Failed;
    long Status = 0;
    std::string Text;   // the reply body
    std::string Error;  // the client's description of a failure
};

enum class VersionOutcome { Version, EmptyReply, Unreadable, Failed };
struct VersionReply {
    VersionOutcome Outcome = VersionOutcome::Failed;
    std::string Version;
};

// What became of a request that goes through the outbox, at its first attempt.
enum class DeliveryOutcome {
    Delivered,
    Retrying,  // kept and sent again until the service takes it
    Refused,   // the service answered 4xx: kept for the operator, not sent again
};

struct WebServiceSettings {
    std::string BaseUrl = "http://127.0.0.1:8440/";
    HttpSettings Http;
    // Only a dedicated server has one; empty in the client role.
    std::string ApiKey;
    // Folder of the durable outbox (server role).
    std::filesystem::path DataFolder;
    std::chrono::milliseconds FirstRetryDelay{1000};
    std::chrono::milliseconds MaxRetryDelay{60000};
};

class WebRequestsManager : public engine::Component, public mech::IMechSaver {
public:
    // Paths below BaseUrl.
    static constexpr std::string_view LoginUrl = "auth/login";
    static constexpr std::string_view SignUpUrl = "auth/signup";
    static constexpr std::string_view GetAssetsUrl = "stored-data";
    static constexpr std::string_view SaveCustomMech = "stored-data/mech/update";
    static constexpr std::string_view UpdatePartsDB = "stored-data/part/update";
    static constexpr std::string_view RecoverAccountUrl = "auth/password-recovery";
    static constexpr std::string_view RankingUrl = "ranking?start=0&end=20";
    static constexpr std::string_view IdForScoreURL = "ranking/mmr";
    static constexpr std::string_view UploadRankingUrl = "ranking/score";
    static constexpr std::string_view BanUserUrl = "users/ban-user";
    static constexpr std::string_view CheckVersionUrl = "version";
    static constexpr std::string_view DisableAccountUrl = "users/deactivate-user";
    static constexpr std::string_view EnergyUpdateUrl = "energy/update";
    static constexpr std::string_view EnergyDecreaseUrl = "energy/decrease";
    static constexpr std::string_view EnergyIncreaseUrl = "energy/increase";
    static constexpr std::string_view IdentityTicketUrl = "auth/identity-ticket";
    static constexpr std::string_view RedeemTicketUrl = "auth/identity-ticket/redeem";
    static constexpr std::string_view StoredDataOfUserUrl = "stored-data/user";

    static constexpr std::string_view ApiKeyHeader = "server-api-key";
    // Names the match of a score upload, so the service counts a match once however often it arrives.
    static constexpr std::string_view MatchIdHeader = "match-id";

    // Configuration keys of the base address (development and production) and an extra certificate authority.
    static constexpr std::string_view ProductionUrlProperty = "webServiceUrl";
    static constexpr std::string_view DevelopmentUrlProperty = "webServiceDevelopmentUrl";
    static constexpr std::string_view CaFileProperty = "webServiceCaFile";

    // Settings from the configuration and developer settings, at Start.
    WebRequestsManager(bool isHeadless, std::string applicationVersion);
    // Settings given outright (tests, tools); Start reads no configuration.
    WebRequestsManager(bool isHeadless, std::string applicationVersion, WebServiceSettings settings);
    ~WebRequestsManager() override;

    static WebRequestsManager* Instance();

    // Reads the settings, opens the outbox on a server and publishes the version there.
    void Start() override;
    // Moves every request on and runs the completions; never blocks.
    void Update() override;
    // The same, for callers outside a world's frame.
    void Pump();
    bool StartFailed() const { return _startFailed; }
    const WebServiceSettings& Settings() const { return _settings; }
    std::size_t InFlight() const;

    // ---- Accounts (client) ----
    RequestHandle LogIn(const std::string& username, const std::string& password, Asker asker,
                        std::function<void(const WebReply&)> done);
    RequestHandle SignUp(const std::string& username, const std::string& password, const std::string& email,
                         Asker asker, std::function<void(const WebReply&)> done);
    RequestHandle RecoverAccount(const std::string& email, Asker asker, std::function<void(const WebReply&)> done);
    // 401 also clears the login token.
    RequestHandle GetUserAssets(Asker asker, std::function<void(const WebReply&)> done);
    RequestHandle CheckVersion(Asker asker, std::function<void(const VersionReply&)> done);
    RequestHandle OpenRanking(Asker asker, std::function<void(const WebReply&)> done);
    void RequestSaveCustomMech(const mech::CustomMechInfo& mech) override;
    // A single-use ticket the client hands the game server in place of its token.
    RequestHandle RequestIdentityTicket(Asker asker, std::function<void(std::optional<std::string>)> done);
    // The client's own energy counter, refreshed with its login token.
    RequestHandle RefreshEnergy(const std::string& userId, int32_t currentHour, Asker asker,
                                std::function<void(std::optional<EnergyJson>)> done);

    // ---- Server ----
    // The user behind a ticket, as the service confirms it; nothing when the ticket is unknown, used or expired.
    RequestHandle RedeemIdentityTicket(const std::string& ticket, Asker asker,
                                       std::function<void(std::optional<ConfirmedIdentity>)> done);
    // The player's rating; nothing on failure (the player is then disconnected). An empty reply is 0 / -1.
    RequestHandle GetMMR(const std::string& playerDatabaseId, Asker asker,
                         std::function<void(std::optional<MMROfId>)> done);
    // A player's stored mechs, creatures and parts, by the identity the service confirmed; nothing on failure or
    // when the reply cannot be read whole.
    RequestHandle GetStoredDataOfUser(const std::string& playerDatabaseId, Asker asker,
                                      std::function<void(std::optional<mech::StoredData>)> done);
    RequestHandle SavePartsDB(const MechPartsUpdateDTO& parts, Asker asker, std::function<void(bool)> done);
    RequestHandle RequestUpdateVersion();
    // One energy point of the confirmed user, spent by the service.
    RequestHandle DecreaseEnergy(const std::string& userId);
    RequestHandle IncreaseEnergy(const std::string& userId, int32_t count);
    // Scores of humans only (bots carry "-1"), living then dead, each in list order; kept until delivered.
    void UploadRanking(const std::string& matchId, const std::vector<mech::PlayerInGameStats>& livingPlayers,
                       const std::vector<mech::PlayerInGameStats>& deadPlayers, Asker asker,
                       std::function<void(DeliveryOutcome)> done);
    void BanPlayer(const std::string& playerDatabaseId, const std::string& playerName);
    void DisableAccount(const std::string& playerDatabaseId, const std::string& playerName);
    // Entries waiting for delivery or refused.
    const ServiceOutbox* Outbox() const { return _outbox.get(); }

private:
    enum class Credential { None, Bearer, ServerKey };
    struct Route {
        std::string_view Method;
        std::string_view Path;
        Credential Auth;
    };
    struct Scheduled;

    RequestHandle Send(const Route& route, std::optional<std::string> body, Asker asker,
                       std::function<void(const HttpResponse&)> handle, std::vector<std::pair<std::string, std::string>> extraHeaders = {});
    void Enqueue(const std::string& kind, std::string_view path, std::string body, std::string matchId,
                 std::string label, Asker asker, std::function<void(DeliveryOutcome)> done);
    void PumpOutbox();
    void Attempt(int64_t id);
    void ReadSettings();
    static WebReply ToReply(const HttpResponse& response);
    static WebReply LoggedReply(const HttpResponse& response);

    bool _isHeadless;
    bool _settingsGiven;
    bool _startFailed = false;
    std::string _applicationVersion;
    WebServiceSettings _settings;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<ServiceOutbox> _outbox;
    std::map<int64_t, std::unique_ptr<Scheduled>> _scheduled;
    // Completions of requests refused before sending, run at the next pump like any other.
    std::vector<std::function<void()>> _deferred;
};

// The catalogue's available parts in the order the service expects: bodies,
// right arms, left arms, shoulders, tails; races in order, entries in order.
MechPartsUpdateDTO BuildPartsUpdate(const mech::MechCatalogue& catalogue);

}  // namespace services
