// clanqor-webservice: the local stand-in of the game's web service, and its
// operator commands.

#include <csignal>
#include <cstdio>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "services/service_outbox.h"
#include "tools/webservice/http_server.h"
#include "tools/webservice/service_api.h"
#include "tools/webservice/service_config.h"

namespace {

// Set by the signal handler and polled by Serve's loop.
std::atomic<bool> stopRequested{false};

// Does no more than store a flag, because very little may be done inside a signal handler; the
// shutdown itself happens in Serve.
extern "C" void RequestStop(int) {
    stopRequested.store(true);
}

// Blocks until SIGINT or SIGTERM arrives. The handlers are installed before the server starts, so
// a signal during start-up also leads to an orderly stop.
int Serve(const webservice::ServiceConfig& config) {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Without this, writing to a connection the client has closed could end the whole process;
    // ignored, it shows up as a write error.
    signal(SIGPIPE, SIG_IGN);

    // Declared before the server and so destroyed after it: the server's threads call into api
    // until the daemon has stopped.
    webservice::ServiceApi api(config);
    webservice::HttpServer server(api, config, [](const webservice::ServiceRequest& request) {
        // Method and path only: bodies and headers carry passwords, tokens and the key.
        // One write per line: requests are served by several threads.
        std::cout << (request.Method + " " + request.Path.substr(0, request.Path.find('?')) + "\n") << std::flush;
    });
    std::cout << "Web service listening on " << server.BaseUrl() << std::endl;
    // The flag is looked at every 50 ms, so a stop request takes about that long to be noticed.
    while (!stopRequested.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::cout << "Web service stopped" << std::endl;
    return 0;
}

// Prints one line per entry with tabs between the fields, the request body last.
int ListOutbox(const std::string& file) {
    services::ServiceOutbox outbox(file);
    for (const services::OutboxEntry& entry : outbox.All()) {
        std::cout << entry.Id << "\t" << services::ToString(entry.State) << "\t" << entry.Kind << "\t" << entry.Label
                  << "\tattempts " << entry.Attempts << "\t" << entry.LastError << "\t" << entry.Body << std::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Local stand-in of the Clanqor web service, with its operator commands.", "clanqor-webservice"};
    // Exactly one subcommand must be given, which the tests further down rely on.
    cli.require_subcommand(1);
    std::string configFile;
    // Optional, so that an explicit 0, meaning any free port, differs from no option at all, which
    // keeps the configured port.
    std::optional<uint16_t> port;
    std::string username;
    int32_t mmr = 0;
    std::string outboxFile;

    auto* serve = cli.add_subcommand("serve", "Serve the web service");
    serve->add_option("--config", configFile, "The service's configuration file")->required();
    serve->add_option("--port", port, "Port to listen on (0: any free port), over the configuration's");
    auto* confirm = cli.add_subcommand("confirm-user", "Confirm a user's account");
    auto* grant = cli.add_subcommand("grant-room-manager", "Let a user create private matches and kick players");
    auto* setMmr = cli.add_subcommand("set-mmr", "Set a user's rating");
    // The three user commands share these variables; only one command runs per call, so they
    // cannot clash.
    for (auto* command : {confirm, grant, setMmr}) {
        command->add_option("--config", configFile, "The service's configuration file")->required();
        command->add_option("username", username, "The user")->required();
    }
    setMmr->add_option("mmr", mmr, "The new rating")->required();
    auto* listOutbox = cli.add_subcommand("list-outbox", "List a game server's undelivered or refused requests");
    listOutbox->add_option("outbox", outboxFile, "The game server's outbox.sqlite")->required()->check(CLI::ExistingFile);
    // Returns from main by itself on wrong arguments and for the help text.
    CLI11_PARSE(cli, argc, argv);

    try {
        // Comes before the configuration is read, since this command has no --config and
        // configFile is empty.
        if (*listOutbox) return ListOutbox(outboxFile);
        std::string error;
        auto config = webservice::ReadServiceConfig(configFile, error);
        if (!config) {
            std::cerr << error << std::endl;
            return 1;
        }
        if (port) config->Port = *port;
        if (*serve) return Serve(*config);

        // The user commands work on the service's data directly through ServiceApi, without
        // opening a port.
        webservice::ServiceApi api(*config);
        bool found = false;
        if (*confirm) found = api.ConfirmUser(username);
        if (*grant) found = api.GrantRoomManager(username);
        if (*setMmr) found = api.SetMMR(username, mmr);
        // A name that matches no user exits with 1, so a script can tell it from success.
        if (!found) {
            std::cerr << "No user " << username << std::endl;
            return 1;
        }
        std::cout << "Done" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        // Start-up errors thrown by HttpServer, such as an address that is not IPv4 or a port that
        // cannot be opened, end here as a message and exit code 1.
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
