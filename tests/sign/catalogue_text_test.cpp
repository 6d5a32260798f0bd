// The catalogue's text form, shared by the signing tool and the patcher.
#include <gtest/gtest.h>

#include "signing/catalogue.h"

namespace svt {
namespace {

// 64 lower-case hex digits, the only digest form the parser accepts; the upper-case and 63-digit
// forms are refused below.
const std::string kDigest(64, 'a');

// Prefixes the three header lines (format 1, version, publish time), so each test writes only the
// file lines that follow.
std::string Text(const std::string& body) {
    return "svt-catalogue 1\nversion 6003\npublished 1786000000\n" + body;
}

// The formatted text is a header followed by one "size digest path" line per file. A digest-less
// entry is written as 64 zeros. Find takes backslash paths and matches letter case exactly.
TEST(CatalogueTextTest, FormatAndParseRoundTripAndRemoteNamesFindTheirEntry) {
    Catalogue catalogue;
    catalogue.version = 6003;
    catalogue.published = 1786000000;
    catalogue.files["package/DATA/맵/초원 1.map"] = {5, *DigestFromHex(kDigest)};
    // An empty digest, which must still format as a full-width line of zeros.
    catalogue.files["patcher/patcher.zip"] = {0, {}};
    const std::string text = FormatCatalogue(catalogue);
    EXPECT_EQ(text, Text("5 " + kDigest + " package/DATA/맵/초원 1.map\n0 " + std::string(64, '0') +
                         " patcher/patcher.zip\n"));
    const std::optional<Catalogue> parsed = ParseCatalogue(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->version, 6003u);
    EXPECT_EQ(parsed->published, 1786000000u);
    ASSERT_NE(parsed->Find("package\\DATA\\맵\\초원 1.map"), nullptr);
    EXPECT_EQ(parsed->Find("package\\DATA\\맵\\초원 1.map")->size, 5u);
    EXPECT_NE(parsed->Find("patcher\\patcher.zip"), nullptr);
    // Only the letter case differs, and the lookup fails, so Find is case-sensitive.
    EXPECT_EQ(parsed->Find("patcher\\PATCHER.zip"), nullptr);
    EXPECT_EQ(parsed->Find("Update.ini"), nullptr);
}

// Catalogues signed before the publish time was added still read; they count as published at 0.
TEST(CatalogueTextTest, ACatalogueWithoutItsPublishTimeReadsAsPublishedAtZero) {
    // Header without a "published" line: still accepted, with published 0.
    const std::optional<Catalogue> parsed =
        ParseCatalogue("svt-catalogue 1\nversion 6003\n5 " + kDigest + " a\n");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->version, 6003u);
    EXPECT_EQ(parsed->published, 0u);
    EXPECT_NE(parsed->Find("a"), nullptr);
}

// The parser accepts only the exact form FormatCatalogue writes: no leading zeros, LF line ends
// only, a final line end, a published value that fits 32 bits, a single published line, and header
// version 1.
TEST(CatalogueTextTest, AnythingButTheWrittenFormIsRefused) {
    const char* const kBad[] = {
        "",
        "svt-catalogue 2\nversion 6003\n",
        "svt-catalogue 1\nversion\n",
        "svt-catalogue 1\nversion 06003\n",
        "svt-catalogue 1\nversion 6003",        // last line not ended
        "svt-catalogue 1\r\nversion 6003\r\n",  // other line ends
        "svt-catalogue 1\nversion 6003\npublished\n",
        "svt-catalogue 1\nversion 6003\npublished 01\n",
        "svt-catalogue 1\nversion 6003\npublished 4294967296\n",  // above 32 bits
        "svt-catalogue 1\nversion 6003\npublished 1\npublished 2\n",
    };
    // The streamed text names the failing input in the test output.
    for (const char* text : kBad) EXPECT_FALSE(ParseCatalogue(text).has_value()) << text;
    // Each body is wrapped in a valid header by Text, so a refusal here comes from the file line
    // itself.
    const std::string kBadLines[] = {
        "5 " + kDigest + "\n",   // no path
        "5 " + kDigest + " \n",  // empty path
        "-5 " + kDigest + " a\n",
        "05 " + kDigest + " a\n",
        "5 " + std::string(64, 'A') + " a\n",  // upper-case digest
        "5 " + std::string(63, 'a') + " a\n",
        "5 " + kDigest + " package\\a\n",  // "\" is no separator here
        "5 " + kDigest + " /a\n",
        "5 " + kDigest + " a\n6 " + kDigest + " a\n",  // listed twice
        "99999999999999999999999 " + kDigest + " a\n",
    };
    for (const std::string& body : kBadLines)
        EXPECT_FALSE(ParseCatalogue(Text(body)).has_value()) << body;
    // A space inside the path is allowed: everything after the second field separator belongs to
    // the path.
    EXPECT_TRUE(ParseCatalogue(Text("5 " + kDigest + " a b\n")).has_value());
}

}  // namespace
}  // namespace svt
