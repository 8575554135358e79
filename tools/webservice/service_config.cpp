#include "tools/webservice/service_config.h"

#include <fstream>
#include <iterator>

#include "config/property_text.h"
#include "config/property_value.h"

namespace webservice {

std::optional<ServiceConfig> ReadServiceConfig(const std::filesystem::path& file, std::string& error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const config::PropertyTextResult parsed = config::ParsePropertyText(text);
    if (parsed.Error) {
        error = file.string() + " line " + std::to_string(parsed.Error->LineNumber) + " cannot be read";
        return std::nullopt;
    }
    ServiceConfig result;
    const std::filesystem::path folder = file.parent_path();
    const auto relative = [&](const std::string& value) {
        const std::filesystem::path path(value);
        return path.is_absolute() ? path : folder / path;
    };
    for (const auto& [key, value] : parsed.Entries) {
        const auto bad = [&] {
            error = file.string() + ": \"" + key + "\" is malformed";
            return std::nullopt;
        };
        if (key == ServiceConfig::ApiKeyProperty) {
            result.ApiKey = value;
        } else if (key == "address") {
            result.Address = value;
        } else if (key == "port") {
            auto port = config::ParseUInt16(value);
            if (!port) return bad();
            result.Port = *port;
        } else if (key == "database") {
            result.Database = relative(value);
        } else if (key == "tlsCertificate") {
            result.TlsCertificate = relative(value);
        } else if (key == "tlsKey") {
            result.TlsKey = relative(value);
        } else if (key == "tokenLifetimeSeconds" || key == "ticketLifetimeSeconds" || key == "energyPerDay") {
            auto number = config::ParseInt32(value);
            if (!number || *number < 0) return bad();
            if (key == "tokenLifetimeSeconds") result.TokenLifetimeSeconds = *number;
            if (key == "ticketLifetimeSeconds") result.TicketLifetimeSeconds = *number;
            if (key == "energyPerDay") result.EnergyPerDay = *number;
        } else if (key == "confirmNewUsers") {
            auto flag = config::ParseTruthValue(value);
            if (!flag) return bad();
            result.ConfirmNewUsers = *flag;
        } else {
            error = file.string() + ": unknown key \"" + key + "\"";
            return std::nullopt;
        }
    }
    if (result.ApiKey.empty()) {
        error = file.string() + ": \"" + ServiceConfig::ApiKeyProperty + "\" is missing";
        return std::nullopt;
    }
    if (result.TlsCertificate.empty() != result.TlsKey.empty()) {
        error = file.string() + ": \"tlsCertificate\" and \"tlsKey\" go together";
        return std::nullopt;
    }
    if (!result.Database.is_absolute()) result.Database = relative(result.Database.string());
    return result;
}

}  // namespace webservice
