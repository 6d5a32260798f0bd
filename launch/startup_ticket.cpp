/*
 * Reads this process's launch ticket and runs the acceptance checks on it. TicketArgumentOfProcess
 * supplies the ticket as CP949 bytes and SystemLanguageName the system language.
 * AcceptLaunchTicket passes both to CheckLaunchTicket and shows an ordinary refusal in a message
 * box.
 */
#include "launch/startup_ticket.h"

#include <windows.h>
#include <shellapi.h>

#include "launch/message_table.h"
#include "framework/text.h"

namespace svt {

std::string TicketArgumentOfProcess() {
    int argc = 0;
    // The array comes back as one block freed with LocalFree. Entry 0 is the program path, so the
    // ticket is argv[1].
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return {};
    std::string argument;
    // The checks work on the portal's CP949 bytes, so the wide argument is narrowed and then
    // converted to the Korean code page.
    if (argc >= 2) argument = ToCodePage(Narrow(argv[1]), kKoreanCodePage);
    LocalFree(argv);
    return argument;
}

std::string SystemLanguageName() {
    wchar_t name[128] = {};
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, name, 128);
    // The language alone: Windows names it "Chinese" for every Chinese locale, while Wine's
    // locale table adds the script, as in "Chinese (Simplified)".
    std::string language = Narrow(name);
    // For "Chinese (Simplified)" the find returns 7, and the resize leaves "Chinese".
    const size_t qualifier = language.find(" (");
    if (qualifier != std::string::npos) language.resize(qualifier);
    return language;
}

void ShowMessage(void* owner, std::string_view text) {
    MessageBoxW(static_cast<HWND>(owner), Widen(text).c_str(), kMessageBoxCaption, MB_OK);
}

bool AcceptLaunchTicket(TicketParams& params, std::string* why) {
    const CCryptString crypt;
    TicketCheck check = CheckLaunchTicket(TicketArgumentOfProcess(), crypt, SystemLanguageName());
    if (why) why->clear();
    // A silent refusal shows no box; only the caller's `why` learns of it.
    if (why && check.outcome == TicketCheck::Outcome::kRefusedSilently) *why = "refused silently";
    if (check.outcome == TicketCheck::Outcome::kRefused) {
        if (why) *why = check.message;
        ShowMessage(nullptr, check.message);
    }
    // Both kinds of refusal return false here and leave `params` untouched.
    if (check.outcome != TicketCheck::Outcome::kAccepted) return false;
    params = std::move(check.params);
    return true;
}

}  // namespace svt
