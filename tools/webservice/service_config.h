#pragma once
// The stand-in's own configuration: a properties file (key=value per line).
// The server key has no default: without one the service does not start.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace webservice {

struct ServiceConfig {
    static constexpr const char* ApiKeyProperty = "serverApiKey";

    std::string ApiKey;
    std::string Address = "127.0.0.1";
    uint16_t Port = 8440;  // 0: any free port
    std::filesystem::path Database = "webservice.sqlite";
    // PEM files; both set: HTTPS.
    std::filesystem::path TlsCertificate;
    std::filesystem::path TlsKey;
    int64_t TokenLifetimeSeconds = 24 * 3600;
    int64_t TicketLifetimeSeconds = 60;
    int32_t EnergyPerDay = 5;
    // Off: new accounts wait for the operator's confirm-user.
    bool ConfirmNewUsers = true;
    std::size_t MaxBodyBytes = 256 * 1024;
};

// Reads the file; relative paths in it are taken from the file's folder. On a
// fault returns nothing and puts the reason (never a value) in error.
std::optional<ServiceConfig> ReadServiceConfig(const std::filesystem::path& file, std::string& error);

}  // namespace webservice
