/*
 * Runs a libmicrohttpd daemon and turns each HTTP request into one call of the handler. The
 * library calls HandleRequest several times per request: first to record method, path and headers
 * in an Exchange, then for each piece of the body, and last to answer. Completed frees the
 * Exchange afterwards. The daemon's threads call back into the HttpServer, so the handler and the
 * observer must cope with calls at the same time.
 */
#include "tools/webservice/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace webservice {
namespace {

// What is known of one request between calls of HandleRequest. It hangs on the library's
// per-request state pointer, from the first call until Completed deletes it.
struct Exchange {
    ServiceRequest Request;
    bool TooLarge = false;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

MHD_Result CollectHeader(void* user, MHD_ValueKind, const char* key, const char* value) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(user);
    // HTTP header names ignore case, so they are stored in lower case and must be looked up that
    // way. A repeated header keeps its last value.
    std::string name(key ? key : "");
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    (*headers)[name] = value ? value : "";
    return MHD_YES;
}

// Joins the parsed arguments into one query string again: a with 1, flag without a value and b
// with 2 become "a=1&flag&b=2".
MHD_Result CollectArgument(void* user, MHD_ValueKind, const char* key, const char* value) {
    auto* query = static_cast<std::string*>(user);
    query->append(query->empty() ? "" : "&").append(key ? key : "");
    if (value) query->append("=").append(value);
    return MHD_YES;
}

MHD_Result Respond(MHD_Connection* connection, const ServiceReply& reply) {
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.Body.size(), const_cast<char*>(reply.Body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "application/json");
    const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(reply.Status), response);
    // Gives up only this function's reference; a queued response is kept by the library until it
    // is sent.
    MHD_destroy_response(response);
    return result;
}

MHD_Result HandleRequest(void* user, MHD_Connection* connection, const char* url, const char* method, const char*,
                         const char* uploadData, size_t* uploadSize, void** state) {
    auto* server = static_cast<HttpServer*>(user);
    // A null state marks the first call, when only the request line and headers are in. Returning
    // without a response makes the library go on to the body.
    if (*state == nullptr) {
        auto* exchange = new Exchange();
        exchange->Request.Method = method ? method : "";
        std::string path = url ? url : "/";
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        std::string query;
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &CollectArgument, &query);
        exchange->Request.Path = query.empty() ? path : path + "?" + query;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &exchange->Request.Headers);
        *state = exchange;
        return MHD_YES;
    }
    auto* exchange = static_cast<Exchange*>(*state);
    if (*uploadSize != 0) {
        // With a limit of 10 and 8 bytes held, a piece of 5 would make 13, so it is dropped and
        // the request marked. Later pieces are dropped too, even small ones that would fit.
        if (exchange->Request.Body.size() + *uploadSize > server->MaxBodyBytes()) {
            exchange->TooLarge = true;
        } else if (!exchange->TooLarge) {
            exchange->Request.Body.append(uploadData, *uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    // Runs before the size check, so the observer also sees oversized requests, with the part of
    // the body kept so far.
    if (server->GetObserver()) server->GetObserver()(exchange->Request);
    if (exchange->TooLarge) return Respond(connection, ErrorReply(413, "Body too large"));
    return Respond(connection, server->Handle(exchange->Request));
}

// Called when a request ends, whether answered or broken off, so the Exchange is freed in both
// cases.
void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
}

}  // namespace

// Either leaves a listening server or throws: for a bad address, an unreadable certificate or key,
// or a port that cannot be opened.
HttpServer::HttpServer(Handler handler, const ServiceConfig& config, Observer observer)
    : _handler(std::move(handler)), _observer(std::move(observer)), _maxBody(config.MaxBodyBytes), _address(config.Address) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(config.Port);
    if (inet_pton(AF_INET, config.Address.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("address " + config.Address + " is not an IPv4 address");
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
    _tls = !config.TlsCertificate.empty();
    if (_tls) {
        // Kept in members because the daemon's options below receive pointers into these strings.
        _certificate = ReadFile(config.TlsCertificate);
        _key = ReadFile(config.TlsKey);
        flags |= MHD_USE_TLS;
    }
    // The list ends at its first MHD_OPTION_END. Without TLS that is the key's entry, so neither
    // key nor certificate is passed on.
    MHD_OptionItem options[] = {
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Completed), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, 10, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, 256, nullptr},
        // Log-ins hash passwords without holding the service's lock, so a few threads serve them side by side.
        {MHD_OPTION_THREAD_POOL_SIZE, 4, nullptr},
        {_tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, const_cast<char*>(_key.c_str())},
        {_tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, const_cast<char*>(_certificate.c_str())},
        {MHD_OPTION_END, 0, nullptr},
    };
    // Requests can arrive as soon as this returns or even before, so the handler, observer and
    // body limit are already set in the initialiser list.
    _daemon = MHD_start_daemon(flags, config.Port, nullptr, nullptr, &HandleRequest, this, MHD_OPTION_ARRAY, options,
                               MHD_OPTION_END);
    if (_daemon == nullptr) {
        throw std::runtime_error("cannot listen on " + config.Address + ":" + std::to_string(config.Port));
    }
    // For port 0 the system picks the port, so the daemon is asked for the real one, which BaseUrl
    // needs.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(_daemon, MHD_DAEMON_INFO_BIND_PORT);
    _port = info ? info->port : config.Port;
}

HttpServer::~HttpServer() {
    // Stops the daemon's threads while the handler and observer still exist; the members are
    // destroyed only after this.
    MHD_stop_daemon(_daemon);
}

std::string HttpServer::BaseUrl() const {
    return std::string(_tls ? "https" : "http") + "://" + _address + ":" + std::to_string(_port) + "/";
}

}  // namespace webservice
