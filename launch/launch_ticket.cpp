/*
 * Checks the launch argument. CheckLaunchTicket bounds its length, splits off the key index after
 * the last slash, decrypts through CCryptString and hands the text to CheckDecryptedTicket. That
 * function splits on spaces, bounds sizes, reads the channel tag, counts tokens and checks the
 * system language, and returns an accepted, refused or silently refused result. Refusals other
 * than silent ones carry a message. BuildGameArguments turns accepted parameters into the game's
 * comma-separated argument line.
 */
#include "launch/launch_ticket.h"

#include <climits>
#include <vector>

#include "launch/message_table.h"
#include "framework/text.h"

namespace svt {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; every other byte must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

TicketCheck Refuse(std::string message) {
    TicketCheck check;
    check.outcome = TicketCheck::Outcome::kRefused;
    check.message = std::move(message);
    return check;
}

TicketCheck RefuseInvalid() { return Refuse(std::string(Message(kMsgInvalidLaunch))); }

}  // namespace

TicketArgument SplitTicketArgument(std::string_view argument) {
    TicketArgument out;
    const size_t slash = argument.rfind('/');
    const std::string_view indexText =
        slash == std::string_view::npos ? std::string_view{} : argument.substr(slash + 1);
    // Without a slash the index text is empty, which parses as 0.
    out.keyIndex = ParseKeyIndex(indexText);
    // Drop the lead character and the "/" with the index (or, without a "/", the last character).
    const size_t tail = indexText.size() + 1;
    // "Xabcd/3" gives index 3, tail 2 and ciphertext "abcd"; "XabcY" gives index 0 and "abc". An
    // argument no longer than tail + 1 leaves the ciphertext empty.
    if (argument.size() > tail + 1)
        out.ciphertext = std::string(argument.substr(1, argument.size() - tail - 1));
    return out;
}

int ParseKeyIndex(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // The sign is consumed; only '-' makes the value negative.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamped as it grows so it cannot overflow and still fits an int: "99999999999" gives
        // INT_MAX, and "-5" gives -5.
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

TicketCheck CheckDecryptedTicket(std::string_view text, std::string_view systemLanguage) {
    // Step b: split into the parameters and the channel tag.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // "a b @PEL" gives pieces "a" and "b", then start 4 and tag "@PEL".
    for (size_t space = text.find(' '); space != std::string_view::npos;
         space = text.find(' ', start)) {
        pieces.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    // The tag is what follows the last space; a text without any space has none.
    const std::string_view tag = pieces.empty() ? std::string_view{} : text.substr(start);
    // The pieces plus the tag plus one: "a b @PEL" counts 4, so 9 or 10 means 7 or 8 parameters
    // before the tag.
    const int tokenCount = static_cast<int>(pieces.size()) + 2;

    if (pieces.size() > static_cast<size_t>(kMaxTicketParams) || tag.size() > kMaxTicketToken)
        return RefuseInvalid();
    for (std::string_view piece : pieces)
        if (piece.size() > kMaxTicketToken) return RefuseInvalid();

    // An unknown tag stays with the first parameter, as the game expects it there.
    std::array<std::string, kMaxTicketParams> raw;
    for (size_t i = 0; i < pieces.size(); ++i) raw[i] = pieces[i];
    // "@KEP" is not in this list, so it is appended too: with p[0] "x" it becomes "x@KEP".
    if (tag != "@PEL" && tag != "@ROVI" && tag != "@vexor") {
        raw[0] += tag;
        if (raw[0].size() > kMaxTicketToken) return RefuseInvalid();
    }

    TicketParams params;
    params.tokenCount = tokenCount;
    params.channelTag = FromCodePage(tag, kKoreanCodePage);
    // Every slot is converted; slots past the given parameters stay empty.
    for (size_t i = 0; i < raw.size(); ++i) params.p[i] = FromCodePage(raw[i], kKoreanCodePage);

    // An empty or unrecognised tag refuses with the tag's own text followed by
    // kUnknownChannelSentence.
    if (tag == "@KEP")
        params.homeChannel = true;
    else if (tag == "@PEL")
        params.pelorixChannel = true;
    else if (tag == "@ROVI")
        params.roviChannel = true;
    else if (tag == "@vexor")
        params.vexorChannel = true;
    else
        return Refuse(params.channelTag + kUnknownChannelSentence);

    // Step c: 8 or 9 tokens.
    if (tokenCount != 9 && tokenCount != 10) return RefuseInvalid();

    // Step d: not sold where the system language is Chinese; end without a word.
    if (EqualsIgnoreCase(systemLanguage, "Chinese")) {
        // No message is set, so nothing is shown.
        TicketCheck silent;
        silent.outcome = TicketCheck::Outcome::kRefusedSilently;
        return silent;
    }

    TicketCheck accepted;
    accepted.outcome = TicketCheck::Outcome::kAccepted;
    accepted.params = std::move(params);
    return accepted;
}

TicketCheck CheckLaunchTicket(std::string_view argument, const CCryptString& crypt,
                              std::string_view systemLanguage) {
    // Length is checked before any splitting or decrypting.
    if (argument.empty() || argument.size() > kMaxTicketArgument) return RefuseInvalid();
    const TicketArgument parts = SplitTicketArgument(argument);
    // Step a: the ticket must decrypt.
    const std::optional<std::string> text = crypt.DecryptTicket(parts.ciphertext, parts.keyIndex);
    // Any decrypt failure, including a bad key index, gets the same invalid-launch refusal.
    if (!text) return RefuseInvalid();
    return CheckDecryptedTicket(*text, systemLanguage);
}

std::string BuildGameArguments(const TicketParams& t) {
    const auto& p = t.p;
    // Parameters p0 to p4 come out as "p2,p0,p3,p4,p1"; with 10 tokens ",p7", the eighth
    // parameter, is added.
    std::string args = p[2] + "," + p[0] + "," + p[3] + "," + p[4] + "," + p[1];
    if (t.tokenCount == 10) args += "," + p[7];
    return args;
}

}  // namespace svt
