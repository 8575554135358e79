#pragma once
// The logged-in user as the client knows it. Its access token is the client's
// only credential with the web service and never crosses the game's own connection.

#include <string>

namespace Authentication {

struct AuthToken {
    inline static std::string PlayerDatabaseId;
    inline static std::string Username;
    inline static std::string AccessToken;
    inline static std::string TessikAddress;
    inline static bool IsRoomManager = false;
};

}  // namespace Authentication
