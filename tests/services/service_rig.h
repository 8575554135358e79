/*
 * A request goes from a WebRequestsManager in World over HTTP to Server, which hands it to Api or
 * to a handler given by the test and notes it in _received. The test thread drives the client by
 * running frames, mostly through RunUntil, while the service works on threads of its own; _mutex
 * guards the noted requests and ServiceNow is atomic for that reason. Api and its database outlive
 * a StopService, so what was stored is still there after a restart.
 */
#pragma once
// The real stand-in of the web service on 127.0.0.1 with a free port, in this
// process, beside a world that holds the game's web client.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/world.h"
#include "services/auth_token.h"
#include "services/web_requests_manager.h"
#include "tests/config/config_test_support.h"
#include "tools/webservice/http_server.h"
#include "tools/webservice/service_api.h"

namespace services::testing {

inline constexpr const char* ServerKey = "test-server-key-7c1d94e2";

class ServiceRig {
public:
    // Api is built from _config, so that is filled in first, and the service starts last because
    // its default handler calls Api. The clock lambda reads ServiceNow at each call, which lets a
    // test move the service's time.
    ServiceRig() {
        _config.ApiKey = ServerKey;
        _config.Port = 0;
        _config.Database = _folder.Path() / "webservice.sqlite";
        Api = std::make_unique<webservice::ServiceApi>(_config, [this] { return ServiceNow.load(); });
        StartService();
    }
    // Server goes first because its callbacks use _mutex and _received, which are declared after
    // it and would otherwise be destroyed before it. The access token is static and would leak
    // into the next test.
    ~ServiceRig() {
        Server.reset();
        Authentication::AuthToken::AccessToken.clear();
    }

    // The same port again after a stop, so a client keeps its address.
    void StartService(webservice::HttpServer::Handler handler = {}) {
        webservice::ServiceConfig config = _config;
        // _port is 0 at the first start, which asks the system for a free port; the number it
        // chose is stored below and used for later starts.
        config.Port = _port;
        if (!handler) handler = [this](const webservice::ServiceRequest& r) { return Api->Handle(r); };
        Server = std::make_unique<webservice::HttpServer>(std::move(handler), config,
                                                          [this](const webservice::ServiceRequest& r) {
                                                              std::lock_guard lock(_mutex);
                                                              _received.push_back(r);
                                                          });
        _port = Server->Port();
    }
    void StopService() { Server.reset(); }

    std::vector<webservice::ServiceRequest> Received() const {
        std::lock_guard lock(_mutex);
        return _received;
    }
    void ClearReceived() {
        std::lock_guard lock(_mutex);
        _received.clear();
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    const std::filesystem::path& Folder() const { return _folder.Path(); }

    // Managers made from these settings share one data folder, so a second server finds what the
    // first one left there. The retry delays of 20 to 200 ms keep outage tests short.
    WebServiceSettings Settings(bool server) const {
        WebServiceSettings settings;
        settings.BaseUrl = BaseUrl();
        settings.ApiKey = server ? ServerKey : "";
        settings.DataFolder = _folder.Path() / "server-data";
        settings.Http.ConnectTimeoutMs = 2000;
        settings.Http.TotalTimeoutMs = 5000;
        settings.FirstRetryDelay = std::chrono::milliseconds(20);
        settings.MaxRetryDelay = std::chrono::milliseconds(200);
        return settings;
    }

    // A web client in the world, started (its first frame has run).
    WebRequestsManager& AddManager(bool server, std::optional<WebServiceSettings> settings = std::nullopt) {
        engine::GameObject& object = World.CreateGameObject(server ? "ServerWeb" : "ClientWeb");
        auto& manager = object.AddComponent<WebRequestsManager>(server, "0.1.0-test",
                                                                settings ? *settings : Settings(server));
        World.Frame();
        return manager;
    }

    // Frames until done() holds or the time is up.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            World.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // World is built on Clock, so Clock must be declared before it.
    engine::RealClock Clock;
    engine::World World{Clock, 7};
    std::atomic<int64_t> ServiceNow{1'900'000'000};
    std::unique_ptr<webservice::ServiceApi> Api;
    std::unique_ptr<webservice::HttpServer> Server;

private:
    config::testing::TempFolder _folder;
    webservice::ServiceConfig _config;
    uint16_t _port = 0;
    mutable std::mutex _mutex;
    std::vector<webservice::ServiceRequest> _received;
};

}  // namespace services::testing
