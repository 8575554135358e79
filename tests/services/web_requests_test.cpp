// The game's web client against the real stand-in on 127.0.0.1.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>

#include "config/app_configuration.h"
#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "mech/loadout_validation.h"
#include "mech/mech_catalogue.h"
#include "services/match_energy_controller.h"
#include "services/service_outbox.h"
#include "tests/services/service_rig.h"

namespace services {
namespace {

using testing::ServerKey;
using testing::ServiceRig;
using webservice::ServiceReply;
using webservice::ServiceRequest;

// An absent header gives nullopt and not an empty string, so a test can demand that a credential
// was not sent at all. Callers pass the names in lower case.
std::optional<std::string> Header(const ServiceRequest& request, const std::string& name) {
    const auto found = request.Headers.find(name);
    if (found == request.Headers.end()) return std::nullopt;
    return found->second;
}

// A user made through the stand-in itself, logged in.
struct User {
    // The password is kept so that a test can try to log in again later.
    std::string Id, Name, Password, Token;
};

// Calls the service directly instead of over HTTP, so it needs no running frames and leaves
// nothing in rig.Received(). The e-mail address is derived from the name, so different names give
// different addresses.
User SignUpAndLogIn(webservice::ServiceApi& api, const std::string& name, const std::string& password) {
    const ServiceReply signUp =
        api.Handle({"POST", "auth/signup", {}, WriteRecord(SignUpCredentialsDTO{name, name + "@example.org", password, ""})});
    EXPECT_EQ(signUp.Status, 200) << signUp.Body;
    const ServiceReply login = api.Handle({"POST", "auth/login", {}, WriteRecord(UserCredentialsDTO{name, password})});
    const auto token = ReadRecord<AuthTokenDTO>(login.Body);
    EXPECT_TRUE(token) << login.Body;
    // The checks above are EXPECT, since ASSERT needs a function returning void. After a failed
    // login the id and token are therefore empty and the test goes on.
    return {token ? token->id : "", name, password, token ? token->accessToken : ""};
}

// A new rig is built for each test, with its own folder, database, port and world, so users and
// matches do not carry over.
class WebRequestsTest : public ::testing::Test {
protected:
    ServiceRig rig;
};

// ---- What the service receives ----

TEST_F(WebRequestsTest, EachRoutineSendsItsMethodPathCredentialAndExactBody) {
    // Both roles live in one world and talk to one service, so their requests end up in the same
    // list.
    WebRequestsManager& client = rig.AddManager(false);
    WebRequestsManager& server = rig.AddManager(true);
    ASSERT_FALSE(server.StartFailed());
    // Anything the server sends on its own at the start must be over, or it could arrive during
    // the first case and be counted there.
    ASSERT_TRUE(rig.RunUntil([&] { return server.InFlight() == 0; }));
    Authentication::AuthToken::AccessToken = "token-for-golden";

    auto body = std::make_shared<mech::PartGenericInfo>(mech::PartTypeFilter::BODY, mech::PartRaceFilter::Beast, 3);
    // The mech has level 4, shoulder 13 and tail 14; the body expected below says lvl 1, ta 14 and
    // s 13.
    const mech::CustomMechInfo mech(8, "Ace", 4, body, "v-9", 11, 12, 13, 14);
    MechPartsUpdateDTO parts;
    parts.mp.emplace_back(mech::CustomInfo(0, 1, 21, mech::PartTypeFilter::TAIL, mech::PartRaceFilter::Bird), "Fan");
    // The bot with id "-1" is left out of the uploaded scores. The expected body lists ann from
    // the living and then bob from the dead.
    const std::vector<mech::PlayerInGameStats> living{{"12", "ann", 2, 1030, false}, {"-1", "bot", 1, 900, false}};
    const std::vector<mech::PlayerInGameStats> dead{{"13", "bob", 0, 985, false}};

    // Which credential a request must carry: none, the player's token or the server key. The
    // checks below also demand that the other one is absent.
    enum Sent { None, Bearer, Key };
    // RefreshEnergy appears in both roles because the same call sends the token from a client and
    // the key from a server. SignUp shows that blanks around the name are cut off. GetMMR is a GET
    // that still carries a body. MatchId stays null except for UploadRanking, whose match id
    // travels in a header and not in the body.
    const struct {
        const char* Name;
        std::function<void()> Invoke;
        const char* Method;
        const char* Path;
        Sent Credential;
        std::string Body;
        const char* MatchId = nullptr;
    } cases[] = {
        {"LogIn", [&] { client.LogIn("ann", "pass-word-1", {}, {}); }, "POST", "auth/login", None,
         R"({"username":"ann","password":"pass-word-1"})"},
        {"SignUp", [&] { client.SignUp("  ann \t", "pass-word-1", "ann@example.org", {}, {}); }, "POST", "auth/signup",
         None, R"({"username":"ann","email":"ann@example.org","password":"pass-word-1","tessikAddress":""})"},
        {"RecoverAccount", [&] { client.RecoverAccount("ann@example.org", {}, {}); }, "POST",
         "auth/password-recovery", None, R"({"email":"ann@example.org"})"},
        {"GetUserAssets", [&] { client.GetUserAssets({}, {}); }, "GET", "stored-data", Bearer, ""},
        {"CheckVersion", [&] { client.CheckVersion({}, {}); }, "GET", "version", Bearer, ""},
        {"OpenRanking", [&] { client.OpenRanking({}, {}); }, "GET", "ranking?start=0&end=20", Bearer, ""},
        {"SaveCustomMech", [&] { client.RequestSaveCustomMech(mech); }, "POST", "stored-data/mech/update", Bearer,
         R"({"i":8,"n":"Ace","lvl":1,"t":8,"r":1,"ig":3,"a":"v-9","la":11,"ra":12,"ta":14,"s":13})"},
        {"IdentityTicket", [&] { client.RequestIdentityTicket({}, {}); }, "POST", "auth/identity-ticket", Bearer, "{}"},
        {"RefreshEnergy (client)", [&] { client.RefreshEnergy("12", 7, {}, {}); }, "POST", "energy/update", Bearer,
         R"({"UserId":"12","CurrentHour":7})"},
        {"RefreshEnergy (server)", [&] { server.RefreshEnergy("12", 7, {}, {}); }, "POST", "energy/update", Key,
         R"({"UserId":"12","CurrentHour":7})"},
        {"RedeemIdentityTicket", [&] { server.RedeemIdentityTicket("t-1", {}, {}); }, "POST",
         "auth/identity-ticket/redeem", Key, R"({"ticket":"t-1"})"},
        {"GetMMR", [&] { server.GetMMR("12", {}, {}); }, "GET", "ranking/mmr", Key, R"({"id":"12"})"},
        {"GetStoredDataOfUser", [&] { server.GetStoredDataOfUser("12", {}, {}); }, "POST", "stored-data/user", Key,
         R"({"id":"12"})"},
        {"SavePartsDB", [&] { server.SavePartsDB(parts, {}, {}); }, "POST", "stored-data/part/update", Key,
         R"({"mp":[{"i":0,"n":"Fan","lvl":1,"t":6,"r":3,"ig":21}]})"},
        {"UpdateVersion", [&] { server.RequestUpdateVersion(); }, "POST", "version", Key, R"({"version":"0.1.0-test"})"},
        {"DecreaseEnergy", [&] { server.DecreaseEnergy("12"); }, "POST", "energy/decrease", Key, R"({"UserId":"12"})"},
        {"IncreaseEnergy", [&] { server.IncreaseEnergy("12", 3); }, "POST", "energy/increase", Key,
         R"({"UserId":"12","Count":3})"},
        {"UploadRanking", [&] { server.UploadRanking("match-42", living, dead, {}, {}); }, "POST", "ranking/score",
         Key, R"({"scores":[{"userId":"12","score":1030},{"userId":"13","score":985}]})", "match-42"},
        {"BanPlayer", [&] { server.BanPlayer("12", "ann"); }, "POST", "users/ban-user", Key,
         R"({"id":"12","isBanned":true})"},
        {"DisableAccount", [&] { server.DisableAccount("12", "ann"); }, "POST", "users/deactivate-user", Key,
         R"({"id":"12","isActive":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case before has finished by now, so what is noted from here on belongs to this one.
        rig.ClearReceived();
        // Refused by the service, a token is forgotten: each case starts with it again.
        Authentication::AuthToken::AccessToken = "token-for-golden";
        c.Invoke();
        // Waiting for both managers to be idle, and not for an arrival, makes sure the reply has
        // been dealt with before the next case changes the token.
        ASSERT_TRUE(rig.RunUntil([&] { return client.InFlight() == 0 && server.InFlight() == 0; }));
        const auto received = rig.Received();
        // Exactly one request: a second copy or a retry would fail here, and an empty list must
        // not reach received[0].
        ASSERT_EQ(received.size(), 1u);
        const ServiceRequest& r = received[0];
        EXPECT_EQ(r.Method, c.Method);
        EXPECT_EQ(r.Path, c.Path);
        EXPECT_EQ(r.Body, c.Body);
        EXPECT_EQ(Header(r, "content-type"), "application/json");
        EXPECT_EQ(Header(r, "authorization"),
                  c.Credential == Bearer ? std::optional<std::string>("Bearer token-for-golden") : std::nullopt);
        EXPECT_EQ(Header(r, "server-api-key"), c.Credential == Key ? std::optional<std::string>(ServerKey) : std::nullopt);
        EXPECT_EQ(Header(r, "match-id"), c.MatchId ? std::optional<std::string>(c.MatchId) : std::nullopt);
    }
}

TEST_F(WebRequestsTest, OnlyTheServerReadsTheKeyFromTheConfiguration) {
    // The test looks at settings and a file, so nothing has to answer. BaseUrl still works because
    // the rig remembers its port after a stop.
    rig.StopService();
    config::testing::TempFolder folder;
    folder.Write("application.config", std::string("isInternalTesting=False\nserverApiKey=") + ServerKey +
                                           "\nwebServiceUrl=" + rig.BaseUrl() + "\n");
    // The server's outbox goes to the data folder.
    engine::SetAppDataDir(folder.Path());
    // The managers below are given no settings and take them from the AppConfiguration on the same
    // object.
    engine::GameObject& shell = rig.World.CreateGameObject("Application");
    shell.AddComponent<config::AppConfiguration>(folder.Path());
    auto& client = shell.AddComponent<WebRequestsManager>(false, "0.1.0-test");
    auto& server = shell.AddComponent<WebRequestsManager>(true, "0.1.0-test");
    // The settings and the outbox file are checked after this frame, in which the components
    // start.
    rig.World.Frame();
    EXPECT_EQ(client.Settings().BaseUrl, rig.BaseUrl());
    // Client and server read the same file, key included, yet the key shows up in the server's
    // settings alone.
    EXPECT_TRUE(client.Settings().ApiKey.empty());
    EXPECT_EQ(server.Settings().ApiKey, ServerKey);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / ServiceOutbox::FileName));
    // The folder override applies to the whole process and would otherwise point later tests at a
    // deleted folder.
    engine::SetAppDataDir({});
}

TEST_F(WebRequestsTest, AClientHoldsNoServerKeyAndSendsNoKeyedRequest) {
    // Even handed a key, the client role drops it.
    WebServiceSettings settings = rig.Settings(false);
    settings.ApiKey = ServerKey;
    WebRequestsManager& client = rig.AddManager(false, settings);
    EXPECT_TRUE(client.Settings().ApiKey.empty());

    engine::LogCapture log;
    // Two levels of optional: the outer one says that the callback ran, the inner one whether it
    // brought a rating. Later tests use the same pattern.
    std::optional<std::optional<MMROfId>> mmr;
    std::optional<DeliveryOutcome> upload;
    client.GetMMR("12", {}, [&](std::optional<MMROfId> r) { mmr = r; });
    client.UploadRanking("m", {{"12", "ann", 0, 5, false}}, {}, {}, [&](DeliveryOutcome o) { upload = o; });
    // This call takes no callback, so its refusal can be seen only in the empty request list and
    // the log.
    client.DecreaseEnergy("12");
    // The callbacks have to run although nothing is sent; otherwise a caller would wait forever.
    ASSERT_TRUE(rig.RunUntil([&] { return mmr && upload && client.InFlight() == 0; }));
    EXPECT_FALSE(*mmr);
    EXPECT_EQ(*upload, DeliveryOutcome::Refused);
    EXPECT_TRUE(rig.Received().empty());
    EXPECT_TRUE(log.Contains("needs the server key"));
}

// ---- Reply branches ----

class ReplyBranchesTest : public WebRequestsTest {
protected:
    // Replaces the service by one that gives the same reply to any request. It restarts on the
    // same port, so managers created earlier reach it. Status and body are captured by value
    // because the handler runs long after this call has returned.
    void Answer(int status, std::string body) {
        rig.StopService();
        rig.StartService([status, body](const ServiceRequest&) { return ServiceReply{status, body}; });
    }
};

TEST_F(ReplyBranchesTest, LogInSignUpAndAssetsFollowTheStatus) {
    WebRequestsManager& client = rig.AddManager(false);
    // The same status means different things to different calls. 401 is BadCredentials for login
    // and assets but a plain failure for sign-up; 400 is a refusal for sign-up and a plain failure
    // for the other two.
    const struct {
        int Status;
        WebOutcome LogIn, SignUp, Assets;
        bool SendErrorLogged;
    } cases[] = {
        {200, WebOutcome::Success, WebOutcome::Success, WebOutcome::Success, false},
        {401, WebOutcome::BadCredentials, WebOutcome::Failed, WebOutcome::BadCredentials, true},
        {400, WebOutcome::Failed, WebOutcome::Refused, WebOutcome::Failed, true},
        {500, WebOutcome::Failed, WebOutcome::Failed, WebOutcome::Failed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        // The body has the shape of an error even with status 200, which shows that the outcome
        // follows the status and not the text.
        Answer(c.Status, R"({"statusCode":"x","message":["Username already exists"],"error":"e"})");
        // The 401 case empties the token, so it is set again for each status.
        Authentication::AuthToken::AccessToken = "some-token";
        engine::LogCapture log;
        std::optional<WebReply> login, signUp, assets;
        client.LogIn("ann", "pw-12345678", {}, [&](const WebReply& r) { login = r; });
        client.SignUp("ann", "pw-12345678", "a@b.org", {}, [&](const WebReply& r) { signUp = r; });
        client.GetUserAssets({}, [&](const WebReply& r) { assets = r; });
        ASSERT_TRUE(rig.RunUntil([&] { return login && signUp && assets; }));
        EXPECT_EQ(login->Outcome, c.LogIn);
        EXPECT_EQ(signUp->Outcome, c.SignUp);
        EXPECT_EQ(assets->Outcome, c.Assets);
        EXPECT_EQ(log.Contains("Error While Sending: HTTP " + std::to_string(c.Status)), c.SendErrorLogged);
        if (c.SignUp == WebOutcome::Refused) {
            // The service's own message comes through in Text, where the caller can read why the
            // sign-up was refused.
            EXPECT_EQ(ReadRecord<HTTPError>(signUp->Text)->message.at(0), "Username already exists");
        }
        // Only a refused token is forgotten.
        EXPECT_EQ(Authentication::AuthToken::AccessToken.empty(), c.Status == 401);
    }
}

TEST_F(ReplyBranchesTest, VersionAndRatingRepliesThatAreEmptyOrUnreadable) {
    WebRequestsManager& server = rig.AddManager(true);
    WebRequestsManager& client = rig.AddManager(false);
    // One reply serves both calls, so a body may hold version and rating keys together, and each
    // reader ignores the other's. The last row has a readable version, but status 500 makes it a
    // failure all the same. An empty body with status 200 is no failure: it gives score 0 and rank
    // -1.
    const struct {
        int Status;
        const char* Body;
        VersionOutcome Version;
        std::optional<std::pair<int32_t, int32_t>> Rating;  // score, rank
    } cases[] = {
        {200, "", VersionOutcome::EmptyReply, std::make_pair(0, -1)},  // the default rating: the search goes on
        {200, R"({"version":"2.0","id":"12","score":1200,"rank":3})", VersionOutcome::Version, std::make_pair(1200, 3)},
        {200, "{not json", VersionOutcome::Unreadable, std::nullopt},
        {200, R"({"version":12,"score":"high"})", VersionOutcome::Unreadable, std::nullopt},
        {401, "", VersionOutcome::Failed, std::nullopt},
        {500, R"({"version":"2.0"})", VersionOutcome::Failed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Status) + " " + c.Body);
        Answer(c.Status, c.Body);
        std::optional<VersionReply> version;
        // An outer value with an empty inner one means that the callback ran and reported no
        // rating.
        std::optional<std::optional<MMROfId>> rating;
        client.CheckVersion({}, [&](const VersionReply& r) { version = r; });
        server.GetMMR("12", {}, [&](std::optional<MMROfId> r) { rating = std::move(r); });
        ASSERT_TRUE(rig.RunUntil([&] { return version && rating; }));
        EXPECT_EQ(version->Outcome, c.Version);
        if (c.Version == VersionOutcome::Version) {
            EXPECT_EQ(version->Version, "2.0");
        }
        // Stops before the dereferences below when a rating is missing.
        ASSERT_EQ(rating->has_value(), c.Rating.has_value());
        if (c.Rating) {
            // In the empty-body case the id cannot come from the reply, so it must have been
            // filled in from the request.
            EXPECT_EQ((*rating)->id, "12");
            EXPECT_EQ((*rating)->score, c.Rating->first);
            EXPECT_EQ((*rating)->rank, c.Rating->second);
        }
    }
}

TEST_F(ReplyBranchesTest, NoServiceOrASlowOneEndsInTheFailureBranch) {
    WebServiceSettings settings = rig.Settings(false);
    // 200 ms is well below the 600 ms the slow handler sleeps, so the client gives up first.
    settings.Http.TotalTimeoutMs = 200;
    WebRequestsManager& client = rig.AddManager(false, settings);
    // The same manager goes through both rounds: first nothing listens on the port, then a service
    // accepts the request and answers too late.
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "slow service" : "no service");
        rig.StopService();
        if (running) {
            rig.StartService([](const ServiceRequest&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                return ServiceReply{200, "{}"};
            });
        }
        engine::LogCapture log;
        std::optional<WebReply> login;
        client.LogIn("ann", "pw", {}, [&](const WebReply& r) { login = r; });
        ASSERT_TRUE(rig.RunUntil([&] { return login.has_value(); }));
        EXPECT_EQ(login->Outcome, WebOutcome::Failed);
        // There is no HTTP status in either round, so the error text is all that explains the
        // failure.
        EXPECT_FALSE(login->Error.empty());
        EXPECT_TRUE(log.Contains("Error While Sending: "));
    }
}

TEST_F(ReplyBranchesTest, AReplyForAGoneOrCancelledAskerTouchesNothing) {
    WebRequestsManager& server = rig.AddManager(true);
    Answer(200, R"({"id":"12","score":5})");
    engine::GameObject& player = rig.World.CreateGameObject("LobbyPlayer");
    // This local type hides the services::Asker used by the web client, which is why the call
    // below writes the full name.
    struct Asker : engine::Component {};
    Asker& asker = player.AddComponent<Asker>();
    bool goneCalled = false, cancelledCalled = false, livingCalled = false;
    server.GetMMR("12", services::Asker(&asker), [&](std::optional<MMROfId>) { goneCalled = true; });
    server.GetMMR("12", {}, [&](std::optional<MMROfId>) { cancelledCalled = true; }).Cancel();
    // Destroyed before another frame runs, so the request is already out when its asker
    // disappears.
    rig.World.Destroy(&player);
    // The control: this caller gets the same reply, so the two flags below stay false because of
    // the destroyed and cancelled askers and not because nothing was answered.
    server.GetMMR("12", {}, [&](std::optional<MMROfId>) { livingCalled = true; });
    // The idle check matters too, since the third reply may arrive before the other two.
    ASSERT_TRUE(rig.RunUntil([&] { return livingCalled && server.InFlight() == 0; }));
    EXPECT_FALSE(goneCalled);
    EXPECT_FALSE(cancelledCalled);
}

// ---- Accounts, identity and secrets through the real service ----

TEST_F(WebRequestsTest, SignUpLogInAndAMatchEndLogNoPasswordTokenTicketOrKey) {
    WebRequestsManager& server = rig.AddManager(true);
    WebRequestsManager& client = rig.AddManager(false);
    // The capture starts before the password is first used and runs to the end of the test, so it
    // covers each step below.
    engine::LogCapture log;
    const std::string password = "Pa55-very-secret-word";

    std::optional<WebReply> signUp, login;
    client.SignUp("carol", password, "carol@example.org", {}, [&](const WebReply& r) { signUp = r; });
    ASSERT_TRUE(rig.RunUntil([&] { return signUp.has_value(); }));
    ASSERT_EQ(signUp->Outcome, WebOutcome::Success) << signUp->Text;
    client.LogIn("carol", password, {}, [&](const WebReply& r) { login = r; });
    ASSERT_TRUE(rig.RunUntil([&] { return login.has_value(); }));
    ASSERT_EQ(login->Outcome, WebOutcome::Success);
    // -1 means that the reply held no message code; banned and deactivated accounts get 1 and 2 in
    // a later test.
    EXPECT_EQ(ReadRecord<MessageCode>(login->Text)->messageCode, -1);
    const auto token = ReadRecord<AuthTokenDTO>(login->Text);
    ASSERT_TRUE(token && !token->accessToken.empty());
    // Login does not store the token itself here; the test does, and the client's later requests
    // take it from this static field.
    Authentication::AuthToken::AccessToken = token->accessToken;
    Authentication::AuthToken::PlayerDatabaseId = token->id;

    // The client's ticket, redeemed by the server for the identity it acts on.
    std::optional<std::optional<std::string>> ticket;
    client.RequestIdentityTicket({}, [&](std::optional<std::string> t) { ticket = t; });
    ASSERT_TRUE(rig.RunUntil([&] { return ticket.has_value(); }));
    ASSERT_TRUE(*ticket);
    std::optional<std::optional<ConfirmedIdentity>> identity, again;
    server.RedeemIdentityTicket(**ticket, {}, [&](auto i) { identity = i; });
    ASSERT_TRUE(rig.RunUntil([&] { return identity.has_value(); }));
    ASSERT_TRUE(*identity);
    // The server gets id and name from the service by way of the ticket and not from what the
    // client says about itself.
    EXPECT_EQ((*identity)->id, token->id);
    EXPECT_EQ((*identity)->username, "carol");
    server.RedeemIdentityTicket(**ticket, {}, [&](auto i) { again = i; });  // single use
    ASSERT_TRUE(rig.RunUntil([&] { return again.has_value(); }));
    // The second attempt still calls back, but with no identity inside.
    EXPECT_FALSE(*again);

    std::optional<std::optional<MMROfId>> mmr;
    server.GetMMR(token->id, {}, [&](auto r) { mmr = r; });
    std::optional<std::optional<EnergyJson>> energy;
    client.RefreshEnergy(token->id, 12, {}, [&](auto e) { energy = e; });
    // The service answers on several threads: the rating is read before the match's scores replace it.
    ASSERT_TRUE(rig.RunUntil([&] { return mmr && energy; }));
    ASSERT_TRUE(*mmr);
    // A new account starts at score 0, which the upload below then replaces.
    EXPECT_EQ((*mmr)->score, 0);
    ASSERT_TRUE(*energy);
    EXPECT_EQ((*energy)->EnergyCount, 5);
    std::optional<DeliveryOutcome> upload;
    // The uploaded number is the new rating itself and not a difference: 1044 in, 1044 stored.
    server.UploadRanking("match-carol", {{token->id, "carol", 3, 1044, false}}, {}, {},
                         [&](DeliveryOutcome o) { upload = o; });
    ASSERT_TRUE(rig.RunUntil([&] { return upload.has_value(); }));
    EXPECT_EQ(*upload, DeliveryOutcome::Delivered);
    EXPECT_EQ(rig.Api->FindUser("carol")->MMR, 1044);

    std::optional<WebReply> ranking;
    client.OpenRanking({}, [&](const WebReply& r) { ranking = r; });
    ASSERT_TRUE(rig.RunUntil([&] { return ranking.has_value(); }));
    const auto page = ReadRecord<Ranking>(ranking->Text);
    ASSERT_TRUE(page) << ranking->Text;
    EXPECT_EQ(page->total, 1);
    ASSERT_EQ(page->players.size(), 1u);
    EXPECT_EQ(page->players[0].username, "carol");
    // The me entry shows that the service recognised the asking player by the token.
    EXPECT_EQ(page->me.rank, 1);
    EXPECT_EQ(page->me.score, 1044);

    // Without any log lines the search below would pass while proving nothing.
    ASSERT_FALSE(log.Lines().empty());
    for (const std::string& line : log.Lines()) {
        for (const std::string& secret : {password, token->accessToken, **ticket, std::string(ServerKey)}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(WebRequestsTest, ANewAccountGetsAStarterKitThatPassesTheLoadoutCheck) {
    const auto catalogue = mech::MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR);
    WebRequestsManager& server = rig.AddManager(true);
    WebRequestsManager& client = rig.AddManager(false);
    std::optional<bool> uploaded;
    // The parts are uploaded before dave signs up, so the service already holds them when the
    // account is made.
    server.SavePartsDB(BuildPartsUpdate(*catalogue), {}, [&](bool ok) { uploaded = ok; });
    ASSERT_TRUE(rig.RunUntil([&] { return uploaded.has_value(); }));
    ASSERT_TRUE(*uploaded);

    const User dave = SignUpAndLogIn(*rig.Api, "dave", "dave-password");
    Authentication::AuthToken::AccessToken = dave.Token;
    std::optional<WebReply> assets;
    client.GetUserAssets({}, [&](const WebReply& r) { assets = r; });
    ASSERT_TRUE(rig.RunUntil([&] { return assets.has_value(); }));
    ASSERT_EQ(assets->Outcome, WebOutcome::Success);
    const auto dto = ReadRecord<StoredDataDTO>(assets->Text);
    ASSERT_TRUE(dto);
    const mech::StoredData data = dto->ToStoredData();
    ASSERT_EQ(data.StoredMechs.size(), 1u);
    ASSERT_EQ(data.StoredVorpels.size(), 1u);
    // The mech names four of the five parts by database id: both arms, shoulder and tail.
    ASSERT_EQ(data.StoredParts.size(), 5u);

    const mech::CustomMechInfo& starter = *data.StoredMechs[0];
    // Looks a part up by its database id and gives an empty reference when the user owns no such
    // part.
    const auto part = [&](int32_t id) {
        for (const auto& p : data.StoredParts) {
            if (p->DatabaseId == id) return p;
        }
        return mech::CustomInfoRef{};
    };
    mech::ClientLoadout loadout{data.StoredMechs[0], data.StoredVorpels[0], part(starter.LeftArmDatabaseId),
                                part(starter.RightArmDatabaseId), part(starter.ShoulderDatabaseId),
                                part(starter.TailDatabaseId)};
    // Mech and creature are stored apart and tied together by this id alone.
    EXPECT_EQ(*data.StoredVorpels[0]->VorpelId, starter.VorpelTessikId);
    // Checks against the same catalogue that was uploaded, so the kit is tested after its way
    // through the upload, the database and the JSON records.
    const mech::LoadoutValidation check = mech::ValidateLoadout(loadout, *catalogue);
    EXPECT_TRUE(check.Accepted()) << check.Refusal;

    // Saving it back through the garage's road keeps it the user's one mech.
    client.RequestSaveCustomMech(starter);
    // The save takes no callback, so its end shows only in the idle manager. One row afterwards
    // means that the mech was updated and not added a second time.
    ASSERT_TRUE(rig.RunUntil([&] { return client.InFlight() == 0; }));
    EXPECT_EQ(rig.Api->CountRows("mechs"), 1);
}

// ---- Scores are delivered exactly once ----

TEST_F(WebRequestsTest, ScoresSurviveAServiceOutageAndAServerRestartAndCountOnce) {
    const User ann = SignUpAndLogIn(*rig.Api, "ann", "ann-password");
    const User bob = SignUpAndLogIn(*rig.Api, "bob", "bob-password");
    // Keeps hold of the first server's object, because the reference inside the block ends with
    // it.
    engine::GameObject* firstRun = nullptr;
    {
        WebRequestsManager& server = rig.AddManager(true);
        firstRun = &server.GetGameObject();
        // Requests from the start should be finished before the service goes away, so that the
        // outage hits the upload.
        ASSERT_TRUE(rig.RunUntil([&] { return server.InFlight() == 0; }));
        rig.StopService();
        std::optional<DeliveryOutcome> outcome;
        server.UploadRanking("match-outage", {{ann.Id, "ann", 1, 1111, false}}, {{bob.Id, "bob", 0, 950, false}}, {},
                             [&](DeliveryOutcome o) { outcome = o; });
        ASSERT_TRUE(rig.RunUntil([&] { return outcome.has_value(); }));
        // The callback runs after the first failed attempt and reports that delivery is still
        // open; it does not wait for success.
        EXPECT_EQ(*outcome, DeliveryOutcome::Retrying);
        // More failed attempts, then the server stops.
        ASSERT_TRUE(rig.RunUntil([&] { return server.Outbox()->Pending().at(0).Attempts >= 3; }));
        // Three or more attempts still share one entry, so a retry repeats the stored request
        // instead of queueing another.
        EXPECT_EQ(server.Outbox()->Pending().size(), 1u);
    }
    // The frame after Destroy lets the old server go before its successor starts on the same data
    // folder.
    rig.World.Destroy(firstRun);
    rig.World.Frame();

    // No handler is passed, so the real Api answers again, on the old port and with the database
    // from before the outage.
    rig.StartService();
    // UploadRanking is not called again in this half. The scores can come only from the outbox the
    // first server left on disk.
    WebRequestsManager& restarted = rig.AddManager(true);
    ASSERT_TRUE(rig.RunUntil([&] { return restarted.Outbox()->Pending().empty(); }));
    EXPECT_EQ(rig.Api->CountedMatches(), 1);
    EXPECT_EQ(rig.Api->FindUser("ann")->MMR, 1111);
    EXPECT_EQ(rig.Api->FindUser("bob")->MMR, 950);
}

TEST_F(WebRequestsTest, AReplyLostAfterTheServiceStoredTheScoresDoesNotCountThemTwice) {
    const User ann = SignUpAndLogIn(*rig.Api, "ann", "ann-password");
    // Atomic because the handler runs on the service's threads while the test reads the number at
    // the end.
    std::atomic<int> scoreRequests{0};
    rig.StopService();
    rig.StartService([&](const ServiceRequest& request) {
        // The service handles the request before the pause, so the scores are stored even though
        // the client has stopped waiting by the time the reply is sent.
        ServiceReply reply = rig.Api->Handle(request);
        // The first upload is stored, then its reply never reaches the game in time.
        if (request.Path == "ranking/score" && scoreRequests++ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return reply;
    });
    WebServiceSettings settings = rig.Settings(true);
    // The first reply takes 700 ms and runs into this limit. Later ones are not delayed, so a
    // retry can succeed.
    settings.Http.TotalTimeoutMs = 300;
    WebRequestsManager& server = rig.AddManager(true, settings);
    server.UploadRanking("match-lost-reply", {{ann.Id, "ann", 4, 1250, false}}, {}, {}, {});
    ASSERT_TRUE(rig.RunUntil([&] { return server.Outbox()->Pending().empty(); }));
    // At least two, because the first reply is sure to be late and more retries are allowed.
    EXPECT_GE(scoreRequests.load(), 2);
    // The count is the real proof here: writing 1250 twice would leave the same rating.
    EXPECT_EQ(rig.Api->CountedMatches(), 1);
    EXPECT_EQ(rig.Api->FindUser("ann")->MMR, 1250);

    // A later match of the same players still counts.
    rig.Api->SetMMR("ann", 1300);
    // The rating was moved to 1300 in between, so 1240 shows that the second match was applied,
    // although it has the same player. Its different match id sets it apart from a repeat.
    server.UploadRanking("match-next", {{ann.Id, "ann", 0, 1240, false}}, {}, {}, {});
    ASSERT_TRUE(rig.RunUntil([&] { return server.Outbox()->Pending().empty() && server.InFlight() == 0; }));
    EXPECT_EQ(rig.Api->CountedMatches(), 2);
    EXPECT_EQ(rig.Api->FindUser("ann")->MMR, 1240);
}

TEST_F(WebRequestsTest, ARefusedUploadIsKeptForTheOperatorAndNotRetried) {
    WebRequestsManager& server = rig.AddManager(true);
    engine::LogCapture log;
    std::optional<DeliveryOutcome> outcome;
    // No user has the id 999, so the service answers with a refusal, which unlike an outage will
    // not change by asking again.
    server.UploadRanking("match-unknown", {{"999", "ghost", 0, 10, false}}, {}, {}, [&](DeliveryOutcome o) { outcome = o; });
    // A ban goes through the same outbox as the scores, which is why two entries are expected
    // below.
    server.BanPlayer("998", "nobody");
    ASSERT_TRUE(rig.RunUntil([&] { return outcome.has_value() && server.InFlight() == 0; }));
    EXPECT_EQ(*outcome, DeliveryOutcome::Refused);
    rig.ClearReceived();
    // Runs frames for 100 ms, five times the first retry delay of 20 ms, so a retry would have had
    // time to show up.
    rig.RunUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(rig.Received().empty());
    // All() still lists entries that will not be sent again, so the refused ones can be looked at.
    const auto all = server.Outbox()->All();
    ASSERT_EQ(all.size(), 2u);
    for (const auto& entry : all) EXPECT_EQ(entry.State, OutboxState::Refused);
    EXPECT_TRUE(log.Contains("kept for the operator"));
    EXPECT_EQ(rig.Api->CountedMatches(), 0);
}

TEST_F(WebRequestsTest, BanAndDeactivationReachTheServiceAndEndTheAccountsSessions) {
    const User eve = SignUpAndLogIn(*rig.Api, "eve", "eve-password");
    const User fay = SignUpAndLogIn(*rig.Api, "fay", "fay-password");
    WebRequestsManager& server = rig.AddManager(true);
    engine::LogCapture log;
    server.BanPlayer(eve.Id, "eve");
    server.DisableAccount(fay.Id, "fay");
    // Delivered entries leave the outbox, so an empty one means that both orders arrived.
    ASSERT_TRUE(rig.RunUntil([&] { return server.Outbox()->All().empty() && server.InFlight() == 0; }));
    EXPECT_TRUE(rig.Api->FindUser("eve")->Banned);
    EXPECT_FALSE(rig.Api->FindUser("fay")->Active);
    EXPECT_TRUE(log.Contains("User eve banned succesfully"));
    EXPECT_TRUE(log.Contains("Disabled account of user: fay successfully"));
    for (const User* user : {&eve, &fay}) {
        // These tokens were issued before the ban and the deactivation, so a 401 shows that
        // running sessions end too and not just new logins.
        EXPECT_EQ(rig.Api->Handle({"GET", "stored-data", {{"authorization", "Bearer " + user->Token}}, ""}).Status, 401);
        const ServiceReply login = rig.Api->Handle({"POST", "auth/login", {}, WriteRecord(UserCredentialsDTO{user->Name, user->Password})});
        // The password is still right. The code tells the two cases apart: 1 for the banned
        // account, 2 for the deactivated one.
        EXPECT_EQ(ReadRecord<MessageCode>(login.Body)->messageCode, user == &eve ? 1 : 2);
    }
}

// ---- Energy ----

TEST_F(WebRequestsTest, TheCounterRefreshesOnItsFirstFrameAndAtTheAnnouncedTime) {
    const User gil = SignUpAndLogIn(*rig.Api, "gil", "gil-password");
    Authentication::AuthToken::AccessToken = gil.Token;
    // The counter below is given no user id; it relies on this static field.
    Authentication::AuthToken::PlayerDatabaseId = gil.Id;
    WebRequestsManager& client = rig.AddManager(false);
    WebRequestsManager& server = rig.AddManager(true);

    // The server spends for the match's confirmed humans, in a free-for-all last standing only.
    SpendMatchEnergy(server, lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::TWO_PLAYERS_TEAM, {gil.Id});
    // Of the two calls just this one costs energy. If the team match counted as well, the counter
    // below would show 3 instead of 4.
    SpendMatchEnergy(server, lobby::MatchMode::LAST_STANDING, lobby::MatchTeamMode::ALONE, {gil.Id});
    ASSERT_TRUE(rig.RunUntil([&] { return server.InFlight() == 0; }));

    // The counter starts at the service's own time, so both sides agree on what has come due.
    auto wallNow = std::chrono::system_clock::from_time_t(rig.ServiceNow.load());
    engine::GameObject& menu = rig.World.CreateGameObject("EnergyCounter");
    // The lambda captures wallNow by reference, so changing that variable later moves the
    // counter's clock.
    auto& counter = menu.AddComponent<MatchEnergyController>([&] { return wallNow; });
    // The count is static and may hold a value from before. From 0, any other value proves that a
    // reply came in.
    MatchEnergyController::EnergyCount = 0;
    ASSERT_TRUE(rig.RunUntil([&] { return MatchEnergyController::EnergyCount != 0; }));
    EXPECT_EQ(counter.CounterText(), "4");  // five a day, one spent
    EXPECT_GT(counter.TimeForEnergy(), wallNow);

    rig.ClearReceived();
    // wallNow stands still during these 50 ms of frames, so the announced time is not reached and
    // nothing may be sent.
    rig.RunUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(rig.Received().empty());  // not due yet
    // One second past the announced time is enough to make the refresh due.
    wallNow = counter.TimeForEnergy() + std::chrono::seconds(1);
    // The service has to move along with the counter, because it decides by its own clock whether
    // new energy is due.
    rig.ServiceNow = std::chrono::system_clock::to_time_t(wallNow);
    ASSERT_TRUE(rig.RunUntil([&] { return MatchEnergyController::EnergyCount == 5 && client.InFlight() == 0; }));
    // Many frames may pass before the reply arrives; a single request shows that the due refresh
    // is not sent again in each of them.
    EXPECT_EQ(rig.Received().size(), 1u);
}

}  // namespace
}  // namespace services
