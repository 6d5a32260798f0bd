// The patch server's address as the build names it, read once into its parts.
#include <gtest/gtest.h>

#include "framework/server_address.h"

namespace svt {
namespace {

// port 0 means none was written; path is empty or starts with "/" and has no trailing slash; url
// is what HttpUrl("/svtpatch/x") must return.
struct AddressCase {
    const char* label;
    std::string text;
    std::string host;
    std::uint16_t port;
    std::string path;
    std::string url;  // HttpUrl("/svtpatch/x")
};

// Only the text is printed; the label already names the instance.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

// Checks each part and the URL built from them.
TEST_P(ServerAddressTest, SplitsHostPortAndPath) {
    const auto address = ServerAddress::Parse(GetParam().text);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->host(), GetParam().host);
    EXPECT_EQ(address->port(), GetParam().port);
    EXPECT_EQ(address->path(), GetParam().path);
    EXPECT_EQ(address->HttpUrl("/svtpatch/x"), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressTest,
    ::testing::Values(AddressCase{"Host", "patch.example", "patch.example", 0, "",
                                  "http://patch.example/svtpatch/x"},
                      AddressCase{"HostAndPort", "127.0.0.1:8480", "127.0.0.1", 8480, "",
                                  "http://127.0.0.1:8480/svtpatch/x"},
                      AddressCase{"LowestPort", "h:1", "h", 1, "", "http://h:1/svtpatch/x"},
                      AddressCase{"HighestPort", "h:65535", "h", 65535, "",
                                  "http://h:65535/svtpatch/x"},
                      // A mirror that serves the tree below a folder of its own.
                      AddressCase{"HostAndPath", "patch.example/mirror/a", "patch.example", 0,
                                  "/mirror/a", "http://patch.example/mirror/a/svtpatch/x"},
                      AddressCase{"PortAndPath", "127.0.0.1:8480/case", "127.0.0.1", 8480, "/case",
                                  "http://127.0.0.1:8480/case/svtpatch/x"},
                      AddressCase{"TrailingSlash", "h:80/", "h", 80, "", "http://h:80/svtpatch/x"}),
    [](const auto& info) { return std::string(info.param.label); });

// A text that must be refused outright; the label names the instance.
struct MalformedCase {
    const char* label;
    std::string text;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class MalformedServerAddressTest : public ::testing::TestWithParam<MalformedCase> {};

// A malformed text yields no address at all, not a partial one.
TEST_P(MalformedServerAddressTest, IsRefused) {
    EXPECT_FALSE(ServerAddress::Parse(GetParam().text).has_value());
}

// A port must be plain decimal digits from 1 to 65535, with at most one colon, and may not be
// empty before a path. A host must be present and free of blanks, '@', '?' and backslashes, and a
// scheme makes the text fail. A blank in the path is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Values, MalformedServerAddressTest,
    ::testing::Values(
        MalformedCase{"Empty", ""}, MalformedCase{"OnlyPort", ":8480"},
        MalformedCase{"OnlyPath", "/svtpatch"}, MalformedCase{"EmptyPort", "host:"},
        MalformedCase{"EmptyPortBeforePath", "host:/x"},
        MalformedCase{"PortNotANumber", "host:http"}, MalformedCase{"PortWithLetters", "host:80a"},
        MalformedCase{"PortWithSign", "host:+80"}, MalformedCase{"NegativePort", "host:-1"},
        MalformedCase{"PortZero", "host:0"}, MalformedCase{"PortTooLarge", "host:65536"},
        MalformedCase{"PortFarTooLarge", "host:99999999999"},
        MalformedCase{"TwoPorts", "host:80:81"},
        // A URL is no host: the scheme would read as the host.
        MalformedCase{"Scheme", "http://host"}, MalformedCase{"BlankInHost", "patch example"},
        MalformedCase{"UserInHost", "user@host"}, MalformedCase{"QueryInHost", "host?x"},
        MalformedCase{"BackslashInHost", "host\\x"}, MalformedCase{"BlankInPath", "host/a b"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace svt
