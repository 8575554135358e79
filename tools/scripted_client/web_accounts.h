#pragma once
// Accounts of scripted players at the web service, through the game's own web
// client as a phone would use it: sign-up, log-in, the identity ticket for the
// game server, and the ranking. Each call waits, running `pump` (which must
// give the web client its frames) until the reply is in.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "mech/loadout_validation.h"
#include "services/transfer_records.h"

namespace services {
class WebRequestsManager;
}

namespace scripted {

struct Account {
    std::string Id;
    std::string Name;
};

class WebAccounts {
public:
    WebAccounts(services::WebRequestsManager& web, std::function<void()> pump,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // True when the account was made now (false: refused, for example because it exists).
    bool SignUp(const std::string& name, const std::string& password);
    // Logs in as the phone's log-in screen does, keeping the token for later calls.
    std::optional<Account> LogIn(const std::string& name, const std::string& password);
    // A fresh single-use ticket of the account last logged in; empty on failure.
    std::string Ticket();
    std::optional<services::Ranking> Ranking();
    // The first stored mech of the account last logged in, with the parts and
    // pilot it names, as the garage would send it into a match; nothing when
    // the stored data cannot be had or holds no complete mech.
    std::optional<mech::ClientLoadout> StoredLoadout();

private:
    bool Wait(const bool& done);

    services::WebRequestsManager& _web;
    std::function<void()> _pump;
    std::chrono::milliseconds _timeout;
};

}  // namespace scripted
