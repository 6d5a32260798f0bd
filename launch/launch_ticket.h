// The launch ticket: the one command-line argument with which the web portal starts us.
//
//   <lead character><ciphertext in upper-case hex>/<key index>
//
// Decrypted, it is a space-separated list of the player's parameters whose last token is the
// channel tag of the portal the player came from.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "launch/crypt_string.h"
#include "launch/message_table.h"

namespace svt {

// Limits of the ticket's storage; longer input is refused rather than cut.
inline constexpr size_t kMaxTicketArgument = 2047;
inline constexpr size_t kMaxTicketToken = 1023;
inline constexpr int kMaxTicketParams = 8;

// Parameters of an accepted ticket. Texts are UTF-8 (the ticket itself is CP949).
struct TicketParams {
    std::array<std::string, kMaxTicketParams> p;  // P0..P7
    int tokenCount = 0;                           // spaces + 2; 9 or 10 when accepted
    std::string channelTag;
    bool homeChannel = false;
    bool roviChannel = false;
    bool pelorixChannel = false;
    bool vexorChannel = false;
};

// The argument split at its last "/".
struct TicketArgument {
    std::string ciphertext;
    int keyIndex = 0;
};
TicketArgument SplitTicketArgument(std::string_view argument);

// The key index text read like C's atoi: blanks, an optional sign, then digits. Values too large
// for the table saturate so that they are refused rather than wrapped into range.
int ParseKeyIndex(std::string_view text);

// Outcome of the acceptance checks.
struct TicketCheck {
    enum class Outcome { kAccepted, kRefused, kRefusedSilently };
    Outcome outcome = Outcome::kRefused;
    std::string message;  // shown in a message box for kRefused (UTF-8)
    TicketParams params;  // filled when accepted
};

// Runs the acceptance steps on the raw argument (CP949 bytes). `systemLanguage` is the English
// name of the system default locale's language.
TicketCheck CheckLaunchTicket(std::string_view argument, const CCryptString& crypt,
                              std::string_view systemLanguage);

// Same checks on text that is already decrypted (CP949 bytes).
TicketCheck CheckDecryptedTicket(std::string_view text, std::string_view systemLanguage);

// The comma-joined arguments with which the game is started.
std::string BuildGameArguments(const TicketParams& params);

}  // namespace svt
