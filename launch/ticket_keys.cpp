/*
 * Looks up a portal pass phrase by key index; any index outside the table gives an empty view.
 */
#include "launch/ticket_keys.h"

namespace svt {

namespace {
constexpr const char* kKeys[kTicketKeyCount] = {
#include "ticket_keys.inc"
};
}  // namespace

std::string_view TicketKey(int index) {
    if (index < 0 || index >= kTicketKeyCount) return {};
    return kKeys[index];
}

}  // namespace svt
