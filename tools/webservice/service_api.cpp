/*
 * Answers the web service's requests from one SQLite database: accounts, log-in tokens, stored
 * mechs and parts, ratings, energy, a version text and single-use identity tickets. Handle takes
 * the mutex and passes the request to Route, which checks path, then method, then token or server
 * key, and calls one handler; the handler reads the JSON body, checks it, runs its SQL and returns
 * a ServiceReply. Handlers run with the mutex held and must not take it again; only sign-up and
 * log-in give it up, while a password is hashed. The operator calls at the end bypass Handle and
 * take the same mutex themselves. Expiry and refill times are seconds from Now, so a clock passed
 * to the constructor governs them all.
 */
#include "tools/webservice/service_api.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "mech/part_enums.h"
#include "services/sqlite_db.h"
#include "services/transfer_records.h"

namespace webservice {
namespace {

using services::Json;
using services::ReadRecord;
using services::WriteRecord;

// A status not listed here reads as "Internal Server Error", so a handler that starts to use a new
// code needs a case of its own.
const char* ReasonOf(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        default: return "Internal Server Error";
    }
}

}  // namespace

// The status goes out twice, as the reply's own code and as text inside the JSON record, so both
// come from the one argument.
ServiceReply ErrorReply(int status, const std::string& message) {
    services::HTTPError error{std::to_string(status), {message}, ReasonOf(status)};
    return {status, WriteRecord(error)};
}

namespace {

// Without an argument the body is an empty JSON object, so a client that parses the reply still
// gets valid JSON.
ServiceReply Ok(const std::string& body = "{}") {
    return {200, body};
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string text(size * 2 + 1, '\0');
    // sodium_bin2hex writes two digits for each byte and a closing NUL, hence the extra character
    // above; pop_back then drops the NUL so it does not become part of the string. 32 bytes give a
    // buffer of 65 and a text of 64.
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

// The length is in bytes, not characters: RandomHex(32) returns 64 hex digits. randombytes_buf is
// libsodium's cryptographic generator, which is why tokens and tickets can be drawn from it.
std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return Hex(buffer.data(), buffer.size());
}

// Tokens and tickets are stored as hashes: the database alone lets no one in.
std::string Digest(const std::string& text) {
    // The hash takes no key and no salt, so the same text gives the same digest each time. That
    // lets a token or ticket be found by an equality test on its hash column.
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    return Hex(out, sizeof out);
}

// Reads the body as the record, or says why not.
template <class R>
std::optional<R> ReadBody(const ServiceRequest& request, ServiceReply& refusal) {
    std::string error;
    auto record = ReadRecord<R>(request.Body, &error);
    // The refusal is written only when reading fails; callers return it when the optional is empty
    // and must not use it otherwise.
    if (!record) refusal = ErrorReply(400, "Body is not a valid " + std::string(services::JsonRecord<R>::Name));
    return record;
}

// The limit counts bytes, not characters. Control characters fail, while spaces and the bytes of
// UTF-8 letters pass.
bool IsPrintableName(const std::string& text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    // The lambda takes unsigned char because plain char may be signed: a UTF-8 byte such as 0xC3
    // would then be negative and fail the test against 0x20.
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
}

bool LooksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    // A shape test only: "a@b" passes, while "@b", "a@", "a@b@c" and "a b@c" fail. The npos test
    // must stay ahead of at + 1, which would wrap to 0 if there were no '@'.
    return IsPrintableName(email, 254) && at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos && email.find(' ') == std::string::npos;
}

std::string LocalTimeText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // The text is local time without a zone offset, such as 2024-05-01T00:00:00. That is 19
    // characters and a NUL, which fits the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Next local midnight after the given time.
int64_t NextMidnight(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // The day may run past the end of the month, since mktime normalises it: 31 January becomes
    // day 32, which is 1 February.
    local.tm_mday += 1;
    // A negative value makes mktime work out daylight saving for the new date. Keeping the flag of
    // the starting time would put the result an hour off when the clocks change in between.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

}  // namespace

ServiceApi::ServiceApi(ServiceConfig config, WallClock now) : _config(std::move(config)), _now(std::move(now)) {
    // sodium_init returns 1 if the library was already started, so only a negative result is a
    // failure. It must come before any other libsodium call.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    _db = std::make_unique<services::SqliteDb>(_config.Database);
    // IF NOT EXISTS keeps the data of an existing database, but it also means that a changed
    // column list here does not alter a table already there. NOCASE on username and email makes
    // both the UNIQUE rule and the lookups ignore ASCII case, so "Bob" and "bob" are one account.
    // AUTOINCREMENT ids start at 1, which leaves 0 free to mean a new mech in SaveMech. The CHECK
    // on version holds that table to one row.
    _db->Execute(R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  tessik_address TEXT NOT NULL DEFAULT '',
  confirmed INTEGER NOT NULL, banned INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1,
  room_manager INTEGER NOT NULL DEFAULT 0, mmr INTEGER NOT NULL DEFAULT 0,
  energy INTEGER NOT NULL, energy_refill INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tickets (hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS catalogue (position INTEGER PRIMARY KEY, name TEXT NOT NULL, t INTEGER NOT NULL, r INTEGER NOT NULL, ig INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS parts (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
  name TEXT NOT NULL, lvl INTEGER NOT NULL, t INTEGER NOT NULL, r INTEGER NOT NULL, ig INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS mechs (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
  name TEXT NOT NULL, lvl INTEGER NOT NULL, r INTEGER NOT NULL, ig INTEGER NOT NULL, pilot TEXT NOT NULL,
  la INTEGER NOT NULL, ra INTEGER NOT NULL, ta INTEGER NOT NULL, s INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS vorpels (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  genes TEXT NOT NULL, name TEXT NOT NULL, class TEXT NOT NULL, hp INTEGER NOT NULL, sk INTEGER NOT NULL,
  sp INTEGER NOT NULL, m INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS matches (match_id TEXT PRIMARY KEY, received INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS version (id INTEGER PRIMARY KEY CHECK (id = 1), version TEXT NOT NULL);
)sql");
}

// Defined here, where SqliteDb is a complete type, because the unique_ptr that owns it needs the
// full type to delete it.
ServiceApi::~ServiceApi() = default;

// Gives whole seconds since the epoch, from the clock passed in if there is one and from the
// system clock if not.
int64_t ServiceApi::Now() const {
    if (_now) return _now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The one way in for requests. The lock is handed on by reference so that SignUp and LogIn can
// release it for a while, and an exception from a handler becomes a 500 reply instead of reaching
// the caller.
ServiceReply ServiceApi::Handle(const ServiceRequest& request) {
    std::unique_lock lock(_mutex);
    try {
        return Route(request, lock);
    } catch (const std::exception&) {
        // The cause stays out of the reply: it may quote stored data.
        return ErrorReply(500, "Internal error");
    }
}

// Both texts are hashed to the same fixed size first, because sodium_memcmp compares equal lengths
// and the header may have any length.
bool ServiceApi::HasServerKey(const ServiceRequest& request) const {
    const auto found = request.Headers.find("server-api-key");
    if (found == request.Headers.end()) return false;
    // Compared as digests, in constant time, so neither its bytes nor its length leak.
    unsigned char given[crypto_generichash_BYTES];
    unsigned char expected[crypto_generichash_BYTES];
    crypto_generichash(given, sizeof given, reinterpret_cast<const unsigned char*>(found->second.data()),
                       found->second.size(), nullptr, 0);
    crypto_generichash(expected, sizeof expected, reinterpret_cast<const unsigned char*>(_config.ApiKey.data()),
                       _config.ApiKey.size(), nullptr, 0);
    return sodium_memcmp(given, expected, sizeof given) == 0;
}

// Turns the bearer token into a user id, or nullopt if the header, the prefix or a live token is
// missing. It doesn't say which, so Route answers 401 for each case.
std::optional<int64_t> ServiceApi::TokenUser(const ServiceRequest& request) {
    const auto found = request.Headers.find("authorization");
    constexpr std::string_view prefix = "Bearer ";
    // rfind with position 0 can match only at the start, so this is a "starts with" test. It
    // respects case: "bearer x" is refused.
    if (found == request.Headers.end() || found->second.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string token = found->second.substr(prefix.size());
    if (token.empty()) return std::nullopt;
    auto select = _db->Prepare(
        "SELECT tokens.user_id FROM tokens JOIN users ON users.id = tokens.user_id "
        "WHERE tokens.hash = ? AND tokens.expires > ? AND users.banned = 0 AND users.active = 1");
    // A token is dead from the second it expires, as the SQL asks for expires > now; LogIn prunes
    // with expires <= now, so it removes just the rows refused here. Banned and active are read on
    // each request, so a ban works at once without deleting tokens.
    select.Bind(1, Digest(token)).Bind(2, Now());
    if (!select.Step()) return std::nullopt;
    return select.Int(0);
}

// The order of checks fixes the replies: an unknown path gives 404 and a wrong method 405 before
// any token or key is looked at. The lock goes on only to the two handlers that hash passwords.
ServiceReply ServiceApi::Route(const ServiceRequest& request, std::unique_lock<std::mutex>& lock) {
    // Splits "ranking?start=0&end=10" into the path "ranking" and the query "start=0&end=10". With
    // no '?', find returns npos and substr keeps the whole text, so the query is empty. Paths are
    // compared without a leading slash.
    const std::string path = request.Path.substr(0, request.Path.find('?'));
    const std::string query = path.size() < request.Path.size() ? request.Path.substr(path.size() + 1) : "";
    const bool get = request.Method == "GET";
    const bool post = request.Method == "POST";

    struct Endpoint {
        const char* Path;
        bool Get, Post;
    };
    // Lists the paths and the methods they accept. An entry here needs a matching branch below,
    // and a branch without an entry is never reached because the search fails first.
    static const Endpoint endpoints[] = {
        {"auth/signup", false, true},          {"auth/login", false, true},
        {"auth/password-recovery", false, true}, {"stored-data", true, false},
        {"stored-data/mech/update", false, true}, {"stored-data/part/update", false, true},
        {"ranking", true, false},              {"ranking/mmr", true, false},
        {"ranking/score", false, true},        {"users/ban-user", false, true},
        {"users/deactivate-user", false, true}, {"version", true, true},
        {"energy/update", false, true},        {"energy/decrease", false, true},
        {"energy/increase", false, true},      {"auth/identity-ticket", false, true},
        {"auth/identity-ticket/redeem", false, true}, {"stored-data/user", false, true},
    };
    const auto endpoint = std::find_if(std::begin(endpoints), std::end(endpoints),
                                       [&](const Endpoint& e) { return path == e.Path; });
    if (endpoint == std::end(endpoints)) return ErrorReply(404, "Unknown path");
    if (!((get && endpoint->Get) || (post && endpoint->Post))) return ErrorReply(405, "Method not allowed");

    // Open to anyone.
    if (path == "auth/signup") return SignUp(request, lock);
    if (path == "auth/login") return LogIn(request, lock);
    if (path == "auth/password-recovery") return RecoverAccount(request);
    // Only reading the version is open; a POST to the same path runs on to the server key check
    // and SetVersion.
    if (path == "version" && get) return GetVersion();

    // The player's own token.
    const std::optional<int64_t> user = TokenUser(request);
    if (path == "stored-data") return user ? StoredData(*user) : ErrorReply(401, "Invalid token");
    if (path == "stored-data/mech/update") return user ? SaveMech(*user, request) : ErrorReply(401, "Invalid token");
    if (path == "ranking") return user ? Ranking(*user, query) : ErrorReply(401, "Invalid token");
    if (path == "auth/identity-ticket") return user ? IssueTicket(*user) : ErrorReply(401, "Invalid token");
    if (path == "energy/update") {
        // Either proof will do here. A server key wins over a token sent with it: the user is then
        // passed as nullopt, which lets EnergyUpdate act on any account, while a token alone
        // limits it to its own.
        if (!user && !HasServerKey(request)) return ErrorReply(401, "Invalid token or server key");
        return EnergyUpdate(request, HasServerKey(request) ? std::nullopt : user);
    }

    // The game server's key.
    if (!HasServerKey(request)) return ErrorReply(401, "Invalid server key");
    if (path == "stored-data/part/update") return SaveParts(request);
    if (path == "ranking/mmr") return GetMMR(request);
    if (path == "stored-data/user") return StoredDataOfUser(request);
    if (path == "ranking/score") return Scores(request);
    if (path == "users/ban-user") return Ban(request);
    if (path == "users/deactivate-user") return Deactivate(request);
    if (path == "version") return SetVersion(request);
    if (path == "energy/decrease") return EnergyChange(request, false);
    if (path == "energy/increase") return EnergyChange(request, true);
    // The one path left at this point is auth/identity-ticket/redeem. A new endpoint needs its own
    // branch above, or it would end up here.
    return RedeemTicket(request);
}

// ---- Accounts ----

namespace {

// Hashing takes most of a log-in's time, so it runs without the lock and requests overlap.
template <class Fn>
auto Unlocked(std::unique_lock<std::mutex>& lock, Fn&& fn) {
    // The caller must hold the lock, and fn must not touch the database or other shared state
    // while it runs. Whatever the caller read before may be out of date afterwards.
    lock.unlock();
    // The destructor takes the mutex back after fn's result is ready, and also if fn throws, so
    // the caller and Handle find the lock held either way.
    struct Relock {
        std::unique_lock<std::mutex>& Lock;
        ~Relock() { Lock.lock(); }
    } relock{lock};
    return fn();
}

}  // namespace

// Returns the refusal to send, or nullopt if both are free. Its statements end with the function,
// so none is open when SignUp gives up the lock after the first call.
std::optional<ServiceReply> ServiceApi::NameOrEmailTaken(const services::SignUpCredentialsDTO& body) {
    auto name = _db->Prepare("SELECT 1 FROM users WHERE username = ?");
    name.Bind(1, body.username);
    if (name.Step()) return ErrorReply(400, "Username already exists");
    auto email = _db->Prepare("SELECT 1 FROM users WHERE email = ?");
    email.Bind(1, body.email);
    if (email.Step()) return ErrorReply(400, "Email already exists");
    return std::nullopt;
}

// Cheap checks come first and the costly hash last, so a bad or taken name is refused without
// hashing. The lengths are in bytes.
ServiceReply ServiceApi::SignUp(const ServiceRequest& request, std::unique_lock<std::mutex>& lock) {
    ServiceReply refusal;
    auto body = ReadBody<services::SignUpCredentialsDTO>(request, refusal);
    if (!body) return refusal;
    if (!IsPrintableName(body->username, 32)) return ErrorReply(400, "Username is not valid");
    if (!LooksLikeEmail(body->email)) return ErrorReply(400, "Email is not valid");
    if (body->password.size() < 8 || body->password.size() > 128) return ErrorReply(400, "Password is not valid");
    if (body->tessikAddress.size() > 128) return ErrorReply(400, "Address is not valid");
    if (auto taken = NameOrEmailTaken(*body)) return *taken;
    // crypto_pwhash_str writes a NUL-terminated text that holds the salt and the cost settings
    // beside the hash, so the users table needs no column for them.
    char hash[crypto_pwhash_STRBYTES];
    const int hashed = Unlocked(lock, [&] {
        return crypto_pwhash_str(hash, body->password.data(), body->password.size(),
                                 crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    });
    // A non-zero result usually means that the memory for hashing could not be had. There is no
    // usable hash then, so nothing may be stored.
    if (hashed != 0) return ErrorReply(500, "Internal error");
    // Asked again: another sign-up may have taken the name while this one hashed.
    if (auto taken = NameOrEmailTaken(*body)) return *taken;
    int64_t id = 0;
    // The user row and the starter kit go in as one transaction, so an account is not left with
    // half a kit if a later insert fails.
    _db->Transaction([&] {
        auto insert = _db->Prepare(
            "INSERT INTO users (username, email, password_hash, tessik_address, confirmed, energy, energy_refill) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The view ends at the first NUL, so the unused rest of the buffer is not stored with the
        // hash.
        insert.Bind(1, body->username).Bind(2, body->email).Bind(3, std::string_view(hash));
        insert.Bind(4, body->tessikAddress).Bind(5, int64_t{_config.ConfirmNewUsers ? 1 : 0});
        // A new account starts with a full day's energy and its first refill at the next local
        // midnight.
        insert.Bind(6, int64_t{_config.EnergyPerDay}).Bind(7, NextMidnight(Now()));
        insert.Run();
        // Read before GiveStarterKit, whose own inserts change the last insert id.
        id = _db->LastInsertId();
        GiveStarterKit(id, body->username);
    });
    Json reply = Json::object();
    reply["id"] = std::to_string(id);
    reply["username"] = body->username;
    return Ok(reply.dump());
}

// Works in three steps: fetch the hash under the lock, verify the password without it, then read
// the account's state under the lock again and issue a token.
ServiceReply ServiceApi::LogIn(const ServiceRequest& request, std::unique_lock<std::mutex>& lock) {
    ServiceReply refusal;
    auto body = ReadBody<services::UserCredentialsDTO>(request, refusal);
    if (!body) return refusal;
    int64_t id = 0;
    std::string hash;
    {
        // Finished before the lock goes: an open statement would hold back other requests' commits.
        auto select = _db->Prepare("SELECT id, password_hash FROM users WHERE username = ?");
        select.Bind(1, body->username);
        if (!select.Step()) return ErrorReply(401, "Invalid credentials");
        id = select.Int(0);
        hash = select.Text(1);
    }
    const bool verified = Unlocked(lock, [&] {
        return crypto_pwhash_str_verify(hash.c_str(), body->password.data(), body->password.size()) == 0;
    });
    if (!verified) return ErrorReply(401, "Invalid credentials");

    // Read again after the wait: a ban or confirmation may have come in meanwhile.
    auto user = _db->Prepare(
        "SELECT username, tessik_address, confirmed, banned, active, room_manager FROM users WHERE id = ?");
    user.Bind(1, id);
    if (!user.Step()) return ErrorReply(401, "Invalid credentials");
    // The first match decides: an account that is both unconfirmed and banned gets code 0. These
    // three refusals go out with status 200 and a MessageCode in place of a token, so a client
    // must look at the body to tell them from success.
    if (user.Int(2) == 0) return Ok(WriteRecord(services::MessageCode{0}));
    if (user.Int(3) != 0) return Ok(WriteRecord(services::MessageCode{1}));
    if (user.Int(4) == 0) return Ok(WriteRecord(services::MessageCode{2}));
    // The fields are filled by position: id, username, token, address, room manager. This reply is
    // the only place where the plain token appears.
    services::AuthTokenDTO token{std::to_string(id), user.Text(0), RandomHex(32), user.Text(1), user.Int(5) != 0};
    auto insert = _db->Prepare("INSERT INTO tokens (hash, user_id, expires) VALUES (?, ?, ?)");
    // Adds a row beside any the user already has, so logging in again leaves earlier tokens valid
    // until they expire.
    insert.Bind(1, Digest(token.accessToken)).Bind(2, id).Bind(3, Now() + _config.TokenLifetimeSeconds).Run();
    // Expired tokens of all users go at each log-in, which keeps the table from growing without a
    // separate clean-up job.
    auto prune = _db->Prepare("DELETE FROM tokens WHERE expires <= ?");
    prune.Bind(1, Now()).Run();
    return Ok(WriteRecord(token));
}

ServiceReply ServiceApi::RecoverAccount(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::RecoverAccount>(request, refusal);
    if (!body) return refusal;
    if (!LooksLikeEmail(body->email)) return ErrorReply(400, "Email is not valid");
    // The same answer for any address: the reply tells no one which addresses have accounts.
    // The stand-in sends no mail.
    return Ok();
}

// Called inside SignUp's transaction, once the user row exists. It copies catalogue entries into
// the user's own parts, so a later catalogue upload does not change what the user holds.
void ServiceApi::GiveStarterKit(int64_t userId, const std::string& username) {
    using mech::PartTypeFilter;
    auto select = _db->Prepare("SELECT name, t, r, ig FROM catalogue ORDER BY position");
    struct Entry {
        std::string Name;
        int64_t T, R, Ig;
    };
    std::vector<Entry> catalogue;
    while (select.Step()) catalogue.push_back({select.Text(0), select.Int(1), select.Int(2), select.Int(3)});
    // Returns the first entry of the type in catalogue order, of the given race if there is one,
    // or nullptr. The pointer leads into the vector above, which must not grow while such pointers
    // are in use.
    const auto first = [&](PartTypeFilter type, std::optional<int64_t> race) -> const Entry* {
        for (const Entry& e : catalogue) {
            if (e.T == static_cast<int64_t>(type) && (!race || e.R == *race)) return &e;
        }
        return nullptr;
    };
    // The first body in the catalogue sets the race of the whole kit, so the order of the uploaded
    // list decides what new players get.
    const Entry* body = first(PartTypeFilter::BODY, std::nullopt);
    if (body == nullptr) return;  // no catalogue uploaded yet: the account starts empty
    // Prefers a part of the body's race and falls back to the first of any race. It returns the
    // new row's id, or -1 if the catalogue has no part of that type; real ids start at 1, so -1
    // matches no part.
    const auto give = [&](PartTypeFilter type) -> int64_t {
        const Entry* part = first(type, body->R);
        if (part == nullptr) part = first(type, std::nullopt);
        if (part == nullptr) return -1;
        auto insert = _db->Prepare("INSERT INTO parts (user_id, name, lvl, t, r, ig) VALUES (?, ?, 1, ?, ?, ?)");
        insert.Bind(1, userId).Bind(2, part->Name).Bind(3, part->T).Bind(4, part->R).Bind(5, part->Ig).Run();
        return _db->LastInsertId();
    };
    // The body's id is not kept because a mech row stores its body as name, race and ig, not as a
    // part id. The entry given is the same one as above: the first body of all is also the first
    // of its race.
    give(PartTypeFilter::BODY);
    const int64_t leftArm = give(PartTypeFilter::LEFT_ARM);
    const int64_t rightArm = give(PartTypeFilter::RIGHT_ARM);
    const int64_t shoulder = give(PartTypeFilter::SHOULDER);
    const int64_t tail = give(PartTypeFilter::TAIL);

    // A pilot of the body's race, so the loadout is complete and valid at once.
    const std::string pilotId = "starter-" + std::to_string(userId);
    const std::string race(mech::ToString(static_cast<mech::PartRaceFilter>(body->R)));
    auto vorpel = _db->Prepare(
        "INSERT INTO vorpels (id, user_id, genes, name, class, hp, sk, sp, m) VALUES (?, ?, ?, ?, ?, 10, 8, 10, 10)");
    // The id is unique because it contains the user's, as in "starter-7" for user 7. RandomHex(64)
    // makes 128 hex digits of genes.
    vorpel.Bind(1, pilotId).Bind(2, userId).Bind(3, RandomHex(64)).Bind(4, username + "'s pilot").Bind(5, race).Run();

    auto mechInsert = _db->Prepare(
        "INSERT INTO mechs (user_id, name, lvl, r, ig, pilot, la, ra, ta, s) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)");
    mechInsert.Bind(1, userId).Bind(2, body->Name).Bind(3, body->R).Bind(4, body->Ig).Bind(5, pilotId);
    // The slots follow the column order la, ra, ta, s, so the tail is bound before the shoulder
    // although it was given after it. A swap would store each part in the other's slot.
    mechInsert.Bind(6, leftArm).Bind(7, rightArm).Bind(8, tail).Bind(9, shoulder).Run();
}

// Fills three lists, sm from mechs, afw from vorpels and sp from parts. A user without rows gets a
// normal reply with empty lists, so callers must check first that the user exists.
ServiceReply ServiceApi::StoredData(int64_t userId) {
    services::StoredDataDTO data;
    {
        auto select = _db->Prepare("SELECT id, name, lvl, r, ig, pilot, la, ra, ta, s FROM mechs WHERE user_id = ? ORDER BY id");
        select.Bind(1, userId);
        while (select.Step()) {
            // emplace_back returns a reference to the new element. It holds only for this pass,
            // since the next one may move the whole vector.
            services::CustomMechInfoDTO& m = data.sm.emplace_back();
            m.i = static_cast<int32_t>(select.Int(0));
            m.n = select.Text(1);
            m.lvl = static_cast<int16_t>(select.Int(2));
            // The mechs table has no type column, as a mech is always entered as a body. SaveMech
            // demands the same value, so a client can send back a mech as it received it.
            m.t = static_cast<int32_t>(mech::PartTypeFilter::BODY);
            m.r = static_cast<int32_t>(select.Int(3));
            m.ig = static_cast<int32_t>(select.Int(4));
            m.a = select.Text(5);
            m.la = static_cast<int32_t>(select.Int(6));
            m.ra = static_cast<int32_t>(select.Int(7));
            m.ta = static_cast<int32_t>(select.Int(8));
            m.s = static_cast<int32_t>(select.Int(9));
        }
    }
    {
        // The ids are text here, so they would sort as text, with "10" before "2"; rowid gives the
        // order of the rows instead.
        auto select = _db->Prepare("SELECT id, genes, name, class, hp, sk, sp, m FROM vorpels WHERE user_id = ? ORDER BY rowid");
        select.Bind(1, userId);
        while (select.Step()) {
            services::VorpelInfoDTO& v = data.afw.emplace_back();
            v.i = select.Text(0);
            v.g = select.Text(1);
            v.n = select.Text(2);
            v.c = select.Text(3);
            v.s = {static_cast<int16_t>(select.Int(4)), static_cast<int16_t>(select.Int(5)),
                   static_cast<int16_t>(select.Int(6)), static_cast<int16_t>(select.Int(7))};
        }
    }
    {
        auto select = _db->Prepare("SELECT id, name, lvl, t, r, ig FROM parts WHERE user_id = ? ORDER BY id");
        select.Bind(1, userId);
        while (select.Step()) {
            services::CustomInfoDTO& p = data.sp.emplace_back();
            p.i = static_cast<int32_t>(select.Int(0));
            p.n = select.Text(1);
            p.lvl = static_cast<int16_t>(select.Int(2));
            p.t = static_cast<int32_t>(select.Int(3));
            p.r = static_cast<int32_t>(select.Int(4));
            p.ig = static_cast<int32_t>(select.Int(5));
        }
    }
    return Ok(WriteRecord(data));
}

ServiceReply ServiceApi::StoredDataOfUser(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::StoredDataOfUser>(request, refusal);
    if (!body) return refusal;
    const auto id = ParseUserId(body->id);
    if (!id) return ErrorReply(400, "User id is not valid");
    // Without this check an unknown id would look like a user who owns nothing, since StoredData
    // replies with empty lists.
    if (!UserExists(*id)) return ErrorReply(404, "Unknown user");
    return StoredData(*id);
}

// Creates a mech if the body's i is 0 and changes an existing one otherwise. The owner comes from
// the token, never from the body, and each query here is tied to that user.
ServiceReply ServiceApi::SaveMech(int64_t userId, const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::CustomMechInfoDTO>(request, refusal);
    if (!body) return refusal;
    if (body->t != static_cast<int32_t>(mech::PartTypeFilter::BODY) || body->r < 0 || body->r >= mech::kRaceCount ||
        body->ig < 0 || body->ig > 65535) {
        return ErrorReply(400, "Mech body is not valid");
    }
    // Sizes are in bytes, and an empty name passes.
    if (body->n.size() > 64 || body->a.size() > 128) return ErrorReply(400, "Mech name or pilot is not valid");
    // Every slot must be one of the user's own parts, of the slot's type.
    const std::pair<int32_t, mech::PartTypeFilter> slots[] = {{body->la, mech::PartTypeFilter::LEFT_ARM},
                                                              {body->ra, mech::PartTypeFilter::RIGHT_ARM},
                                                              {body->ta, mech::PartTypeFilter::TAIL},
                                                              {body->s, mech::PartTypeFilter::SHOULDER}};
    // Owner and slot type are tested in one query, so a part that is missing, another user's or of
    // the wrong type gets the same refusal. All four slots must be filled. One part cannot fill
    // two slots, as the types differ, but it may serve in several mechs.
    for (const auto& [id, type] : slots) {
        auto own = _db->Prepare("SELECT 1 FROM parts WHERE id = ? AND user_id = ? AND t = ?");
        own.Bind(1, int64_t{id}).Bind(2, userId).Bind(3, static_cast<int64_t>(type));
        if (!own.Step()) return ErrorReply(400, "Mech holds a part the user does not own");
    }
    {
        auto pilot = _db->Prepare("SELECT 1 FROM vorpels WHERE id = ? AND user_id = ?");
        pilot.Bind(1, body->a).Bind(2, userId);
        if (!pilot.Step()) return ErrorReply(400, "Mech pilot is not the user's");
    }
    // Zero can't be a stored mech, as the ids start at 1.
    if (body->i == 0) {
        auto insert = _db->Prepare(
            "INSERT INTO mechs (user_id, name, lvl, r, ig, pilot, la, ra, ta, s) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, userId).Bind(2, body->n).Bind(3, int64_t{body->r}).Bind(4, int64_t{body->ig}).Bind(5, body->a);
        insert.Bind(6, int64_t{body->la}).Bind(7, int64_t{body->ra}).Bind(8, int64_t{body->ta}).Bind(9, int64_t{body->s});
        insert.Run();
        // The new id goes back in the reply, so that the client's next save updates this mech
        // instead of adding another.
        body->i = static_cast<int32_t>(_db->LastInsertId());
    } else {
        auto update = _db->Prepare(
            "UPDATE mechs SET name = ?, r = ?, ig = ?, pilot = ?, la = ?, ra = ?, ta = ?, s = ? WHERE id = ? AND user_id = ?");
        update.Bind(1, body->n).Bind(2, int64_t{body->r}).Bind(3, int64_t{body->ig}).Bind(4, body->a);
        update.Bind(5, int64_t{body->la}).Bind(6, int64_t{body->ra}).Bind(7, int64_t{body->ta}).Bind(8, int64_t{body->s});
        update.Bind(9, int64_t{body->i}).Bind(10, userId).Run();
        // No row matches if the mech doesn't exist or belongs to someone else. SQLite counts
        // matched rows even when the values stay the same, so saving an unchanged mech is no
        // error.
        if (_db->Changes() == 0) return ErrorReply(400, "Mech is not the user's");
    }
    // A level sent by the client is ignored: the insert writes 1 and the update leaves the column
    // alone. The reply is set to match.
    body->lvl = 1;
    return Ok(WriteRecord(*body));
}

ServiceReply ServiceApi::SaveParts(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::MechPartsUpdateDTO>(request, refusal);
    if (!body) return refusal;
    // The whole list is checked before anything is deleted, so one bad entry leaves the old
    // catalogue as it was. The race limit also matters later, when GiveStarterKit casts the stored
    // value to PartRaceFilter.
    for (const auto& part : body->mp) {
        if (part.t < 0 || part.t > static_cast<int32_t>(mech::PartTypeFilter::BODY) || part.r < 0 ||
            part.r >= mech::kRaceCount || part.ig < 0 || part.ig > 65535 || part.n.size() > 128) {
            return ErrorReply(400, "Catalogue entry is not valid");
        }
    }
    // Deletion and refill share one transaction, so the upload replaces the catalogue as a unit.
    // An empty list is accepted and leaves it empty; accounts made after that get no starter kit.
    _db->Transaction([&] {
        _db->Execute("DELETE FROM catalogue");
        auto insert = _db->Prepare("INSERT INTO catalogue (position, name, t, r, ig) VALUES (?, ?, ?, ?, ?)");
        // Positions count from 0 in list order, the order in which GiveStarterKit searches.
        int64_t position = 0;
        for (const auto& part : body->mp) {
            // One prepared statement serves the whole list; SQLite needs a reset before it takes
            // new values and runs again.
            insert.Reset();
            insert.Bind(1, position++).Bind(2, part.n).Bind(3, int64_t{part.t}).Bind(4, int64_t{part.r});
            insert.Bind(5, int64_t{part.ig}).Run();
        }
    });
    return Ok();
}

// ---- Ratings ----

namespace {

// Finds name=number in a query and returns nullopt if it is missing or malformed. For "end" in
// "start=20&end=50", the first pair is characters 0 to 7 and does not match; at moves to 9, the
// pair is "end=50" and the result is 50. If a name is repeated, the first one counts.
std::optional<int64_t> QueryNumber(const std::string& query, std::string_view name) {
    std::size_t at = 0;
    while (at <= query.size()) {
        // With no '&' left, find returns npos and min cuts it to the query's length. The next step
        // then puts at past the end, which stops the loop.
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string_view pair(query.data() + at, end - at);
        // The '=' must follow the name directly, so "start" does not match "starting=5". The size
        // test guards the index after it.
        if (pair.substr(0, name.size()) == name && pair.size() > name.size() && pair[name.size()] == '=') {
            const std::string_view value = pair.substr(name.size() + 1);
            int64_t number = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            // The number must fill the whole value: "5x", an empty value and one too large for 64
            // bits all fail. "-5" does parse, so callers check the sign themselves.
            if (ec != std::errc() || ptr != value.data() + value.size()) return std::nullopt;
            return number;
        }
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

ServiceReply ServiceApi::Ranking(int64_t userId, const std::string& query) {
    const auto start = QueryNumber(query, "start");
    const auto end = QueryNumber(query, "end");
    // The range includes start and leaves out end, counting from 0: start=20 and end=50 become
    // LIMIT 30 OFFSET 20, which shows ranks 21 to 50. Equal values give an empty list. The sign
    // and order are tested before the subtraction, so it can't overflow.
    if (!start || !end || *start < 0 || *end < *start || *end - *start > 100) {
        return ErrorReply(400, "Ranking needs start and end, at most 100 apart");
    }
    services::Ranking ranking;
    // ROW_NUMBER is worked out before LIMIT and OFFSET apply, so the rank is the place in the full
    // list and not on the page. The id breaks ties between equal ratings; without it players could
    // change places between pages.
    auto select = _db->Prepare(
        "SELECT id, username, mmr, ROW_NUMBER() OVER (ORDER BY mmr DESC, id) FROM users "
        "WHERE banned = 0 AND active = 1 ORDER BY mmr DESC, id LIMIT ? OFFSET ?");
    select.Bind(1, *end - *start).Bind(2, *start);
    while (select.Step()) {
        ranking.players.push_back({static_cast<int32_t>(select.Int(0)), static_cast<int32_t>(select.Int(3)),
                                   static_cast<int32_t>(select.Int(2)), select.Text(1)});
    }
    // Uses the same filter as the list, so the total fits the ranks shown.
    auto total = _db->Prepare("SELECT COUNT(*) FROM users WHERE banned = 0 AND active = 1");
    total.Step();
    ranking.total = static_cast<int32_t>(total.Int(0));
    // The inner query ranks everyone before the outer one picks the user. With the id test inside,
    // the rank would always be 1.
    auto me = _db->Prepare(
        "SELECT id, username, mmr, rank FROM (SELECT id, username, mmr, ROW_NUMBER() OVER (ORDER BY mmr DESC, id) AS rank "
        "FROM users WHERE banned = 0 AND active = 1) WHERE id = ?");
    me.Bind(1, userId);
    if (me.Step()) {
        ranking.me = {static_cast<int32_t>(me.Int(0)), static_cast<int32_t>(me.Int(3)), static_cast<int32_t>(me.Int(2)),
                      me.Text(1)};
    }
    return Ok(WriteRecord(ranking));
}

std::optional<int64_t> ServiceApi::ParseUserId(const std::string& id) {
    int64_t number = 0;
    const auto [ptr, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
    // Takes only a whole positive number: "12" passes, while "", "0", "-3", "12a" and " 12" fail,
    // as does a value beyond 64 bits.
    if (id.empty() || ec != std::errc() || ptr != id.data() + id.size() || number <= 0) return std::nullopt;
    return number;
}

// Banned and deactivated accounts count as existing, so Ban and Deactivate can also undo their own
// work.
bool ServiceApi::UserExists(int64_t id) {
    auto select = _db->Prepare("SELECT 1 FROM users WHERE id = ?");
    select.Bind(1, id);
    return select.Step();
}

ServiceReply ServiceApi::GetMMR(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::IdForMMR>(request, refusal);
    if (!body) return refusal;
    const auto id = ParseUserId(body->id);
    if (!id) return ErrorReply(400, "User id is not valid");
    // Ranks all users, with banned and deactivated ones among them, so a barred account still gets
    // an answer. Ranking leaves those out, so the two ranks may differ.
    auto select = _db->Prepare(
        "SELECT mmr, rank FROM (SELECT id, mmr, ROW_NUMBER() OVER (ORDER BY mmr DESC, id) AS rank FROM users) "
        "WHERE id = ?");
    select.Bind(1, *id);
    if (!select.Step()) return ErrorReply(404, "Unknown user");
    return Ok(WriteRecord(services::MMROfId{body->id, static_cast<int32_t>(select.Int(0)),
                                            static_cast<int32_t>(select.Int(1))}));
}

// Stores the ratings of one match, once for each match-id. The game server can send the same
// request again after a lost reply without changing ratings a second time.
ServiceReply ServiceApi::Scores(const ServiceRequest& request) {
    const auto matchId = request.Headers.find("match-id");
    if (matchId == request.Headers.end() || !IsPrintableName(matchId->second, 128)) {
        return ErrorReply(400, "A match-id header is required");
    }
    ServiceReply refusal;
    auto body = ReadBody<services::ScoreEndMatch>(request, refusal);
    if (!body) return refusal;
    std::vector<std::pair<int64_t, int32_t>> scores;
    // All users are looked up before anything is written. One unknown id refuses the whole match
    // and leaves it unmarked, so the same match-id can still be used with a corrected list.
    for (const auto& score : body->scores) {
        const auto id = ParseUserId(score.userId);
        if (!id || !UserExists(*id)) return ErrorReply(400, "Unknown user in scores");
        scores.emplace_back(*id, score.score);
    }
    bool counted = false;
    // The look-up, the mark and the new ratings belong together: a match marked without its
    // ratings would be skipped by a retry and the scores lost.
    _db->Transaction([&] {
        auto seen = _db->Prepare("SELECT 1 FROM matches WHERE match_id = ?");
        seen.Bind(1, matchId->second);
        // This leaves the lambda, not Scores, so a repeated report still gets status 200, with
        // counted set to false.
        if (seen.Step()) return;  // already counted: a retry after a lost reply
        auto mark = _db->Prepare("INSERT INTO matches (match_id, received) VALUES (?, ?)");
        mark.Bind(1, matchId->second).Bind(2, Now()).Run();
        // A score is the player's rating at the end of the match.
        auto update = _db->Prepare("UPDATE users SET mmr = MAX(?, 0) WHERE id = ?");
        // The score replaces the old rating and MAX holds it at 0 or more, so -15 is stored as 0.
        // If a user is listed twice, the last score stays.
        for (const auto& [id, score] : scores) {
            update.Reset();
            update.Bind(1, int64_t{score}).Bind(2, id).Run();
        }
        counted = true;
    });
    Json reply = Json::object();
    reply["counted"] = counted;
    return Ok(reply.dump());
}

// The statement must take the flag as its first parameter and the user id as its second. Tokens
// are left in place: TokenUser reads the flags, so an unexpired token works again once a ban is
// lifted.
ServiceReply ServiceApi::SetAccountFlag(const std::string& userId, const char* sql, bool value) {
    const auto id = ParseUserId(userId);
    if (!id || !UserExists(*id)) return ErrorReply(400, "Unknown user");
    auto update = _db->Prepare(sql);
    update.Bind(1, int64_t{value ? 1 : 0}).Bind(2, *id).Run();
    return Ok();
}

ServiceReply ServiceApi::Ban(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::BanUserJson>(request, refusal);
    return body ? SetAccountFlag(body->id, "UPDATE users SET banned = ? WHERE id = ?", body->isBanned) : refusal;
}

ServiceReply ServiceApi::Deactivate(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::DisableAccountJson>(request, refusal);
    // The record carries the wanted state, not an order to deactivate: isActive false turns the
    // account off and true turns it on again.
    return body ? SetAccountFlag(body->id, "UPDATE users SET active = ? WHERE id = ?", body->isActive) : refusal;
}

ServiceReply ServiceApi::GetVersion() {
    auto select = _db->Prepare("SELECT version FROM version WHERE id = 1");
    // Until a version has been set the reply is a 200 with an empty body, not the usual "{}", so a
    // client can't expect JSON here.
    if (!select.Step()) return Ok("");
    return Ok(WriteRecord(services::Version{select.Text(0)}));
}

ServiceReply ServiceApi::SetVersion(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::VersionDto>(request, refusal);
    if (!body) return refusal;
    if (!IsPrintableName(body->version, 64)) return ErrorReply(400, "Version is not valid");
    // The id is fixed at 1, so the first call inserts the row and later calls overwrite it.
    auto upsert = _db->Prepare("INSERT INTO version (id, version) VALUES (1, ?) ON CONFLICT(id) DO UPDATE SET version = excluded.version");
    upsert.Bind(1, body->version).Run();
    return Ok();
}

// ---- Energy ----

ServiceReply ServiceApi::EnergyUpdate(const ServiceRequest& request, std::optional<int64_t> tokenUser) {
    // An empty tokenUser means that the server key was given, and any user's counter may then be
    // read.
    ServiceReply refusal;
    auto body = ReadBody<services::UpdateEnergyJson>(request, refusal);
    if (!body) return refusal;
    const auto id = ParseUserId(body->UserId);
    if (!id || body->CurrentHour < 0 || body->CurrentHour > 23) return ErrorReply(400, "Energy request is not valid");
    // With a token, only one's own counter.
    if (tokenUser && *tokenUser != *id) return ErrorReply(401, "Token of another user");
    auto select = _db->Prepare("SELECT energy, energy_refill FROM users WHERE id = ?");
    select.Bind(1, *id);
    if (!select.Step()) return ErrorReply(400, "Unknown user");
    int64_t energy = select.Int(0);
    int64_t refill = select.Int(1);
    // Nothing refills energy on a timer; it happens here, when someone asks after the stored time
    // has passed. Several missed days still give one refill.
    if (Now() >= refill) {
        // The refill lifts the counter to the daily amount but never lowers it. With 20 a day, 3
        // becomes 20, while 35 built up through increases stays 35.
        energy = std::max<int64_t>(energy, _config.EnergyPerDay);
        // Counted from now and not from the old refill time, so the new time lies ahead even after
        // a long absence.
        refill = NextMidnight(Now());
        auto update = _db->Prepare("UPDATE users SET energy = ?, energy_refill = ? WHERE id = ?");
        update.Bind(1, energy).Bind(2, refill).Bind(3, *id).Run();
    }
    return Ok(WriteRecord(services::EnergyJson{static_cast<int32_t>(energy), LocalTimeText(refill)}));
}

ServiceReply ServiceApi::EnergyChange(const ServiceRequest& request, bool increase) {
    ServiceReply refusal;
    std::string userId;
    // A decrease always takes one, since no count is read from its body; only an increase replaces
    // this value.
    int64_t change = -1;
    if (increase) {
        auto body = ReadBody<services::IncreaseEnergyJson>(request, refusal);
        if (!body) return refusal;
        if (body->Count < 1 || body->Count > 1000) return ErrorReply(400, "Count is not valid");
        userId = body->UserId;
        change = body->Count;
    } else {
        auto body = ReadBody<services::DecreaseEnergyJson>(request, refusal);
        if (!body) return refusal;
        userId = body->UserId;
    }
    const auto id = ParseUserId(userId);
    if (!id || !UserExists(*id)) return ErrorReply(400, "Unknown user");
    // One statement reads, changes and limits the counter to 0 through 100000. Taking 1 from 0
    // leaves 0 and still answers 200, and adding 100 to 99950 stops at 100000.
    auto update = _db->Prepare("UPDATE users SET energy = MIN(MAX(energy + ?, 0), 100000) WHERE id = ?");
    update.Bind(1, change).Bind(2, *id).Run();
    return Ok();
}

// ---- Identity tickets ----

ServiceReply ServiceApi::IssueTicket(int64_t userId) {
    // Only the digest is stored, so the plain ticket exists just in this reply and can't be read
    // back later. A user may hold several tickets at once.
    const std::string ticket = RandomHex(32);
    auto prune = _db->Prepare("DELETE FROM tickets WHERE expires <= ?");
    prune.Bind(1, Now()).Run();
    auto insert = _db->Prepare("INSERT INTO tickets (hash, user_id, expires) VALUES (?, ?, ?)");
    insert.Bind(1, Digest(ticket)).Bind(2, userId).Bind(3, Now() + _config.TicketLifetimeSeconds).Run();
    return Ok(WriteRecord(services::IdentityTicket{ticket}));
}

ServiceReply ServiceApi::RedeemTicket(const ServiceRequest& request) {
    ServiceReply refusal;
    auto body = ReadBody<services::IdentityTicket>(request, refusal);
    if (!body) return refusal;
    if (body->ticket.empty() || body->ticket.size() > 128) return ErrorReply(400, "Ticket is not valid");
    const std::string hash = Digest(body->ticket);
    // Expiry, ban and active state are selected, not filtered on, so that a ticket which fails on
    // one of them is still found and removed below.
    auto select = _db->Prepare(
        "SELECT users.id, users.username, users.room_manager, tickets.expires, users.banned, users.active "
        "FROM tickets JOIN users ON users.id = tickets.user_id WHERE tickets.hash = ?");
    select.Bind(1, hash);
    if (!select.Step()) return ErrorReply(404, "Unknown ticket");
    // Copied out before the ticket is deleted. The expiry test below treats the exact second of
    // expiry as too late, as TokenUser does for tokens.
    services::ConfirmedIdentity identity{std::to_string(select.Int(0)), select.Text(1), select.Int(2) != 0};
    const bool expired = select.Int(3) <= Now();
    const bool barred = select.Int(4) != 0 || select.Int(5) == 0;
    // Single use, whatever the outcome.
    auto remove = _db->Prepare("DELETE FROM tickets WHERE hash = ?");
    remove.Bind(1, hash).Run();
    // An expired ticket gets the same reply as an unknown one, since IssueTicket may already have
    // pruned it and the two could not be told apart then.
    if (expired) return ErrorReply(404, "Unknown ticket");
    if (barred) return ErrorReply(403, "Account banned or deactivated");
    return Ok(WriteRecord(identity));
}

// ---- Operator ----

bool ServiceApi::UpdateUser(const char* sql, const std::string& username, int64_t value) {
    std::lock_guard lock(_mutex);
    auto update = _db->Prepare(sql);
    update.Bind(1, value).Bind(2, username).Run();
    return _db->Changes() > 0;
}

bool ServiceApi::ConfirmUser(const std::string& username) {
    return UpdateUser("UPDATE users SET confirmed = ? WHERE username = ?", username, 1);
}

bool ServiceApi::GrantRoomManager(const std::string& username) {
    return UpdateUser("UPDATE users SET room_manager = ? WHERE username = ?", username, 1);
}

bool ServiceApi::SetMMR(const std::string& username, int32_t mmr) {
    return UpdateUser("UPDATE users SET mmr = ? WHERE username = ?", username, mmr);
}

// Returns nullopt for an unknown name and finds banned or deactivated accounts too. The summary is
// filled by position, so the column order in the query must follow the order of its fields.
std::optional<UserSummary> ServiceApi::FindUser(const std::string& username) {
    std::lock_guard lock(_mutex);
    auto select = _db->Prepare(
        "SELECT id, username, confirmed, banned, active, room_manager, mmr, energy FROM users WHERE username = ?");
    select.Bind(1, username);
    if (!select.Step()) return std::nullopt;
    return UserSummary{select.Int(0),      select.Text(1),     select.Int(2) != 0,
                       select.Int(3) != 0, select.Int(4) != 0, select.Int(5) != 0,
                       static_cast<int32_t>(select.Int(6)), static_cast<int32_t>(select.Int(7))};
}

int64_t ServiceApi::CountRows(const std::string& table) {
    static const char* const tables[] = {"users", "tokens", "tickets", "catalogue", "parts",
                                         "mechs", "vorpels", "matches", "version"};
    // SQL can't take a table name as a bound value, so it has to be joined into the text, and this
    // check is what limits it. A new table must be added to the list before it can be counted;
    // another name throws.
    if (std::find(std::begin(tables), std::end(tables), table) == std::end(tables)) {
        throw std::invalid_argument("no table " + table);
    }
    std::lock_guard lock(_mutex);
    // The name comes from the fixed list above, never from outside.
    auto count = _db->Prepare("SELECT COUNT(*) FROM " + table);
    // COUNT(*) yields one row even for an empty table, so the result of Step needs no check.
    count.Step();
    return count.Int(0);
}

// Scores adds one row for each match it counts and none for a repeat, so this is the number of
// different matches. CountRows takes the lock, so it must not be held here.
int64_t ServiceApi::CountedMatches() {
    return CountRows("matches");
}

}  // namespace webservice
