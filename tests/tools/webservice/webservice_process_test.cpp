// The clanqor-webservice executable: serving, its operator commands, HTTPS,
// and the game server publishing to it.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "services/http_client.h"
#include "services/service_outbox.h"
#include "services/transfer_records.h"
#include "tests/app/child_process.h"
#include "tests/config/config_test_support.h"

namespace webservice {
namespace {

using app::testing::ChildProcess;
using std::chrono::seconds;
using ::testing::HasSubstr;
using ::testing::Not;

// Starts the real executables as child processes and judges them from outside, by their HTTP
// answers, their output and their exit codes. A serving test writes a config into a temporary
// folder, starts the process, and reads the address from the line the process prints once it
// listens. Requests then go through Send, which turns the polled client into a blocking call.
// SIGTERM ends the run, and an exit code of 0 shows an orderly stop. The remaining tests run
// one-shot commands and check what they print or return.
constexpr seconds timeout{60};
constexpr const char* apiKey = "process-test-key-31f0a6";
constexpr const char* listening = "Web service listening on ";

std::string StandInConfig(const std::string& extra = "") {
    // Port 0 asks the system for any free port, so the real one is known only from the printed
    // address. The extra text goes in as further config lines and needs its own line breaks.
    return std::string("serverApiKey=") + apiKey + "\nport=0\ndatabase=ws.sqlite\n" + extra;
}

// The address the stand-in printed.
std::string WaitForAddress(ChildProcess& service) {
    // Stays empty when no matching line arrives in time. The wait's own result is dropped here, so
    // callers check the address instead.
    std::string address;
    service.WaitForLine(
        [&](const std::string& line) {
            // A search limited to position 0 is a starts-with test: the phrase in the middle of
            // another line does not count.
            if (line.rfind(listening, 0) != 0) return false;
            address = line.substr(std::string(listening).size());
            return true;
        },
        timeout);
    return address;
}

// A stand-in process on a free port, in a folder of its own.
struct RunningStandIn {
    // The comma expression writes the config file first and then yields its path, so the file
    // exists before the Service member starts the process that reads it.
    explicit RunningStandIn(const std::string& extraConfig = "")
        : ConfigFile((Folder.Write("webservice.config", StandInConfig(extraConfig)),
                      (Folder.Path() / "webservice.config").string())),
          Service(CLANQOR_WEBSERVICE, {"serve", "--config", ConfigFile}),
          Base(WaitForAddress(Service)) {}

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // config, the config before the process, and the process before its address can be read. On
    // the way out the process object goes before its folder.
    config::testing::TempFolder Folder;
    std::string ConfigFile;
    ChildProcess Service;
    std::string Base;
};

// Sends one request and polls the client until the callback has stored a response. When the
// timeout passes first, the caller gets a default-constructed response.
services::HttpResponse Send(services::HttpClient& http, const std::string& url, const std::string& method,
                            std::vector<std::pair<std::string, std::string>> headers, const std::string& body) {
    // The last field says whether there is a body at all, so an empty string means a request
    // without one.
    services::HttpRequest request{method, url, std::move(headers), body, !body.empty()};
    std::optional<services::HttpResponse> response;
    http.Send(request, [&](const services::HttpResponse& r) { response = r; });
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!response && std::chrono::steady_clock::now() < end) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return response.value_or(services::HttpResponse{});
}

TEST(StandInProcess, ServesUntilSigtermAndLogsNoSecret) {
    RunningStandIn standIn;
    ChildProcess& service = standIn.Service;
    const std::string& base = standIn.Base;
    ASSERT_FALSE(base.empty()) << service.Output();

    services::HttpClient http;
    const std::string password = "process-secret-password";
    EXPECT_EQ(Send(http, base + "auth/signup", "POST", {},
                   services::WriteRecord(services::SignUpCredentialsDTO{"ivy", "ivy@x.org", password, ""}))
                  .Status,
              200);
    const auto login = Send(http, base + "auth/login", "POST", {},
                            services::WriteRecord(services::UserCredentialsDTO{"ivy", password}));
    const auto token = services::ReadRecord<services::AuthTokenDTO>(login.Body);
    // A fatal check, because the token is dereferenced from here on.
    ASSERT_TRUE(token);
    EXPECT_EQ(Send(http, base + "ranking/mmr", "GET", {{"server-api-key", apiKey}},
                   services::WriteRecord(services::IdForMMR{token->id}))
                  .Status,
              200);
    // The HTTP answer can arrive before the matching log line has been read. Waiting for the line
    // keeps SIGTERM from racing with the output inspected below.
    ASSERT_TRUE(service.WaitForLine("GET ranking/mmr", timeout)) << service.Output();

    service.Signal(SIGTERM);
    EXPECT_EQ(service.WaitForExit(timeout), 0) << service.Output();
    // Proves that requests were logged and captured, without which the absence of the secrets
    // would mean nothing.
    EXPECT_THAT(service.Output(), HasSubstr("POST auth/login"));
    for (const std::string& secret : {password, token->accessToken, std::string(apiKey)}) {
        EXPECT_THAT(service.Output(), Not(HasSubstr(secret)));
    }

    // The operator's commands work on the same database.
    const std::string& configFile = standIn.ConfigFile;
    // The service has exited by now, so the user created by the signup must be found in the stored
    // database.
    ChildProcess setMmr(CLANQOR_WEBSERVICE, {"set-mmr", "--config", configFile, "ivy", "1500"});
    EXPECT_EQ(setMmr.WaitForExit(timeout), 0) << setMmr.Output();
    ChildProcess grant(CLANQOR_WEBSERVICE, {"grant-room-manager", "--config", configFile, "ivy"});
    EXPECT_EQ(grant.WaitForExit(timeout), 0) << grant.Output();
    ChildProcess unknown(CLANQOR_WEBSERVICE, {"confirm-user", "--config", configFile, "nobody"});
    EXPECT_EQ(unknown.WaitForExit(timeout), 1) << unknown.Output();
}

TEST(StandInProcess, RefusesToStartWithoutItsServerKey) {
    config::testing::TempFolder folder;
    folder.Write("webservice.config", "port=0\n");
    ChildProcess service(CLANQOR_WEBSERVICE, {"serve", "--config", (folder.Path() / "webservice.config").string()});
    EXPECT_EQ(service.WaitForExit(timeout), 1);
    EXPECT_THAT(service.Output(), HasSubstr("\"serverApiKey\" is missing"));
}

TEST(StandInProcess, ListsAGameServersOutbox) {
    config::testing::TempFolder folder;
    {
        // The inner block closes the outbox before the child process opens the same file.
        services::ServiceOutbox outbox(folder.Path() / services::ServiceOutbox::FileName);
        services::OutboxEntry entry{0, "score", "ranking/score", R"({"scores":[]})", "m-5", "m-5"};
        outbox.Add(entry);
        outbox.RecordAttempt(entry.Id, "Couldn't connect to server");
    }
    ChildProcess list(CLANQOR_WEBSERVICE, {"list-outbox", (folder.Path() / services::ServiceOutbox::FileName).string()});
    EXPECT_EQ(list.WaitForExit(timeout), 0) << list.Output();
    // Tabs separate the columns, and the single RecordAttempt above gives the count of 1.
    EXPECT_THAT(list.Output(), HasSubstr("pending\tscore\tm-5\tattempts 1\tCouldn't connect to server"));
}

TEST(StandInProcess, ServesHttpsWithAGivenCertificateAndTheClientVerifiesIt) {
    config::testing::TempFolder folder;
    const std::string dir = folder.Path().string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + dir + "/key.pem -out " + dir +
                             "/cert.pem >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
    folder.Write("webservice.config", StandInConfig("tlsCertificate=cert.pem\ntlsKey=key.pem\n"));
    ChildProcess service(CLANQOR_WEBSERVICE, {"serve", "--config", dir + "/webservice.config"});
    const std::string base = WaitForAddress(service);
    ASSERT_THAT(base, HasSubstr("https://")) << service.Output();

    services::HttpSettings trusting;
    // A self-signed certificate is its own authority, so trusting this one file is enough for
    // verification to succeed.
    trusting.CaFile = dir + "/cert.pem";
    services::HttpClient verified(trusting);
    EXPECT_EQ(Send(verified, base + "version", "GET", {}, "").Status, 200);
    // Without that authority the certificate is refused: verification stays on.
    services::HttpClient plain;
    const auto refused = Send(plain, base + "version", "GET", {}, "");
    EXPECT_FALSE(refused.Completed);
    EXPECT_FALSE(refused.Error.empty());
    service.Signal(SIGTERM);
    EXPECT_EQ(service.WaitForExit(timeout), 0);
}

TEST(StandInProcess, TheGameServerPublishesItsVersionToTheStandIn) {
    RunningStandIn standIn;
    ChildProcess& service = standIn.Service;
    const std::string& base = standIn.Base;
    ASSERT_FALSE(base.empty()) << service.Output();

    config::testing::TempFolder data;
    data.Write("application.config", std::string("serverPort=7791\nisInternalTesting=False\nserverApiKey=") + apiKey +
                                         "\nmaxMmrDifToMatch=200\nwebServiceUrl=" + base + "\n");
    ChildProcess game(CLANQOR_EXECUTABLE, {"--headless", "--data-dir", data.Path().string()});
    ASSERT_TRUE(service.WaitForLine("POST version", timeout)) << service.Output() << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(timeout), 0) << game.Output();
    EXPECT_THAT(game.Output(), Not(HasSubstr("Error While Sending")));
    EXPECT_THAT(game.Output(), Not(HasSubstr(apiKey)));
    service.Signal(SIGTERM);
    EXPECT_EQ(service.WaitForExit(timeout), 0);
}

}  // namespace
}  // namespace webservice
