// How names and texts become addresses, paths and sizes, without a server.
#include <gtest/gtest.h>

#include "download/content_length.h"
#include "download/remote_name.h"
#include "framework/text.h"

namespace svt {
namespace {

// --- Remote names in URLs ----------------------------------------------------------------------

struct UrlCase {
    // label names the generated case; remote is the name as given and path is the expected URL
    // path.
    const char* label;
    std::string remote;
    std::string path;
};

// gtest prints the parameter with this function in failure messages, showing just the quoted
// remote name.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.remote << '"'; }

class UrlFormTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlFormTest, IsWhatAWebServerExpects) {
    // Backslashes become slashes, existing slashes stay, and other bytes that a URL path cannot
    // carry as they are become %XX with upper-case hex: a space gives %20, '#' gives %23 and '%'
    // itself gives %25, while each UTF-8 byte of the Korean name gets its own escape.
    EXPECT_EQ(RemoteNameToUrlPath(GetParam().remote), GetParam().path);
}

// The lambda turns each case's label into the test name, so a failure reads, for example,
// Names/UrlFormTest.IsWhatAWebServerExpects/Korean.
INSTANTIATE_TEST_SUITE_P(
    Names, UrlFormTest,
    ::testing::Values(UrlCase{"Plain", "SORVANTA01002.zip", "SORVANTA01002.zip"},
                      UrlCase{"SlashFolder", "package/PackageInfo.txt", "package/PackageInfo.txt"},
                      UrlCase{"BackslashFolder", "patcher\\patcher.zip", "patcher/patcher.zip"},
                      UrlCase{"LeadingBackslash", "package\\data\\a.dat", "package/data/a.dat"},
                      UrlCase{"Korean", "패치.zip", "%ED%8C%A8%EC%B9%98.zip"},
                      UrlCase{"Space", "a b.txt", "a%20b.txt"},
                      // characters that would end or change the path
                      UrlCase{"Reserved", "a#b?c%d.txt", "a%23b%3Fc%25d.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Remote paths split for the FTP job ---------------------------------------------------------

TEST(RemotePathTest, SplitsAtTheLastSeparatorOfEitherKind) {
    // A name with no separator gives an empty folder, and a folder split at backslashes comes back
    // joined with slashes: "package\data\a.dat" gives folder "package/data" and name "a.dat".
    EXPECT_EQ(SplitRemotePath("Update.ini").folder, "");
    EXPECT_EQ(SplitRemotePath("Update.ini").name, "Update.ini");
    EXPECT_EQ(SplitRemotePath("package/PackageInfo.txt").folder, "package");
    EXPECT_EQ(SplitRemotePath("package\\data\\a.dat").folder, "package/data");
    EXPECT_EQ(SplitRemotePath("package\\data\\a.dat").name, "a.dat");
}

// An empty host means the text must be refused; in an accepted case, port 0 means the text carries
// no port the FTP job may use.
struct EndpointCase {
    const char* label;
    std::string server;
    std::string host;  // empty: refused
    std::uint16_t port;
};

void PrintTo(const EndpointCase& c, std::ostream* os) { *os << '"' << c.server << '"'; }

class FtpEndpointTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(FtpEndpointTest, TakesHostAndPort) {
    const std::optional<FtpEndpoint> endpoint = ParseFtpServer(GetParam().server);
    // Refused cases return early, so their port field is never compared.
    if (GetParam().host.empty()) {
        EXPECT_FALSE(endpoint.has_value());
        return;
    }
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->host, GetParam().host);
    EXPECT_EQ(endpoint->port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FtpEndpointTest,
    ::testing::Values(EndpointCase{"Host", "patch.example", "patch.example", 0},
                      EndpointCase{"HostAndPort", "127.0.0.1:2121", "127.0.0.1", 2121},
                      // the manager's start-state text: host, port and base folder
                      EndpointCase{"BaseAddress", "127.0.0.1:8480/svtpatch", "127.0.0.1", 8480},
                      // after a switch from HTTP the web server's port is not the FTP port
                      EndpointCase{"HttpAddress", "http://127.0.0.1:8480/svtpatch/sorvanta/",
                                   "127.0.0.1", 0},
                      EndpointCase{"FtpAddress", "ftp://127.0.0.1:2121/", "127.0.0.1", 2121},
                      // a port out of range is no reason to try the default one
                      EndpointCase{"BadPort", "host:99999", "", 0},
                      EndpointCase{"BadPortInFtpAddress", "ftp://host:0/", "", 0},
                      EndpointCase{"NoHost", "ftp://:2121/", "", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Content-Length ----------------------------------------------------------------------------

TEST(ContentLengthTest, ReadsDecimalDigitsAndRefusesWhatIsNoLength) {
    // Leading spaces and one '+' are skipped, then digits are read up to the first non-digit, so
    // "12abc" gives 12; no leading digit, a minus sign or a value above 4294967295, the largest
    // 32-bit value, gives nullopt.
    EXPECT_EQ(ParseContentLength("1234"), 1234u);
    EXPECT_EQ(ParseContentLength("  +42"), 42u);
    EXPECT_EQ(ParseContentLength("0"), 0u);
    EXPECT_EQ(ParseContentLength("4294967295"), 4294967295u);
    EXPECT_EQ(ParseContentLength("12abc"), 12u);
    EXPECT_EQ(ParseContentLength(""), std::nullopt);
    EXPECT_EQ(ParseContentLength("abc"), std::nullopt);
    EXPECT_EQ(ParseContentLength("-5"), std::nullopt);
    EXPECT_EQ(ParseContentLength("4294967296"), std::nullopt);  // does not fit 32 bits
}

// Only the part after '/' counts: "*" or a trailing non-digit is refused, a trailing space is
// accepted, and text without '/' gives nullopt.
TEST(ContentLengthTest, RangeTotalIsTheNumberAfterTheSlash) {
    EXPECT_EQ(ParseContentRangeTotal("bytes 0-0/1234"), 1234u);
    EXPECT_EQ(ParseContentRangeTotal("bytes */0"), 0u);
    EXPECT_EQ(ParseContentRangeTotal("bytes 0-0/4294967295 "), 4294967295u);
    EXPECT_EQ(ParseContentRangeTotal("bytes 0-0/*"), std::nullopt);  // unknown to the server
    EXPECT_EQ(ParseContentRangeTotal("bytes 0-0/12x"), std::nullopt);
    EXPECT_EQ(ParseContentRangeTotal("bytes 0-0"), std::nullopt);
    EXPECT_EQ(ParseContentRangeTotal("bytes 0-0/4294967296"), std::nullopt);
}

}  // namespace
}  // namespace svt
