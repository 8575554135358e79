/*
 * Turns the web client's callback requests into blocking calls. Each request's callback fills
 * local variables and sets a done flag, while Wait pumps the client until that flag is set or the
 * time runs out. LogIn puts the token into the process-wide Authentication fields, so one account
 * at a time is current and a second log-in replaces the first.
 */
#include "tools/scripted_client/web_accounts.h"

#include <thread>

#include "services/auth_token.h"
#include "services/json_record.h"
#include "services/web_requests_manager.h"

namespace scripted {

WebAccounts::WebAccounts(services::WebRequestsManager& web, std::function<void()> pump,
                         std::chrono::milliseconds timeout)
    : _web(web), _pump(std::move(pump)), _timeout(timeout) {}

// Takes the flag by reference because the callback changes it during _pump. The flag is tested
// before the clock, so a reply that arrives in a pump running past the deadline still counts.
bool WebAccounts::Wait(const bool& done) {
    const auto end = std::chrono::steady_clock::now() + _timeout;
    while (!done) {
        if (std::chrono::steady_clock::now() > end) return false;
        _pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WebAccounts::SignUp(const std::string& name, const std::string& password) {
    bool done = false, made = false;
    _web.SignUp(name, password, name + "@example.org", {}, [&](const services::WebReply& reply) {
        made = reply.Outcome == services::WebOutcome::Success;
        done = true;
    });
    // A refusal also sets done, so both are needed: done says that a reply came, made that it was
    // a success.
    return Wait(done) && made;
}

std::optional<Account> WebAccounts::LogIn(const std::string& name, const std::string& password) {
    std::optional<services::AuthTokenDTO> token;
    bool done = false;
    _web.LogIn(name, password, {}, [&](const services::WebReply& reply) {
        if (reply.Outcome == services::WebOutcome::Success)
            token = services::ReadRecord<services::AuthTokenDTO>(reply.Text);
        done = true;
    });
    // Empty after a timeout, a failed reply or a body that does not parse; the stored token is
    // left as it was in all three cases.
    if (!Wait(done) || !token) return std::nullopt;
    Authentication::AuthToken::PlayerDatabaseId = token->id;
    Authentication::AuthToken::Username = token->username;
    Authentication::AuthToken::AccessToken = token->accessToken;
    Authentication::AuthToken::IsRoomManager = token->isRoomManager;
    return Account{token->id, token->username};
}

std::string WebAccounts::Ticket() {
    std::optional<std::string> ticket;
    bool done = false;
    _web.RequestIdentityTicket({}, [&](std::optional<std::string> t) {
        ticket = std::move(t);
        done = true;
    });
    // The result can be ignored, because after a timeout the ticket is still unset and the empty
    // string is returned.
    Wait(done);
    return ticket.value_or("");
}

namespace {

// Null entries are passed over, and null is returned when no part has the id.
mech::CustomInfoRef StoredPart(const mech::StoredData& stored, int32_t databaseId) {
    for (const mech::CustomInfoRef& part : stored.StoredParts)
        if (part && part->DatabaseId == databaseId) return part;
    return nullptr;
}

}  // namespace

std::optional<mech::ClientLoadout> WebAccounts::StoredLoadout() {
    std::optional<mech::StoredData> stored;
    bool done = false;
    _web.GetUserAssets({}, [&](const services::WebReply& reply) {
        if (reply.Outcome == services::WebOutcome::Success)
            if (auto dto = services::ReadRecord<services::StoredDataDTO>(reply.Text)) stored = dto->ToStoredData();
        done = true;
    });
    // Only the first mech is considered, even if later ones are complete.
    if (!Wait(done) || !stored || stored->StoredMechs.empty() || !stored->StoredMechs.front()) return std::nullopt;
    const mech::CustomMechInfo& mech = *stored->StoredMechs.front();
    mech::ClientLoadout loadout;
    // The garage sends the mech record itself as the body.
    loadout.Body = std::make_shared<mech::CustomInfo>(mech);
    loadout.LeftArm = StoredPart(*stored, mech.LeftArmDatabaseId);
    loadout.RightArm = StoredPart(*stored, mech.RightArmDatabaseId);
    loadout.Shoulder = StoredPart(*stored, mech.ShoulderDatabaseId);
    loadout.Tail = StoredPart(*stored, mech.TailDatabaseId);
    // Runs through the whole list, so the last of several matching pilots is taken.
    for (const mech::VorpelInfoRef& vorpel : stored->StoredVorpels)
        if (vorpel && vorpel->VorpelId == mech.VorpelTessikId) loadout.Pilot = vorpel;
    // One missing part or pilot rejects the whole loadout, so a caller never gets a half-filled
    // one.
    if (!loadout.LeftArm || !loadout.RightArm || !loadout.Shoulder || !loadout.Tail || !loadout.Pilot)
        return std::nullopt;
    return loadout;
}

// Empty for a timeout, a failed request and an unreadable reply alike.
std::optional<services::Ranking> WebAccounts::Ranking() {
    std::optional<services::Ranking> ranking;
    bool done = false;
    _web.OpenRanking({}, [&](const services::WebReply& reply) {
        if (reply.Outcome == services::WebOutcome::Success)
            ranking = services::ReadRecord<services::Ranking>(reply.Text);
        done = true;
    });
    Wait(done);
    return ranking;
}

}  // namespace scripted
