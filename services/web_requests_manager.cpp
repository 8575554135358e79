/*
 * Talks to the web service for both the game client and the dedicated server. Every request goes
 * through Send, which adds the credential its route asks for and drops the reply when the asker is
 * gone; handlers turn the response into a reply, an optional or a log line. Scores, bans and
 * deactivations take another path: Enqueue stores them in the outbox and Attempt sends them, again
 * and again with growing pauses, until the service accepts or refuses them. Start must run before
 * the outbox can be used, and Pump has to be called regularly to deliver replies and start due
 * retries.
 */
#include "services/web_requests_manager.h"

#include <algorithm>
#include <system_error>

#include "config/app_configuration.h"
#include "config/developper_settings.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "mech/mech_catalogue.h"
#include "services/auth_token.h"
#include "services/service_outbox.h"

namespace services {
namespace {

// Set by Start, not by the constructor, so Instance gives null until a manager has started.
WebRequestsManager* instance = nullptr;

constexpr std::string_view ErrorWhileSending = "Error While Sending: ";

void LogSendError(const std::string& error) {
    engine::Log::Error(std::string(ErrorWhileSending) + error);
}

// Route paths are appended directly to this base, so the slash has to be there: "host/api" becomes
// "host/api/", "host/api/" stays, and an empty string becomes "/".
std::string WithTrailingSlash(std::string url) {
    if (url.empty() || url.back() != '/') url.push_back('/');
    return url;
}

// A refused login or token: the user logs in again. Wallet address and room-manager right stay as they were.
void ForgetLogin() {
    Authentication::AuthToken::AccessToken.clear();
    Authentication::AuthToken::Username.clear();
    Authentication::AuthToken::PlayerDatabaseId.clear();
}

// Any 4xx status counts, 401 and 404 alike: the service answered and turned the request down. A
// 503 or a response that did not complete gives false, and the outbox tries again later.
bool IsPermanentRefusal(const HttpResponse& response) {
    return response.Completed && response.Status >= 400 && response.Status < 500;
}

}  // namespace

// The in-memory side of an outbox row, keyed by the row's id in _scheduled. The row holds what to
// send, this holds when to send it and whom to tell. It is lost on a restart, when Start builds a
// new one for each row still pending.
struct WebRequestsManager::Scheduled {
    std::chrono::steady_clock::time_point Due;
    // Zero until the first failure, which tells Attempt to begin with the first retry delay
    // instead of doubling.
    std::chrono::milliseconds Delay{0};
    // Set while a reply is awaited, so PumpOutbox does not send the same entry twice.
    bool InFlight = false;
    // True once the asker has had its one outcome, or when there is nobody to tell.
    bool Reported = false;
    Asker AskedBy;
    std::function<void(DeliveryOutcome)> Done;
};

WebRequestsManager::WebRequestsManager(bool isHeadless, std::string applicationVersion)
    : _isHeadless(isHeadless), _settingsGiven(false), _applicationVersion(std::move(applicationVersion)) {}

WebRequestsManager::WebRequestsManager(bool isHeadless, std::string applicationVersion, WebServiceSettings settings)
    : _isHeadless(isHeadless),
      _settingsGiven(true),
      _applicationVersion(std::move(applicationVersion)),
      _settings(std::move(settings)) {}

WebRequestsManager::~WebRequestsManager() {
    // A later manager may have started and taken the place; its registration must survive the end
    // of this one.
    if (instance == this) instance = nullptr;
}

WebRequestsManager* WebRequestsManager::Instance() {
    return instance;
}

// Fills the settings from the configuration, with each missing property leaving the default in
// place. An internal build talks to the development address, any other to the production one. Used
// only when the constructor was given no settings.
void WebRequestsManager::ReadSettings() {
    const config::AppConfiguration* configuration = config::AppConfiguration::Instance();
    const config::DevelopperSettings* developer = config::DevelopperSettings::Instance();
    const bool internal = developer != nullptr && developer->IsInternalApk;
    if (configuration != nullptr) {
        const std::string_view urlKey = internal ? DevelopmentUrlProperty : ProductionUrlProperty;
        if (auto url = configuration->GetProperty(urlKey); url && !url->empty()) {
            _settings.BaseUrl = *url;
        } else {
            engine::Log::Warning("Property \"" + std::string(urlKey) + "\" is missing: using " + _settings.BaseUrl);
        }
        if (auto caFile = configuration->GetProperty(CaFileProperty); caFile && !caFile->empty()) {
            _settings.Http.CaFile = *caFile;
        }
        // The server key is read by the dedicated server alone.
        if (_isHeadless) {
            _settings.ApiKey = configuration->GetProperty(config::AppConfiguration::ApiKeyProperty).value_or("");
        }
    }
    _settings.DataFolder = engine::AppDataDir();
}

// Makes this manager the current one, creates the HTTP client and, on the dedicated server only,
// opens the outbox and reloads its pending rows. A missing key or an outbox that fails to open
// sets _startFailed instead of throwing; a missing key does not keep the outbox from being opened.
void WebRequestsManager::Start() {
    instance = this;
    if (!_settingsGiven) ReadSettings();
    // Applies to settings handed to the constructor as well, so a client does not hold a server
    // key whatever it was given. Send then refuses ServerKey routes.
    if (!_isHeadless) _settings.ApiKey.clear();
    _settings.BaseUrl = WithTrailingSlash(_settings.BaseUrl);
    _http = std::make_unique<HttpClient>(_settings.Http);
    if (!_isHeadless) return;

    if (_settings.ApiKey.empty()) {
        const config::AppConfiguration* configuration = config::AppConfiguration::Instance();
        engine::Log::Error("Property \"" + std::string(config::AppConfiguration::ApiKeyProperty) +
                           "\" is missing or empty" +
                           (configuration ? " in " + configuration->FilePath().string() : std::string()) +
                           ": the server cannot reach the web service");
        _startFailed = true;
    }
    try {
        // A folder that cannot be created is not reported here; opening the database inside it
        // fails next, and the catch below logs that.
        std::error_code ignored;
        std::filesystem::create_directories(_settings.DataFolder, ignored);
        _outbox = std::make_unique<ServiceOutbox>(_settings.DataFolder / ServiceOutbox::FileName);
        // Left over from an earlier run: due at once.
        for (const OutboxEntry& entry : _outbox->Pending()) {
            auto scheduled = std::make_unique<Scheduled>();
            scheduled->Due = std::chrono::steady_clock::now();
            // Whoever queued the entry belonged to the earlier run, so no outcome is to be
            // reported. Done stays empty as well.
            scheduled->Reported = true;
            _scheduled.emplace(entry.Id, std::move(scheduled));
        }
        if (!_scheduled.empty()) {
            engine::Log::Info("Outbox: " + std::to_string(_scheduled.size()) + " request(s) left to deliver");
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Outbox cannot open: ") + e.what());
        _startFailed = true;
    }
    // The server announces its version only after a complete start.
    if (!_startFailed) RequestUpdateVersion();
}

void WebRequestsManager::Update() {
    Pump();
}

// One round: first the completions queued since the last round, then the retries that are due,
// then the HTTP client's finished requests. Does nothing before a client exists.
void WebRequestsManager::Pump() {
    if (!_http) return;
    // The list is moved out first because a completion may call Send or Enqueue and add to
    // _deferred. Such additions wait for the next round, and the loop's iterators stay valid.
    auto deferred = std::move(_deferred);
    _deferred.clear();
    for (auto& completion : deferred) {
        engine::Guard("web reply handler", completion);
    }
    PumpOutbox();
    _http->Poll();
}

// Counts the requests of the HTTP client plus the queued local refusals. Outbox entries that are
// waiting for their next retry are not included.
std::size_t WebRequestsManager::InFlight() const {
    return (_http ? _http->InFlight() : 0) + _deferred.size();
}

// Builds the HTTP request for a route: base address plus path, the JSON content type, the
// credential, the extra headers and the body, if there is one. The handler is wrapped so that it
// runs only while its asker still exists. The returned handle belongs to the request, or to the
// queued refusal when the server key is missing.
RequestHandle WebRequestsManager::Send(const Route& route, std::optional<std::string> body, Asker asker,
                                       std::function<void(const HttpResponse&)> handle,
                                       std::vector<std::pair<std::string, std::string>> extraHeaders) {
    // Reached before Start, or by a test's world that never ran a frame: the client is made here.
    if (!_http) _http = std::make_unique<HttpClient>(_settings.Http);
    // Taken before sending, since afterwards "no asker was given" and "the asker has gone" must be
    // told apart. A request sent with {} has no token and its handler always runs; one with a
    // token runs only while that asker is valid.
    const bool hadAsker = asker.Token() != nullptr;
    auto guarded = [asker, hadAsker, handle = std::move(handle)](const HttpResponse& response) {
        if (hadAsker && !asker.Valid()) return;  // the asker is gone: nothing of it is touched
        handle(response);
    };

    // Without the key the request is not sent. The refusal is queued for the next Pump rather than
    // reported here, so the caller has its handle before its handler runs, just as with a real
    // reply.
    if (route.Auth == Credential::ServerKey && _settings.ApiKey.empty()) {
        engine::Log::Error(std::string(route.Path) + " needs the server key, which only the dedicated server holds");
        // Shared by the handle and the queued completion: once the flag is true, the completion
        // returns without calling the handler.
        auto cancelled = std::make_shared<bool>(false);
        _deferred.push_back([cancelled, guarded] {
            if (*cancelled) return;
            HttpResponse refused;
            refused.Error = "no server key in this process";
            guarded(refused);
        });
        return RequestHandle(cancelled);
    }

    HttpRequest request;
    request.Method = std::string(route.Method);
    request.Url = _settings.BaseUrl + std::string(route.Path);
    request.Headers.emplace_back("Content-Type", "application/json");
    if (route.Auth == Credential::Bearer) {
        // The token is read at the moment of sending, so a request made after a new login carries
        // the new token, while one already sent keeps the old.
        request.Headers.emplace_back("Authorization", "Bearer " + Authentication::AuthToken::AccessToken);
    } else if (route.Auth == Credential::ServerKey) {
        request.Headers.emplace_back(std::string(ApiKeyHeader), _settings.ApiKey);
    }
    for (auto& header : extraHeaders) request.Headers.push_back(std::move(header));
    // No body and an empty body are different things: HasBody is set for an empty string too, and
    // only nullopt leaves it unset.
    if (body) {
        request.Body = std::move(*body);
        request.HasBody = true;
    }
    return _http->Send(std::move(request), std::move(guarded));
}

// Sorts a response into four outcomes: success, 401 as bad credentials, 400 as refused, and the
// rest as failed, such as a 404, a 500 or a connection that broke. Text and Error are copied in
// every case, so a handler can still show the service's own words.
WebReply WebRequestsManager::ToReply(const HttpResponse& response) {
    WebReply reply;
    reply.Status = response.Status;
    reply.Text = response.Body;
    reply.Error = response.Error;
    if (response.Succeeded()) {
        reply.Outcome = WebOutcome::Success;
    } else if (response.Completed && response.Status == 401) {
        reply.Outcome = WebOutcome::BadCredentials;
    } else if (response.Completed && response.Status == 400) {
        reply.Outcome = WebOutcome::Refused;
    } else {
        reply.Outcome = WebOutcome::Failed;
    }
    return reply;
}

// The reply logged as received, or its error as a send error.
WebReply WebRequestsManager::LoggedReply(const HttpResponse& response) {
    WebReply reply = ToReply(response);
    if (reply.Outcome == WebOutcome::Success) {
        engine::Log::Info("Received: " + reply.Text);
    } else {
        LogSendError(reply.Error);
    }
    return reply;
}

// ---- Accounts ----

RequestHandle WebRequestsManager::LogIn(const std::string& username, const std::string& password, Asker asker,
                                        std::function<void(const WebReply&)> done) {
    // Handler outcomes are narrowed to three: a 400 is reported as Failed, because a login has no
    // use for Refused. Storing the token of a successful reply is left to done, which gets it in
    // Text.
    UserCredentialsDTO body{username, password};
    return Send({"POST", LoginUrl, Credential::None}, WriteRecord(body), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    WebReply reply = ToReply(response);
                    // The reply holds the access token: it is never logged.
                    if (reply.Outcome == WebOutcome::BadCredentials) ForgetLogin();
                    if (reply.Outcome != WebOutcome::Success && reply.Outcome != WebOutcome::BadCredentials) {
                        LogSendError(reply.Error);
                        reply.Outcome = WebOutcome::Failed;
                    }
                    if (done) done(reply);
                });
}

RequestHandle WebRequestsManager::SignUp(const std::string& username, const std::string& password,
                                         const std::string& email, Asker asker,
                                         std::function<void(const WebReply&)> done) {
    // Blanks around the name are cut, inner ones stay: "  Red Fox " is sent as "Red Fox", and a
    // name of blanks only becomes empty. Email and password go out exactly as typed.
    auto trimmed = username;
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    trimmed.erase(trimmed.begin(), std::find_if_not(trimmed.begin(), trimmed.end(), isBlank));
    // The reverse search stops at the last character that is not blank; base() points just behind
    // it, which is where the erase begins.
    trimmed.erase(std::find_if_not(trimmed.rbegin(), trimmed.rend(), isBlank).base(), trimmed.end());
    SignUpCredentialsDTO body{trimmed, email, password, ""};
    return Send({"POST", SignUpUrl, Credential::None}, WriteRecord(body), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    WebReply reply = ToReply(response);
                    if (reply.Outcome == WebOutcome::Success) {
                        engine::Log::Info("Received: " + reply.Text);
                    } else if (reply.Outcome == WebOutcome::Refused) {
                        // A 400 is an answer for the user, such as a rejected sign-up, so it keeps
                        // its Refused outcome and is logged as information, not as an error.
                        engine::Log::Info(reply.Text);
                    } else {
                        reply.Outcome = WebOutcome::Failed;
                    }
                    if (done) done(reply);
                });
}

RequestHandle WebRequestsManager::RecoverAccount(const std::string& email, Asker asker,
                                                 std::function<void(const WebReply&)> done) {
    // The record needs its namespace here, because inside the class the plain name means this
    // method.
    return Send({"POST", RecoverAccountUrl, Credential::None}, WriteRecord(services::RecoverAccount{email}), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    WebReply reply = LoggedReply(response);
                    if (reply.Outcome != WebOutcome::Success) reply.Outcome = WebOutcome::Failed;
                    if (done) done(reply);
                });
}

// Passes the raw reply text to done and changes no stored data itself; ReplaceStoredData does that
// conversion. A 401 means the token is no longer accepted, so the login is forgotten and the
// outcome stays BadCredentials.
RequestHandle WebRequestsManager::GetUserAssets(Asker asker, std::function<void(const WebReply&)> done) {
    return Send({"GET", GetAssetsUrl, Credential::Bearer}, std::nullopt, asker,
                [done = std::move(done)](const HttpResponse& response) {
                    WebReply reply = LoggedReply(response);
                    if (reply.Outcome == WebOutcome::BadCredentials) {
                        ForgetLogin();
                    } else if (reply.Outcome != WebOutcome::Success) {
                        reply.Outcome = WebOutcome::Failed;
                    }
                    if (done) done(reply);
                });
}

// Tells four cases apart: the request failed, the reply was empty, it could not be read, or it
// held a version. Only the last fills reply.Version. Comparing it with the running version is up
// to done.
RequestHandle WebRequestsManager::CheckVersion(Asker asker, std::function<void(const VersionReply&)> done) {
    return Send({"GET", CheckVersionUrl, Credential::Bearer}, std::nullopt, asker,
                [done = std::move(done)](const HttpResponse& response) {
                    VersionReply reply;
                    if (!response.Succeeded()) {
                        LogSendError(response.Error);
                        reply.Outcome = VersionOutcome::Failed;
                    } else if (response.Body.empty()) {
                        reply.Outcome = VersionOutcome::EmptyReply;
                    } else if (std::string error; auto version = ReadRecord<Version>(response.Body, &error)) {
                        reply.Outcome = VersionOutcome::Version;
                        reply.Version = version->version;
                    } else {
                        engine::Log::Error(error);
                        reply.Outcome = VersionOutcome::Unreadable;
                    }
                    if (done) done(reply);
                });
}

RequestHandle WebRequestsManager::OpenRanking(Asker asker, std::function<void(const WebReply&)> done) {
    return Send({"GET", RankingUrl, Credential::Bearer}, std::nullopt, asker,
                [done = std::move(done)](const HttpResponse& response) {
                    if (done) done(ToReply(response));
                });
}

// Sent without an asker or a callback: the outcome shows only in the log, and only when saving
// failed.
void WebRequestsManager::RequestSaveCustomMech(const mech::CustomMechInfo& mech) {
    std::string body = WriteRecord(CustomMechInfoDTO(mech));
    engine::Log::Info(body);
    Send({"POST", SaveCustomMech, Credential::Bearer}, std::move(body), {}, [](const HttpResponse& response) {
        if (!response.Succeeded()) LogSendError(response.Error);
    });
}

// Asks for a ticket that proves this client's identity to a game server, which redeems it with
// RedeemIdentityTicket. The body is an empty JSON object, since the bearer token already says who
// is asking.
RequestHandle WebRequestsManager::RequestIdentityTicket(Asker asker,
                                                        std::function<void(std::optional<std::string>)> done) {
    return Send({"POST", IdentityTicketUrl, Credential::Bearer}, std::string("{}"), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    std::optional<std::string> ticket;
                    if (!response.Succeeded()) {
                        LogSendError(response.Error);
                    } else if (std::string error; auto reply = ReadRecord<IdentityTicket>(response.Body, &error)) {
                        // An empty ticket counts as none, so done gets either a usable string or
                        // nullopt and needs no second check.
                        if (!reply->ticket.empty()) ticket = std::move(reply->ticket);
                    } else {
                        engine::Log::Error(error);
                    }
                    if (done) done(std::move(ticket));
                });
}

// Used by both sides, so the credential depends on the process: the same route is called with the
// server key on the dedicated server and with the user's token in the client. done gets nullopt
// when the request failed or its reply could not be read.
RequestHandle WebRequestsManager::RefreshEnergy(const std::string& userId, int32_t currentHour, Asker asker,
                                                std::function<void(std::optional<EnergyJson>)> done) {
    // The client proves itself with its token; a server asks with its key.
    const Credential credential = _isHeadless ? Credential::ServerKey : Credential::Bearer;
    return Send({"POST", EnergyUpdateUrl, credential}, WriteRecord(UpdateEnergyJson{userId, currentHour}), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    std::optional<EnergyJson> energy;
                    if (!response.Succeeded()) {
                        LogSendError(response.Error);
                    } else if (std::string error; auto reply = ReadRecord<EnergyJson>(response.Body, &error)) {
                        engine::Log::Info("<color=green>Energy updated Successfully</color>");
                        engine::Log::Info(response.Body);
                        energy = std::move(reply);
                    } else {
                        LogSendError(error);
                    }
                    if (done) done(std::move(energy));
                });
}

// ---- Server ----

RequestHandle WebRequestsManager::RedeemIdentityTicket(const std::string& ticket, Asker asker,
                                                       std::function<void(std::optional<ConfirmedIdentity>)> done) {
    return Send({"POST", RedeemTicketUrl, Credential::ServerKey}, WriteRecord(IdentityTicket{ticket}), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    std::optional<ConfirmedIdentity> identity;
                    if (!response.Succeeded()) {
                        LogSendError(response.Error);
                    } else if (std::string error; auto reply = ReadRecord<ConfirmedIdentity>(response.Body, &error)) {
                        if (!reply->id.empty()) identity = std::move(reply);
                    } else {
                        engine::Log::Error(error);
                    }
                    if (done) done(std::move(identity));
                });
}

// Asks for one player's rating, with the id in the body of a GET request.
RequestHandle WebRequestsManager::GetMMR(const std::string& playerDatabaseId, Asker asker,
                                         std::function<void(std::optional<MMROfId>)> done) {
    return Send({"GET", IdForScoreURL, Credential::ServerKey}, WriteRecord(IdForMMR{playerDatabaseId}), asker,
                [done = std::move(done), playerDatabaseId](const HttpResponse& response) {
                    std::optional<MMROfId> mmr;
                    if (!response.Succeeded()) {
                        LogSendError(response.Error);
                    } else if (response.Body.empty()) {
                        // A successful but empty reply is not a failure: the player gets score 0
                        // and rank -1, the record's own defaults. nullopt is kept for failed
                        // requests and unreadable replies.
                        mmr = MMROfId{playerDatabaseId, 0, -1};
                    } else if (std::string error; auto reply = ReadRecord<MMROfId>(response.Body, &error)) {
                        mmr = std::move(reply);
                    } else {
                        engine::Log::Error(error);
                    }
                    if (done) done(std::move(mmr));
                });
}

// Fetches another player's garage for the server. Unlike ReplaceStoredData it leaves the shared
// stored data alone and hands the converted copy to done; nullopt means failure, while a player
// without parts gives an empty result.
RequestHandle WebRequestsManager::GetStoredDataOfUser(const std::string& playerDatabaseId, Asker asker,
                                                      std::function<void(std::optional<mech::StoredData>)> done) {
    return Send({"POST", StoredDataOfUserUrl, Credential::ServerKey}, WriteRecord(StoredDataOfUser{playerDatabaseId}),
                asker, [done = std::move(done)](const HttpResponse& response) {
                    std::optional<mech::StoredData> stored;
                    if (!response.Succeeded()) {
                        LogSendError(response.Error);
                    } else if (std::string error; auto reply = ReadRecord<StoredDataDTO>(response.Body, &error)) {
                        stored = reply->ToStoredData();
                    } else {
                        engine::Log::Error(error);
                    }
                    if (done) done(std::move(stored));
                });
}

RequestHandle WebRequestsManager::SavePartsDB(const MechPartsUpdateDTO& parts, Asker asker,
                                              std::function<void(bool)> done) {
    std::string body = WriteRecord(parts);
    engine::Log::Info(body);
    return Send({"POST", UpdatePartsDB, Credential::ServerKey}, std::move(body), asker,
                [done = std::move(done)](const HttpResponse& response) {
                    if (response.Succeeded()) {
                        engine::Log::Info("<color=green>Parts uploaded Successfully</color>");
                    } else {
                        LogSendError(response.Error);
                    }
                    if (done) done(response.Succeeded());
                });
}

// Posts the running version to the same address that CheckVersion reads from. Start calls it on
// the server; nothing waits for the reply, and only a failure is logged.
RequestHandle WebRequestsManager::RequestUpdateVersion() {
    engine::Log::Info(_applicationVersion);
    return Send({"POST", CheckVersionUrl, Credential::ServerKey}, WriteRecord(VersionDto{_applicationVersion}), {},
                [](const HttpResponse& response) {
                    if (!response.Succeeded()) LogSendError(response.Error);
                });
}

// Sent once and directly, not through the outbox: when it fails, the failure is logged and the
// change is not tried again.
RequestHandle WebRequestsManager::DecreaseEnergy(const std::string& userId) {
    return Send({"POST", EnergyDecreaseUrl, Credential::ServerKey}, WriteRecord(DecreaseEnergyJson{userId}), {},
                [](const HttpResponse& response) {
                    if (response.Succeeded()) {
                        engine::Log::Info("<color=green>Energy decreased Successfully</color>");
                    } else {
                        LogSendError(response.Error);
                    }
                });
}

RequestHandle WebRequestsManager::IncreaseEnergy(const std::string& userId, int32_t count) {
    return Send({"POST", EnergyIncreaseUrl, Credential::ServerKey}, WriteRecord(IncreaseEnergyJson{userId, count}),
                {}, [](const HttpResponse& response) {
                    if (response.Succeeded()) {
                        engine::Log::Info("<color=green>Energy increased Successfully</color>");
                    } else {
                        LogSendError(response.Error);
                    }
                });
}

// Collects the scores of the living and then the dead players into one request and queues it. The
// match id serves twice, as the match-id header and as the label. With only bots in the match an
// empty score list is still queued.
void WebRequestsManager::UploadRanking(const std::string& matchId,
                                       const std::vector<mech::PlayerInGameStats>& livingPlayers,
                                       const std::vector<mech::PlayerInGameStats>& deadPlayers, Asker asker,
                                       std::function<void(DeliveryOutcome)> done) {
    ScoreEndMatch scores;
    for (const auto* list : {&livingPlayers, &deadPlayers}) {
        for (const mech::PlayerInGameStats& record : *list) {
            // Bots share one reserved id and have no account to score.
            if (record.Id == mech::PlayerInGameStats::BotId) continue;
            scores.scores.push_back(IndividualScore{record.Id, record.Score});
        }
    }
    Enqueue("score", UploadRankingUrl, WriteRecord(scores), matchId, matchId, asker, std::move(done));
}

void WebRequestsManager::BanPlayer(const std::string& playerDatabaseId, const std::string& playerName) {
    // An empty match id means Attempt adds no match-id header. The name is only for the log line;
    // the service identifies the player by the database id.
    Enqueue("ban", BanUserUrl, WriteRecord(BanUserJson{playerDatabaseId, true}), "", playerName, {}, {});
}

void WebRequestsManager::DisableAccount(const std::string& playerDatabaseId, const std::string& playerName) {
    Enqueue("deactivate", DisableAccountUrl, WriteRecord(DisableAccountJson{playerDatabaseId, false}), "",
            playerName, {}, {});
}

// ---- The outbox ----

void WebRequestsManager::Enqueue(const std::string& kind, std::string_view path, std::string body,
                                 std::string matchId, std::string label, Asker asker,
                                 std::function<void(DeliveryOutcome)> done) {
    const bool hadAsker = asker.Token() != nullptr;
    // Like Send, this remembers whether an asker was given, so a callback is skipped once its
    // asker is gone. Delivery itself does not depend on the asker: the entry is still sent and
    // retried.
    auto report = [asker, hadAsker, done = std::move(done)](DeliveryOutcome outcome) {
        if (!done || (hadAsker && !asker.Valid())) return;
        done(outcome);
    };
    if (!_outbox) {
        engine::Log::Error(std::string(path) + " needs the server's outbox, which only the dedicated server opens");
        _deferred.push_back([report] { report(DeliveryOutcome::Refused); });
        return;
    }
    OutboxEntry entry;
    entry.Kind = kind;
    entry.Path = std::string(path);
    entry.Body = std::move(body);
    entry.MatchId = std::move(matchId);
    entry.Label = std::move(label);
    _outbox->Add(entry);
    auto scheduled = std::make_unique<Scheduled>();
    scheduled->Due = std::chrono::steady_clock::now();
    scheduled->Done = std::move(report);
    // The schedule entry must exist before Attempt, which looks the id up and returns without
    // sending when it is missing.
    _scheduled.emplace(entry.Id, std::move(scheduled));
    Attempt(entry.Id);
}

// Starts every entry whose time has come and that is not already waiting for a reply.
void WebRequestsManager::PumpOutbox() {
    if (_scheduled.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    // The ids are collected first because Attempt can erase from _scheduled, which would break the
    // loop over it.
    std::vector<int64_t> due;
    for (const auto& [id, scheduled] : _scheduled) {
        if (!scheduled->InFlight && scheduled->Due <= now) due.push_back(id);
    }
    for (int64_t id : due) Attempt(id);
}

// Sends one entry and settles it when the reply comes. Success deletes the row, a 4xx marks it
// refused, and anything else counts the attempt and sets the next due time. The body is read from
// the database each time, so a retry sends exactly what was stored. Since the row goes only after
// the reply, a process that ends in between sends the request again after its restart.
void WebRequestsManager::Attempt(int64_t id) {
    const auto found = _scheduled.find(id);
    if (found == _scheduled.end() || !_outbox) return;
    const std::optional<OutboxEntry> entry = _outbox->FindPending(id);
    // The row is gone or no longer pending, so its schedule entry has no purpose and is dropped.
    if (!entry) {
        _scheduled.erase(found);
        return;
    }
    found->second->InFlight = true;
    std::vector<std::pair<std::string, std::string>> headers;
    if (!entry->MatchId.empty()) headers.emplace_back(std::string(MatchIdHeader), entry->MatchId);
    const Route route{"POST", entry->Path, Credential::ServerKey};
    // No asker is passed: the reply must update the outbox even when whoever queued the request
    // has gone. The check of the asker sits in the stored callback instead.
    Send(route, entry->Body, {},
         [this, id, kind = entry->Kind, label = entry->Label](const HttpResponse& response) {
             // Looked up again by id, because the entry may have been removed while the request
             // was under way; a reference kept from before could dangle.
             const auto it = _scheduled.find(id);
             if (it == _scheduled.end()) return;
             Scheduled& scheduled = *it->second;
             scheduled.InFlight = false;
             std::optional<DeliveryOutcome> outcome;
             if (response.Succeeded()) {
                 _outbox->MarkDelivered(id);
                 if (kind == "score") {
                     engine::Log::Info("<color=green>Ranking upload Successfully</color>");
                 } else if (kind == "ban") {
                     engine::Log::Info("<color=red>User " + label + " banned succesfully</color>");
                 } else {
                     engine::Log::Info("<color=red>Disabled account of user: " + label + " successfully</color>");
                 }
                 outcome = DeliveryOutcome::Delivered;
             } else if (IsPermanentRefusal(response)) {
                 _outbox->MarkRefused(id, response.Error);
                 LogSendError(response.Error);
                 engine::Log::Error("Outbox entry " + std::to_string(id) + " (" + kind +
                                    ") refused by the web service; kept for the operator");
                 outcome = DeliveryOutcome::Refused;
             } else {
                 _outbox->RecordAttempt(id, response.Error);
                 // The pause doubles up to the cap. With a first delay of 1 s and a cap of 5 s the
                 // pauses are 1, 2, 4, 5, 5 s. They start from the first delay again after a
                 // restart, because Delay is not stored in the row.
                 scheduled.Delay = scheduled.Delay.count() == 0
                                       ? _settings.FirstRetryDelay
                                       : std::min(scheduled.Delay * 2, _settings.MaxRetryDelay);
                 scheduled.Due = std::chrono::steady_clock::now() + scheduled.Delay;
                 LogSendError(response.Error);
                 // Only the first failure is reported as Retrying; later ones leave outcome empty,
                 // so the steps below change nothing.
                 if (!scheduled.Reported) outcome = DeliveryOutcome::Retrying;
             }
             // Copied before the next two lines, which set Reported and may destroy the entry
             // along with its callback. The callback runs at most once: after a reported Retrying,
             // a later delivery shows only in the log and the outbox.
             auto done = scheduled.Reported ? nullptr : scheduled.Done;
             if (outcome) scheduled.Reported = true;
             if (outcome && *outcome != DeliveryOutcome::Retrying) _scheduled.erase(it);
             // Called last, when the schedule is settled, so the callback may queue further
             // requests without disturbing this entry.
             if (outcome && done) done(*outcome);
         },
         std::move(headers));
}

// Lists the catalogue's available parts for SavePartsDB, in the order bodies, right arms, left
// arms, shoulders, tails. Each goes out with level 1 and database id 0, as the CustomInfoDTO
// constructor sets them.
MechPartsUpdateDTO BuildPartsUpdate(const mech::MechCatalogue& catalogue) {
    MechPartsUpdateDTO update;
    // entries is a pointer to the member that holds a group's parts, so one loop serves five group
    // types whose lists have different names.
    const auto add = [&](const auto& groups, auto entries) {
        for (const auto& group : groups) {
            for (const auto& entry : group.*entries) {
                // Empty slots and parts not marked available are left out. The null check has to
                // come first, since the entry is dereferenced right after it.
                if (entry && entry->Available) update.mp.emplace_back(*entry->ToCustomInfo(), entry->Name);
            }
        }
    };
    add(catalogue.MechBodyDb.BodysByRace, &mech::Bodys::Body);
    add(catalogue.RightArmDb.RightArms, &mech::RightArms::RightArm);
    add(catalogue.LeftArmDb.LeftArmsByRace, &mech::LeftArms::LeftArm);
    add(catalogue.ShouldersDb.ShouldersByRace, &mech::Shoulders::Shoulder);
    add(catalogue.TailDb.Tails, &mech::TailArms::Tails);
    return update;
}

}  // namespace services
