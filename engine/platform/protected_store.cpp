/*
 * Stores, looks up and clears secrets through libsecret's synchronous calls, which block the
 * caller until they finish. The three operations keep no state of their own: they share one schema
 * and find an item by its "key" attribute. Errors end in ReportFailure, which logs and frees them.
 */
#include "engine/platform/protected_store.h"

#include <libsecret/secret.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// The schema name takes part in matching, so changing it would leave secrets already stored out of
// reach.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.clanqor.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// The service's own message says why (no session bus, no keyring daemon); it carries no secret.
void ReportFailure(const char* what, GError* error) {
    Log::Warning(std::string("Protected store: ") + what + ": " +
                 (error && error->message ? error->message : "no Secret Service answered"));
    if (error) {
        g_error_free(error);
    }
}

}  // namespace

bool ProtectedStore::Save(std::string_view key, std::string_view secret) {
    std::string k(key), s(secret);
    GError* error = nullptr;
    std::string label = "Clanqor: " + k;
    // The attributes are name and value pairs ended by nullptr. Saving under an existing key
    // replaces its secret.
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), s.c_str(), nullptr,
                                             &error, "key", k.c_str(), nullptr);
    if (!ok || error) {
        ReportFailure("nothing was saved", error);
        return false;
    }
    return true;
}

std::optional<std::string> ProtectedStore::Load(std::string_view key) {
    std::string k(key);
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
    if (error) {
        ReportFailure("nothing could be read", error);
        return std::nullopt;
    }
    // Null without an error means that no such secret is stored, which is not worth a log line.
    if (!value) {
        return std::nullopt;
    }
    std::string result = value;
    // Wipes the buffer before releasing it, which a plain g_free would not do.
    secret_password_free(value);
    return result;
}

bool ProtectedStore::Delete(std::string_view key) {
    std::string k(key);
    GError* error = nullptr;
    // The result is ignored because it is also false when nothing matched; only an error counts as
    // failure.
    secret_password_clear_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
    if (error) {
        ReportFailure("nothing could be removed", error);
        return false;
    }
    return true;
}

}  // namespace engine
