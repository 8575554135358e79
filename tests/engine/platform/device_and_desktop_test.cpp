// The device language from the environment, and opening addresses with the desktop's opener.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/device_language.h"
#include "engine/platform/url_opener.h"

namespace engine {
namespace {

// Sets the locale variables for one case and puts the old ones back after.
struct LocaleEnvironment {
    // The order ties each name to its saved value: saved[i] belongs to kNames[i].
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    // Clearing all four first keeps the locale of the machine running the tests from deciding a
    // case.
    LocaleEnvironment() {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(n);
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) setenv(kNames[i], saved[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }
};

// A list such as "tl:en" in LANGUAGE gives its first entry, ahead of LANG. An empty LANGUAGE and
// the values "C" and "POSIX" are passed over, so {"", "C", "es_MX.UTF-8"} falls through to LANG
// and gives "es". When nothing usable is left, as with "x", the code is empty.
TEST(DeviceLanguageTest, ReadsTheFirstUsableLocaleVariable) {
    const struct {
        const char* Language;
        const char* All;
        const char* Lang;
        const char* Code;
    } cases[] = {
        {nullptr, nullptr, "es_ES.UTF-8", "es"},
        {nullptr, nullptr, "en_GB.UTF-8@euro", "en"},
        {nullptr, "fr_FR", "es_ES", "fr"},
        {"tl:en", nullptr, "es_ES", "tl"},
        {"", "C", "es_MX.UTF-8", "es"},
        {nullptr, "POSIX", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "x", ""},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so a variable set by one case is gone before the next one
        // runs.
        LocaleEnvironment env;
        if (c.Language) setenv("LANGUAGE", c.Language, 1);
        if (c.All) setenv("LC_ALL", c.All, 1);
        if (c.Lang) setenv("LANG", c.Lang, 1);
        EXPECT_EQ(DeviceLanguage(), c.Code) << (c.Lang ? c.Lang : "(no LANG)");
    }
}

struct UrlOpenerTest : ::testing::Test {
    std::vector<std::string> opened;
    void SetUp() override {
        // The launcher records the address instead of starting a program. It captures this, so
        // TearDown must replace it before the fixture is destroyed.
        SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { SetUrlLauncher({}); }
};

// The scheme is matched without regard to case, so "HTTP:" passes. A space, a line break, a bare
// "https:" or an overlong address is refused even though its scheme is allowed.
TEST_F(UrlOpenerTest, OnlyWebAndMailAddressesReachTheOpener) {
    const struct {
        std::string Url;
        bool Opened;
    } cases[] = {
        {"https://example.org/news?a=1&b=2", true},
        {"HTTP://example.org", true},
        {"mailto:help@example.org", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"https:", false},
        {"https://" + std::string(9000, 'a'), false},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters so that a failure in the 9008-character case stays readable.
        SCOPED_TRACE(c.Url.substr(0, 40));
        opened.clear();
        // A new capture for each case, so the message of an earlier refusal cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_EQ(OpenUrl(c.Url), c.Opened);
        EXPECT_EQ(opened.size(), c.Opened ? 1u : 0u);
        if (!c.Opened) {
            EXPECT_TRUE(log.Contains("Address not opened"));
        }
    }
}

TEST_F(UrlOpenerTest, AMailIsOpenedWithEveryPartEncoded) {
    // The + and @ of the address stay as they are, while in the subject and body a space becomes
    // %20, a line break %0A and = becomes %3D.
    EXPECT_TRUE(OpenMail("help+game@example.org", "Bug: 2 & 3?", "line one\nline=two"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "mailto:help+game@example.org?subject=Bug%3A%202%20%26%203%3F&body=line%20one%0Aline%3Dtwo");
    EXPECT_EQ(MailUrl("a@b.c", "", ""), "mailto:a@b.c");
    // A ? or = inside the address is encoded, so "?cc=" cannot add a header of its own. The empty
    // subject is left out, which makes body the first field, after ? and not &.
    EXPECT_EQ(MailUrl("a@b.c?cc=x@y.z", "", "hi"), "mailto:a@b.c%3Fcc%3Dx@y.z?body=hi");
}

}  // namespace
}  // namespace engine
