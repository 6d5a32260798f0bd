/*
 * Builds a link's address from a command number and the web host, then opens it. OpenInBrowser
 * first asks the shell to start "msedge.exe" with the address as its argument. If that fails, it
 * hands the address itself to the shell, which opens the default handler.
 */
#include "workflow/web_links.h"

#include <windows.h>

#include <shellapi.h>

#include "framework/text.h"

namespace svt {

std::string WebLinkAddress(int command, const std::string& webHost) {
    const char* path = nullptr;
    switch (command) {
        case 1007:
            path = "";
            break;  // the site's root, without a trailing slash
        case 1008:
            path = "/Vip/Renewal/Info.aspx";
            break;
        case 1009:
            path = "/Desk/NoticeList.aspx";
            break;
        case 1001:
            path = "/Studio/Guide.aspx";
            break;
        case 1011:
            path = "/Customer/FaqList.aspx";
            break;
        default:
            return {};
    }
    return "https://" + webHost + path;
}

void OpenInBrowser(const std::string& address) {
    const std::wstring page = Widen(address);
    // ShellExecuteW reports success with a value above 32.
    const auto started = [](HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; };
    if (started(ShellExecuteW(nullptr, L"open", L"msedge.exe", page.c_str(), nullptr,
                              SW_SHOWMAXIMIZED)))
        return;
    // The result of this second attempt is ignored.
    ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

}  // namespace svt
