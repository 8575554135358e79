// The stand-in refuses bad requests with their status and stores nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "services/http_client.h"
#include "services/transfer_records.h"
#include "tests/services/service_rig.h"

namespace webservice {
namespace {

using services::HttpClient;
using services::HttpRequest;
using services::HttpResponse;
using services::testing::ServerKey;
using services::testing::ServiceRig;
using services::WriteRecord;

// Exercises the web service end to end: refusals, account creation, expiry of tokens and tickets,
// operator confirmation and the reading of its config file. GoogleTest builds a new fixture for
// each TEST_F, so accounts and row counts do not carry over from one test to the next. Requests go
// through Send, which blocks until the reply arrives, and SignUp and LogIn build on it to give a
// test its ids and access tokens. Alongside the HTTP replies, tests look straight into rig.Api to
// check what was stored. The confirmation test calls a second ServiceApi directly, and the config
// test needs no service at all.
class StandInTest : public ::testing::Test {
protected:
    // One raw request over HTTP, waited for.
    HttpResponse Send(const std::string& method, const std::string& path,
                      const std::map<std::string, std::string>& headers, const std::string& body) {
        HttpRequest request;
        request.Method = method;
        // Paths are appended as they are, so callers write them without a leading slash.
        request.Url = rig.BaseUrl() + path;
        for (const auto& header : headers) request.Headers.push_back(header);
        request.Body = body;
        // An empty string means no body at all, which is how the plain GET cases are sent.
        request.HasBody = !body.empty();
        std::optional<HttpResponse> response;
        http.Send(request, [&](const HttpResponse& r) { response = r; });
        // The client delivers its reply through polling, so the wait has to drive http.Poll()
        // itself before each look at the response.
        rig.RunUntil([&] {
            http.Poll();
            return response.has_value();
        });
        // If the wait ends without a reply, the caller gets a default-constructed response rather
        // than an exception from an empty optional.
        return response.value_or(HttpResponse{});
    }

    std::string SignUp(const std::string& name, const std::string& password) {
        const auto reply = Send("POST", "auth/signup", {},
                                WriteRecord(services::SignUpCredentialsDTO{name, "u" + std::to_string(++_users) + "@example.org",
                                                                    password, ""}));
        EXPECT_EQ(reply.Status, 200) << reply.Body;
        return services::ReadRecord<services::AuthTokenDTO>(reply.Body)->id;
    }

    std::string LogIn(const std::string& name, const std::string& password) {
        const auto reply = Send("POST", "auth/login", {}, WriteRecord(services::UserCredentialsDTO{name, password}));
        EXPECT_EQ(reply.Status, 200) << reply.Body;
        return services::ReadRecord<services::AuthTokenDTO>(reply.Body)->accessToken;
    }

    // Row counts by table, taken from the service's own storage. Two snapshots compare with ==,
    // which reveals added or removed rows but not a row changed in place; such changes need a
    // check of their own.
    std::map<std::string, int64_t> Rows() {
        std::map<std::string, int64_t> rows;
        for (const char* table :
             {"users", "tokens", "tickets", "catalogue", "parts", "mechs", "vorpels", "matches", "version"}) {
            rows[table] = rig.Api->CountRows(table);
        }
        return rows;
    }

    // Members are destroyed in reverse order, so the client goes before the rig whose service it
    // talks to.
    ServiceRig rig;
    HttpClient http;

private:
    int _users = 0;
};

TEST_F(StandInTest, BadRequestsAreRefusedWithTheirStatusAndStoreNothing) {
    const std::string annId = SignUp("ann", "ann-password");
    const std::string bobId = SignUp("bob", "bob-password");
    const std::string token = LogIn("ann", "ann-password");
    const std::map<std::string, std::string> key{{"server-api-key", ServerKey}};
    const std::map<std::string, std::string> bearer{{"Authorization", "Bearer " + token}};
    // Taken after the sign-ups and the login, so that whatever those stored belongs to the
    // baseline and only the refused requests can cause a difference.
    const auto before = Rows();

    // Each row is one request and the status it must get. Most spoil a single thing and keep the
    // rest plausible: the short password comes with a good name and e-mail, and "ANN" differs from
    // the existing "ann" only in case. The oversized body is 300 * 1024 spaces plus "{}", 307202
    // bytes. The scores for unknown user 999 also carry a valid entry for ann, so a batch applied
    // up to its first bad entry would show in the checks after the loop.
    const struct {
        const char* What;
        const char* Method;
        std::string Path;
        std::map<std::string, std::string> Headers;
        std::string Body;
        long Status;
    } cases[] = {
        {"unknown user", "POST", "auth/login", {}, R"({"username":"nobody","password":"whatever1"})", 401},
        {"wrong password", "POST", "auth/login", {}, R"({"username":"ann","password":"not-hers-1"})", 401},
        {"SQL in a user name", "POST", "auth/login", {}, R"({"username":"' OR '1'='1","password":"' OR '1'='1"})", 401},
        {"forged token", "GET", "stored-data", {{"Authorization", "Bearer 00ff00ff"}}, "", 401},
        {"no token", "GET", "stored-data", {{"Authorization", "Bearer "}}, "", 401},
        {"missing server key", "GET", "ranking/mmr", {}, R"({"id":")" + annId + R"("})", 401},
        {"wrong server key", "GET", "ranking/mmr", {{"server-api-key", std::string(ServerKey) + "x"}},
         R"({"id":")" + annId + R"("})", 401},
        {"a token in place of the key", "POST", "users/ban-user", bearer, R"({"id":")" + bobId + R"(","isBanned":true})",
         401},
        {"SQL in an id", "GET", "ranking/mmr", key, R"({"id":"1 OR 1=1"})", 400},
        {"SQL in a ban", "POST", "users/ban-user", key, R"({"id":"1; DROP TABLE users","isBanned":true})", 400},
        {"body not JSON", "POST", "auth/signup", {}, "username=eve&password=x", 400},
        {"body of the wrong shape", "POST", "auth/signup", {}, R"({"username":42,"email":"e@x.org","password":"12345678"})",
         400},
        {"password too short", "POST", "auth/signup", {}, R"({"username":"eve","email":"e@x.org","password":"short"})", 400},
        {"bad e-mail", "POST", "auth/signup", {}, R"({"username":"eve","email":"eve","password":"12345678"})", 400},
        {"name taken", "POST", "auth/signup", {}, R"({"username":"ANN","email":"other@x.org","password":"12345678"})", 400},
        {"body too large", "POST", "auth/signup", {}, std::string(300 * 1024, ' ') + "{}", 413},
        {"scores without a match id", "POST", "ranking/score", key,
         R"({"scores":[{"userId":")" + annId + R"(","score":100}]})", 400},
        {"scores of an unknown user", "POST", "ranking/score", [&] { auto h = key; h["match-id"] = "m-1"; return h; }(),
         R"({"scores":[{"userId":")" + annId + R"(","score":100},{"userId":"999","score":5}]})", 400},
        {"another user's energy", "POST", "energy/update", bearer, R"({"UserId":")" + bobId + R"(","CurrentHour":3})",
         401},
        {"hour out of range", "POST", "energy/update", key, R"({"UserId":")" + annId + R"(","CurrentHour":24})", 400},
        {"a mech of parts not owned", "POST", "stored-data/mech/update", bearer,
         R"({"i":0,"n":"X","t":8,"r":1,"ig":1,"a":"starter-1","la":1,"ra":2,"ta":3,"s":4})", 400},
        {"catalogue entry out of range", "POST", "stored-data/part/update", key, R"({"mp":[{"t":99,"r":0,"ig":1}]})",
         400},
        {"unknown ticket", "POST", "auth/identity-ticket/redeem", key, R"({"ticket":"deadbeef"})", 404},
        {"a player's stored data for a token", "POST", "stored-data/user", bearer, R"({"id":")" + annId + R"("})", 401},
        {"stored data of an unknown user", "POST", "stored-data/user", key, R"({"id":"999"})", 404},
        {"unknown path", "GET", "users/list", key, "", 404},
        {"wrong method", "GET", "auth/login", {}, "", 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const HttpResponse reply = Send(c.Method, c.Path, c.Headers, c.Body);
        EXPECT_EQ(reply.Status, c.Status) << reply.Body;
        const auto error = services::ReadRecord<services::HTTPError>(reply.Body);
        // The error record is dereferenced below, so a reply that does not parse ends the whole
        // test here, leaving the later cases unrun.
        ASSERT_TRUE(error) << reply.Body;
        EXPECT_EQ(error->statusCode, std::to_string(c.Status));
        EXPECT_EQ(error->message.size(), 1u);
    }
    EXPECT_EQ(Rows(), before);
    // Row counts would miss an update to an existing row, so the fields that the refused ban and
    // score requests aim at are read directly.
    EXPECT_FALSE(rig.Api->FindUser("bob")->Banned);
    EXPECT_EQ(rig.Api->FindUser("ann")->MMR, 0);
}

// The name holds a quote, a semicolon and a comment marker, which would end the string early if it
// were pasted into an SQL statement. It must come back unchanged from a lookup, work for a login,
// and leave the users table with its single row.
TEST_F(StandInTest, NamesWithSqlMetacharactersAreStoredAsTheyAre) {
    const std::string name = "Robert'); DROP TABLE users;--";
    SignUp(name, "little-bobby");
    EXPECT_EQ(rig.Api->FindUser(name)->Username, name);
    EXPECT_FALSE(LogIn(name, "little-bobby").empty());
    EXPECT_EQ(rig.Api->CountRows("users"), 1);
}

TEST_F(StandInTest, SignUpsRacingForOneNameLeaveOneAccount) {
    // Hashing runs outside the service's lock, so these overlap.
    std::vector<long> statuses;
    for (int i = 0; i < 4; ++i) {
        // The e-mails differ, zed0 to zed3, so the name is the only thing these requests can
        // collide on.
        HttpRequest request{"POST", rig.BaseUrl() + "auth/signup", {},
                            WriteRecord(services::SignUpCredentialsDTO{"zed", "zed" + std::to_string(i) + "@x.org",
                                                                       "zed-password", ""}),
                            true};
        http.Send(request, [&](const HttpResponse& r) { statuses.push_back(r.Status); });
    }
    // All four requests are started before the first poll. Which one wins is not fixed, so the
    // replies are counted by status instead of compared in order.
    ASSERT_TRUE(rig.RunUntil([&] {
        http.Poll();
        return statuses.size() == 4;
    }));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200L), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400L), 3);
    EXPECT_EQ(rig.Api->CountRows("users"), 1);
}

TEST_F(StandInTest, TokensAndTicketsExpireAndTicketsAreSingleUse) {
    SignUp("ann", "ann-password");
    const std::string token = LogIn("ann", "ann-password");
    const std::map<std::string, std::string> bearer{{"Authorization", "Bearer " + token}};
    const std::map<std::string, std::string> key{{"server-api-key", ServerKey}};
    // Asks for a fresh ticket on each call with the player's bearer token, whereas redeeming below
    // uses the server key.
    const auto ticket = [&] {
        return services::ReadRecord<services::IdentityTicket>(Send("POST", "auth/identity-ticket", bearer, "{}").Body)
            ->ticket;
    };
    const auto redeem = [&](const std::string& t) {
        return Send("POST", "auth/identity-ticket/redeem", key, WriteRecord(services::IdentityTicket{t})).Status;
    };

    const std::string first = ticket();
    EXPECT_EQ(redeem(first), 200);
    EXPECT_EQ(redeem(first), 404);

    const std::string late = ticket();
    // Moving the service's time on by exactly the lifetime is enough: a ticket is already refused
    // at the boundary, with the same 404 as a used one.
    rig.ServiceNow += rig.Api->Config().TicketLifetimeSeconds;
    EXPECT_EQ(redeem(late), 404);

    // The token outlives the ticket, so it must still work at this point; that shows the 401 below
    // comes from the second step in time.
    EXPECT_EQ(Send("GET", "stored-data", bearer, "").Status, 200);
    rig.ServiceNow += rig.Api->Config().TokenLifetimeSeconds;
    EXPECT_EQ(Send("GET", "stored-data", bearer, "").Status, 401);
}

TEST_F(StandInTest, NewAccountsWaitForTheOperatorWhenTheServiceAsksForConfirmation) {
    ServiceConfig config = rig.Api->Config();
    config.ConfirmNewUsers = false;
    // A database file of its own keeps this service's accounts apart from those of the rig's
    // service.
    config.Database = rig.Folder() / "confirming.sqlite";
    ServiceApi api(config);
    api.Handle({"POST", "auth/signup", {}, WriteRecord(services::SignUpCredentialsDTO{"hal", "hal@x.org", "hal-password", ""})});
    // Reads the login reply as a message code, which is 0 while the account waits and -1 once
    // ConfirmUser has accepted it.
    const auto login = [&] {
        const auto reply = api.Handle({"POST", "auth/login", {}, WriteRecord(services::UserCredentialsDTO{"hal", "hal-password"})});
        return services::ReadRecord<services::MessageCode>(reply.Body)->messageCode;
    };
    EXPECT_EQ(login(), 0);
    EXPECT_TRUE(api.ConfirmUser("hal"));
    EXPECT_EQ(login(), -1);
    EXPECT_TRUE(api.GrantRoomManager("hal"));
    EXPECT_TRUE(api.SetMMR("hal", 777));
    EXPECT_TRUE(api.FindUser("hal")->RoomManager);
    EXPECT_EQ(api.FindUser("hal")->MMR, 777);
    EXPECT_FALSE(api.ConfirmUser("nobody"));
}

TEST(ServiceConfigFile, ReadsItsKeysAndRefusesAnythingDoubtful) {
    const struct {
        const char* Text;
        const char* Error;  // nullptr: read
    } cases[] = {
        {"serverApiKey=k\nport=0\ndatabase=db/ws.sqlite\nconfirmNewUsers=false\nenergyPerDay=2\n", nullptr},
        {"port=8440\n", "\"serverApiKey\" is missing"},
        {"serverApiKey=\n", "\"serverApiKey\" is missing"},
        {"serverApiKey=k\nport=http\n", "\"port\" is malformed"},
        {"serverApiKey=k\nenergyPerDay=-1\n", "\"energyPerDay\" is malformed"},
        {"serverApiKey=k\ntlsCertificate=cert.pem\n", "go together"},
        {"serverApiKey=k\nserverapikey=other\n", "unknown key"},
        {"serverApiKey=k\nno equals sign\n", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        config::testing::TempFolder folder;
        folder.Write("webservice.config", c.Text);
        std::string error;
        const auto config = ReadServiceConfig(folder.Path() / "webservice.config", error);
        if (c.Error == nullptr) {
            ASSERT_TRUE(config) << error;
            EXPECT_EQ(config->ApiKey, "k");
            EXPECT_EQ(config->Port, 0);
            EXPECT_EQ(config->Database, folder.Path() / "db/ws.sqlite");  // beside the file
            EXPECT_FALSE(config->ConfirmNewUsers);
            EXPECT_EQ(config->EnergyPerDay, 2);
        } else {
            EXPECT_FALSE(config);
            EXPECT_THAT(error, ::testing::HasSubstr(c.Error));
            // Errors must not repeat the line that sets the key, since its value is a secret; "=k"
            // would appear if they did.
            EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("=k")));
        }
    }
}

}  // namespace
}  // namespace webservice
