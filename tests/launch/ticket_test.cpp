/*
 * Tests the launch ticket stage by stage. The stages are hex decoding of the ciphertext, splitting
 * the argument into ciphertext and key index, and RC4 decryption through CCryptString against
 * tickets in kTicketVectors. They continue with the key table and the acceptance rules that turn
 * decrypted text into an outcome, channel flags and game arguments. The last tests push whole
 * arguments through CheckLaunchTicket, so a failure there with the earlier tests passing points at
 * how the stages are joined.
 */
#include <gtest/gtest.h>

#include "launch/crypt_string.h"
#include "launch/launch_ticket.h"
#include "launch/ticket_keys.h"
#include "framework/text.h"
#include "ticket_vectors.h"

namespace svt {
namespace {

using Outcome = TicketCheck::Outcome;
// The refusal message expected for malformed tickets: wrong word count, overlong token or broken
// argument.
const std::string kInvalid = "잘못된 실행입니다";

// --- Hex decoding --------------------------------------------------------------------------

struct HexCase {
    const char* text;
    std::vector<std::uint8_t> bytes;
};

// Lets gtest print a failing case as its hex text instead of the struct's raw bytes.
void PrintTo(const HexCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HexToBytesTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToBytesTest, Decodes) { EXPECT_EQ(HexToBytes(GetParam().text), GetParam().bytes); }

// Worked example: "1" alone gives 0x10 for the high place plus 0x10 for the missing low place,
// 0x20; in "0AB" the lone B gives 0xB0 + 0xB0 = 0x160, kept as the byte 0x60.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexToBytesTest,
    ::testing::Values(HexCase{"", {}}, HexCase{"00FF7A", {0x00, 0xFF, 0x7A}},
                      // odd length: the missing low digit counts as 16 x high
                      HexCase{"0AB", {0x0A, 0x60}}, HexCase{"1", {0x20}},
                      // non-digit low place: 16 x high, twice
                      HexCase{"3G", {0x60}},
                      // non-digit high place: the previous pair's low value, unshifted
                      HexCase{"12G3", {0x12, 0x23}}, HexCase{"1GG5", {0x20, 0x05}},
                      // the very first high place has no predecessor: 0
                      HexCase{"G7", {0x07}},
                      // lower-case letters are not digits here
                      HexCase{"1a", {0x20}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// --- Argument split ------------------------------------------------------------------------

TEST(TicketArgumentTest, SplitsAtTheLastSlash) {
    // The first character is dropped and the split is at the last slash, so an earlier slash stays
    // in the ciphertext.
    const TicketArgument a = SplitTicketArgument("XAB/CD/12");
    EXPECT_EQ(a.ciphertext, "AB/CD");
    EXPECT_EQ(a.keyIndex, 12);
}

TEST(TicketArgumentTest, WithoutSlashDropsFirstAndLastCharacterAndUsesKeyZero) {
    // Without a slash the last character is dropped as well, and the trailing 7 is not read as a
    // key index.
    const TicketArgument a = SplitTicketArgument("XABCD7");
    EXPECT_EQ(a.ciphertext, "ABCD");
    EXPECT_EQ(a.keyIndex, 0);
}

TEST(TicketArgumentTest, KeyIndexReadsLikeAtoi) {
    // Leading spaces and a sign are accepted and reading stops at the first non-digit; no digits
    // gives 0.
    EXPECT_EQ(ParseKeyIndex("  +7x"), 7);
    EXPECT_EQ(ParseKeyIndex("-3"), -3);
    EXPECT_EQ(ParseKeyIndex("abc"), 0);
    EXPECT_EQ(ParseKeyIndex(""), 0);
    EXPECT_GT(ParseKeyIndex("99999999999999999999"), 50);  // saturates, never wraps into range
}

// --- Decryption against tickets made outside the program -------------------------------------

TEST(CryptStringTest, ProviderIsAvailable) { EXPECT_TRUE(CCryptString().available()); }

// For every vector the key index must match, decryption must succeed and the code-page bytes
// converted to UTF-8 must equal the expected text.
TEST(CryptStringTest, DecryptsTicketsEncryptedIndependently) {
    const CCryptString crypt;
    for (const TicketVector& v : kTicketVectors) {
        SCOPED_TRACE(v.argument);
        const TicketArgument a = SplitTicketArgument(v.argument);
        ASSERT_EQ(a.keyIndex, v.key);
        const auto text = crypt.DecryptTicket(a.ciphertext, a.keyIndex);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(FromCodePage(*text, kKoreanCodePage), v.text);
    }
}

TEST(CryptStringTest, TextEndsAtFirstZeroByte) {
    // RC4 is its own inverse: what decrypts to "ab\0cd" is the decryption of "ab\0cd".
    const CCryptString crypt;
    // Decrypting arbitrary bytes may stop early at a zero, so only an upper bound on the length is
    // checked.
    const auto full = crypt.DecryptBytes({'a', 'b', 0, 'c', 'd'}, 5);
    ASSERT_TRUE(full.has_value());
    ASSERT_LE(full->size(), 5u);
    std::vector<std::uint8_t> cipher(5, 0);
    // Rebuild the 5 cipher bytes from a decryption of zeros (the key stream) and xor them.
    const auto stream = crypt.DecryptBytes({1, 1, 1, 1, 1}, 5);
    ASSERT_TRUE(stream.has_value());
    const std::uint8_t plain[5] = {'a', 'b', 0, 'c', 'd'};
    // Decrypting ones gives key stream xor 1, so plain ^ 1 ^ output equals plain ^ key stream,
    // which is the ciphertext of "ab\0cd".
    for (size_t i = 0; i < 5; ++i) cipher[i] = plain[i] ^ 1 ^ std::uint8_t((*stream)[i]);
    // Decryption stops at the zero byte, leaving only "ab".
    EXPECT_EQ(crypt.DecryptBytes(cipher, 5), std::optional<std::string>("ab"));
}

TEST(CryptStringTest, KeyIndexOutsideTheTableFails) {
    const CCryptString crypt;
    // Both sides of the table are checked: 51 past the end and -1 before the start.
    EXPECT_FALSE(crypt.DecryptBytes({1, 2, 3}, 51).has_value());
    EXPECT_FALSE(crypt.DecryptBytes({1, 2, 3}, -1).has_value());
}

TEST(TicketKeysTest, TableHasEmptyEntryZeroAndFiftyPhrasesOf64Characters) {
    EXPECT_TRUE(TicketKey(0).empty());
    for (int i = 1; i < kTicketKeyCount; ++i) {
        ASSERT_EQ(TicketKey(i).size(), 64u) << i;
        for (char c : TicketKey(i)) EXPECT_TRUE(c > ' ' && c < 127) << i;
    }
    // Index 51 gives an empty phrase as well.
    EXPECT_TRUE(TicketKey(51).empty());
}

// --- Acceptance ----------------------------------------------------------------------------

struct AcceptCase {
    const char* name;
    std::string text;  // decrypted ticket, UTF-8 (converted to CP949 before the check)
    Outcome outcome;
    // Compared only when the outcome is kRefused.
    std::string message;
    // Expected BuildGameArguments output, compared only when accepted.
    std::string gameArguments;
    int tokenCount;
    const char* flag;  // "home", "rovi", "pelorix", "vexor"
};

void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class AcceptanceTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptanceTest, Checks) {
    const AcceptCase& c = GetParam();
    // The check works on code-page bytes, so the UTF-8 table text is converted first.
    const TicketCheck check = CheckDecryptedTicket(ToCodePage(c.text, kKoreanCodePage), "Korean");
    ASSERT_EQ(check.outcome, c.outcome);
    if (c.outcome == Outcome::kRefused) {
        EXPECT_EQ(check.message, c.message);
        return;
    }
    // A silent refusal carries nothing further to compare.
    if (c.outcome != Outcome::kAccepted) return;
    EXPECT_EQ(check.params.tokenCount, c.tokenCount);
    EXPECT_EQ(BuildGameArguments(check.params), c.gameArguments);
    const std::string flag = c.flag;
    // Each flag is compared separately, so an accepted case must set exactly the one it names.
    EXPECT_EQ(check.params.homeChannel, flag == "home");
    EXPECT_EQ(check.params.roviChannel, flag == "rovi");
    EXPECT_EQ(check.params.pelorixChannel, flag == "pelorix");
    EXPECT_EQ(check.params.vexorChannel, flag == "vexor");
}

// The sentence a refusal appends after an unknown tag, or uses alone when there is no tag.
const std::string kUnknown = kUnknownChannelSentence;

// Example: "a b c d e f g @PEL" (seven spaces) is accepted with count 9 and arguments "c,a,d,e,b",
// the third, first, fourth, fifth and second words. Only @KEP keeps its tag on the first word.
// Tags are case-sensitive: @vexor passes but @VEXOR does not. An unknown tag is refused before the
// word count, and six or nine spaces are refused as invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptanceTest,
    ::testing::Values(
        AcceptCase{"Kep8", "a b c d e f g @KEP", Outcome::kAccepted, "", "c,a@KEP,d,e,b", 9,
                   "home"},
        AcceptCase{"Pel8", "a b c d e f g @PEL", Outcome::kAccepted, "", "c,a,d,e,b", 9, "pelorix"},
        AcceptCase{"Rovi9", "a b c d e f g h @ROVI", Outcome::kAccepted, "", "c,a,d,e,b,h", 10,
                   "rovi"},
        AcceptCase{"Vexor9", "a b c d e f g h @vexor", Outcome::kAccepted, "", "c,a,d,e,b,h", 10,
                   "vexor"},
        AcceptCase{"KoreanParameter", "플레이어 b c d e f g @PEL", Outcome::kAccepted, "",
                   "c,플레이어,d,e,b", 9, "pelorix"},
        AcceptCase{"AdjacentSpacesGiveEmptyParameter", "a  c d e f g @PEL", Outcome::kAccepted, "",
                   "c,a,d,e,", 9, "pelorix"},
        AcceptCase{"TagCaseDiffers", "a b c d e f g @kep", Outcome::kRefused, "@kep" + kUnknown, "",
                   0, ""},
        AcceptCase{"TagVexorUpper", "a b c d e f g @VEXOR", Outcome::kRefused, "@VEXOR" + kUnknown,
                   "", 0, ""},
        AcceptCase{"UnknownTagBeforeCount", "a @XYZ", Outcome::kRefused, "@XYZ" + kUnknown, "", 0,
                   ""},
        AcceptCase{"SixSpaces", "a b c d e f @PEL", Outcome::kRefused, kInvalid, "", 0, ""},
        AcceptCase{"NineSpaces", "a b c d e f g h i @PEL", Outcome::kRefused, kInvalid, "", 0, ""},
        // Without a space there is no tag: the sentence stands alone.
        AcceptCase{"NoSpaceAtAll", "@PEL", Outcome::kRefused, kUnknown, "", 0, ""},
        AcceptCase{"NoSpaceOneWord", "abc", Outcome::kRefused, kUnknown, "", 0, ""},
        AcceptCase{"TokenTooLong", std::string(1024, 'x') + " b c d e f g @PEL", Outcome::kRefused,
                   kInvalid, "", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AcceptanceTest, ChineseSystemEndsSilentlyInAnyCase) {
    // The language match ignores case but must be the whole word, as the next check shows.
    for (const char* language : {"Chinese", "CHINESE", "chinese"}) {
        const TicketCheck check = CheckDecryptedTicket("a b c d e f g @PEL", language);
        EXPECT_EQ(check.outcome, Outcome::kRefusedSilently) << language;
    }
    EXPECT_EQ(CheckDecryptedTicket("a b c d e f g @PEL", "Chinese (Simplified)").outcome,
              Outcome::kAccepted);
}

TEST(AcceptanceTest, RealTicketsFromTheIssuerAreCheckedEndToEnd) {
    const CCryptString crypt;
    EXPECT_EQ(CheckLaunchTicket(kTicketVectors[0].argument, crypt, "Korean").outcome,
              Outcome::kAccepted);
    // This vector decrypts to a lower-case @kep tag, so a real ticket is refused with the
    // unknown-channel message.
    const TicketCheck kep = CheckLaunchTicket(kTicketVectors[4].argument, crypt, "Korean");
    EXPECT_EQ(kep.outcome, Outcome::kRefused);
    EXPECT_EQ(kep.message, "@kep" + kUnknown);
}

TEST(AcceptanceTest, BrokenArgumentsAreRefusedAsInvalid) {
    const CCryptString crypt;
    for (const std::string& argument :
         {std::string(), std::string("S"), std::string(kTicketVectors[0].argument) + "9",
          std::string("S0011/51"), std::string("S0011/-1"), std::string(2048, 'A')}) {
        const TicketCheck check = CheckLaunchTicket(argument, crypt, "Korean");
        EXPECT_EQ(check.outcome, Outcome::kRefused) << argument.substr(0, 40);
    }
}

TEST(AcceptanceTest, WrongKeyIndexYieldsGarbageThatIsRefused) {
    const CCryptString crypt;
    std::string argument = kTicketVectors[0].argument;  // key 12
    // Only the key changes, so the same ciphertext decrypts under another phrase; any outcome but
    // acceptance passes.
    argument.replace(argument.rfind('/'), std::string::npos, "/13");
    EXPECT_NE(CheckLaunchTicket(argument, crypt, "Korean").outcome, Outcome::kAccepted);
}

}  // namespace
}  // namespace svt
