// The launch ticket: argument split, hexadecimal, RC4 through the crypto provider, tokens, checks.
#include <memory>

#include "launch/launch_ticket.h"
#include "tests/fuzz/fuzz_target.h"

namespace svt::fuzz {

namespace {

std::string CheckAccepted(const TicketParams& params) {
    if (params.tokenCount != 9 && params.tokenCount != 10) return "accepted with a bad token count";
    const int channels =
        params.homeChannel + params.roviChannel + params.pelorixChannel + params.vexorChannel;
    if (channels != 1) return "accepted without exactly one channel";
    for (const std::string& p : params.p) {
        if (p.size() > 4 * kMaxTicketToken) return "accepted with an overlong parameter";
    }
    return {};
}

std::string CheckTicket(const TicketCheck& check, std::size_t inputSize) {
    switch (check.outcome) {
        case TicketCheck::Outcome::kAccepted:
            if (inputSize > kMaxTicketArgument) return "accepted an overlong argument";
            return CheckAccepted(check.params);
        case TicketCheck::Outcome::kRefused:
            return check.message.empty() ? "refused without a message" : "";
        case TicketCheck::Outcome::kRefusedSilently:
            return "refused silently on a Korean system";
    }
    return "unknown outcome";
}

}  // namespace

FuzzTarget TicketTarget() {
    auto crypt = std::make_shared<CCryptString>();
    FuzzTarget target;
    target.name = "ticket";
    // Issued with key 0, the empty pass phrase, which every key table shares.
    target.seeds = {"S044CB15BD7B9650468BF692FDEE5C7165EC7/0",
                    "S155CF30B85B971162DEF3C2FC9F1A72D2EB76CC13681C3C30C8FFBDCF9/0",
                    "S101FB60994A821162DAC2F3B99F0A76B3BD74CB25A/0",
                    "SA2BD62A094FB21472DFB2F6A99A3A73A3BFF3CB760948C8C3E/0"};
    target.run = [crypt](const std::string& input) {
        return CheckTicket(CheckLaunchTicket(input, *crypt, "Korean"), input.size());
    };
    return target;
}

// The decrypted text alone: the full path costs a crypto provider per input, this one nothing.
FuzzTarget TicketTextTarget() {
    FuzzTarget target;
    target.name = "ticket-text";
    target.seeds = {"a b c d e f g @KEP", "p0 p1 p2 p3 p4 p5 p6 p7 @ROVI", "user 1 2 3 4 5 6 @PEL",
                    "\xC7\xD1\xB1\xDB b c d e f g h @vexor"};
    target.run = [](const std::string& input) {
        return CheckTicket(CheckDecryptedTicket(input, "Korean"), 0);
    };
    return target;
}

}  // namespace svt::fuzz
