#pragma once
// Every endpoint of the game's web service, over one SQLite database. Requests
// arrive already split by the HTTP layer; each gets a status and a JSON body.
// Bad input gets a 4xx with an error record and changes nothing.
//
// Two additions to the service's contract, both used only by this game:
//   POST auth/identity-ticket (Authorization): a single-use ticket for the
//     caller, valid for a minute; POST auth/identity-ticket/redeem (server key)
//     gives the game server the user behind it.
//   The "match-id" header of POST ranking/score: a match is counted once.
// The client may also refresh its own energy (POST energy/update) with its token.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/webservice/service_config.h"

namespace services {
class SqliteDb;
struct SignUpCredentialsDTO;
}

namespace webservice {

struct ServiceRequest {
    std::string Method;
    std::string Path;  // below the root, without the leading "/", query included
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
};

struct ServiceReply {
    int Status = 200;
    std::string Body;
};

// A refusal in the service's error shape: {"statusCode", "message": [text], "error"}.
ServiceReply ErrorReply(int status, const std::string& message);

struct UserSummary {
    int64_t Id = 0;
    std::string Username;
    bool Confirmed = false, Banned = false, Active = true, RoomManager = false;
    int32_t MMR = 0;
    int32_t Energy = 0;
};

class ServiceApi {
public:
    using WallClock = std::function<int64_t()>;  // seconds since the epoch

    ServiceApi(ServiceConfig config, WallClock now = {});
    ~ServiceApi();

    // Thread-safe: requests are handled one at a time, but for the password hashing of log-ins and sign-ups.
    ServiceReply Handle(const ServiceRequest& request);

    // Operator commands; false when the user does not exist.
    bool ConfirmUser(const std::string& username);
    bool GrantRoomManager(const std::string& username);
    bool SetMMR(const std::string& username, int32_t mmr);
    std::optional<UserSummary> FindUser(const std::string& username);
    // Rows of every table, for tests that check nothing was stored.
    int64_t CountRows(const std::string& table);
    int64_t CountedMatches();

    const ServiceConfig& Config() const { return _config; }

private:
    struct Caller;
    // The lock is held throughout, except where a request lets go of it while it hashes.
    ServiceReply Route(const ServiceRequest& request, std::unique_lock<std::mutex>& lock);
    bool HasServerKey(const ServiceRequest& request) const;
    std::optional<int64_t> TokenUser(const ServiceRequest& request);

    ServiceReply SignUp(const ServiceRequest& request, std::unique_lock<std::mutex>& lock);
    ServiceReply LogIn(const ServiceRequest& request, std::unique_lock<std::mutex>& lock);
    std::optional<ServiceReply> NameOrEmailTaken(const services::SignUpCredentialsDTO& body);
    ServiceReply RecoverAccount(const ServiceRequest& request);
    ServiceReply StoredData(int64_t userId);
    ServiceReply StoredDataOfUser(const ServiceRequest& request);
    ServiceReply SaveMech(int64_t userId, const ServiceRequest& request);
    ServiceReply SaveParts(const ServiceRequest& request);
    ServiceReply Ranking(int64_t userId, const std::string& query);
    ServiceReply GetMMR(const ServiceRequest& request);
    ServiceReply Scores(const ServiceRequest& request);
    ServiceReply Ban(const ServiceRequest& request);
    ServiceReply Deactivate(const ServiceRequest& request);
    // sql binds the flag, then the user's id.
    ServiceReply SetAccountFlag(const std::string& userId, const char* sql, bool value);
    ServiceReply GetVersion();
    ServiceReply SetVersion(const ServiceRequest& request);
    ServiceReply EnergyUpdate(const ServiceRequest& request, std::optional<int64_t> tokenUser);
    ServiceReply EnergyChange(const ServiceRequest& request, bool increase);
    ServiceReply IssueTicket(int64_t userId);
    ServiceReply RedeemTicket(const ServiceRequest& request);

    void GiveStarterKit(int64_t userId, const std::string& username);
    // One of the operator's updates: sql binds the value, then the user name.
    bool UpdateUser(const char* sql, const std::string& username, int64_t value);
    std::optional<int64_t> ParseUserId(const std::string& id);
    bool UserExists(int64_t id);
    int64_t Now() const;

    ServiceConfig _config;
    WallClock _now;
    std::mutex _mutex;
    std::unique_ptr<services::SqliteDb> _db;
};

}  // namespace webservice
