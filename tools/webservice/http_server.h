#pragma once
// The stand-in's HTTP side on libmicrohttpd: a few internal threads, request
// bodies collected up to a limit (GET bodies too), then handed to a handler
// (ServiceApi::Handle in the stand-in).

#include <cstdint>
#include <functional>
#include <string>

#include "tools/webservice/service_api.h"

struct MHD_Daemon;

namespace webservice {

class HttpServer {
public:
    // Sees every request as it arrived (tests read method, path, headers and body); called from several threads.
    using Observer = std::function<void(const ServiceRequest&)>;

    using Handler = std::function<ServiceReply(const ServiceRequest&)>;

    // Listens on config.Address and config.Port (0: a free port); HTTPS when the config names a certificate.
    HttpServer(Handler handler, const ServiceConfig& config, Observer observer = {});
    HttpServer(ServiceApi& api, const ServiceConfig& config, Observer observer = {})
        : HttpServer([&api](const ServiceRequest& request) { return api.Handle(request); }, config,
                     std::move(observer)) {}
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const { return _port; }
    bool Tls() const { return _tls; }
    // "http://127.0.0.1:port/".
    std::string BaseUrl() const;

    // Called by libmicrohttpd's thread.
    ServiceReply Handle(const ServiceRequest& request) const { return _handler(request); }
    const Observer& GetObserver() const { return _observer; }
    std::size_t MaxBodyBytes() const { return _maxBody; }

private:
    Handler _handler;
    Observer _observer;
    std::size_t _maxBody;
    std::string _address;
    std::string _certificate, _key;
    bool _tls = false;
    uint16_t _port = 0;
    MHD_Daemon* _daemon = nullptr;
};

}  // namespace webservice
