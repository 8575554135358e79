// The protected store and the clipboard. Run twice by CTest: with a Secret Service of its own
// (dbus-run-session and gnome-keyring) and with none reachable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/protected_store.h"

namespace engine {
namespace {

// True only when the variable holds exactly "1". Unset, empty or any other text selects the branch
// without a service, so a run that does have one must set it or the refusals expected there fail.
bool ServiceExpected() {
    const char* v = std::getenv("CLANQOR_EXPECT_SECRET_SERVICE");
    return v && std::string(v) == "1";
}

TEST(ProtectedStoreTest, SecretsGoToTheServiceOrNowhereAndNeverToTheLog) {
    const std::string secret = "pa55-w0rd:with spaces";
    // Made before the first store call, since the loop at the end searches its lines for the
    // secret.
    LogCapture log;
    if (ServiceExpected()) {
        ASSERT_TRUE(ProtectedStore::Save("pilot@example.org", secret));
        EXPECT_EQ(ProtectedStore::Load("pilot@example.org"), secret);
        EXPECT_EQ(ProtectedStore::Load("someone-else"), std::nullopt);
        ASSERT_TRUE(ProtectedStore::Save("pilot@example.org", "second"));  // replaced, not added
        EXPECT_EQ(ProtectedStore::Load("pilot@example.org"), "second");
        EXPECT_TRUE(ProtectedStore::Delete("pilot@example.org"));
        EXPECT_EQ(ProtectedStore::Load("pilot@example.org"), std::nullopt);
        // An unknown account and a look-up after deletion are ordinary answers: none of the calls
        // above may log a line.
        EXPECT_TRUE(log.Lines().empty());
    } else {
        EXPECT_FALSE(ProtectedStore::Save("pilot@example.org", secret));
        EXPECT_EQ(ProtectedStore::Load("pilot@example.org"), std::nullopt);
        // Demanded first because the loop below would pass on an empty log without checking
        // anything.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_TRUE(log.Contains("Protected store: nothing was saved: "));
    }
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST(ClipboardTest, WithoutAWindowSystemCopyAndPastePairUp) {
    SetClipboardText("MATCH-1234 ñ");
    EXPECT_EQ(GetClipboardText(), "MATCH-1234 ñ");
    // Empty text replaces the earlier copy instead of being ignored.
    SetClipboardText("");
    EXPECT_EQ(GetClipboardText(), "");
}

}  // namespace
}  // namespace engine
