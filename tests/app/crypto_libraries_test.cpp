// The patcher is linked to load crypt32 at its first call: reading the launch ticket must leave
// neither crypt32 nor bcrypt loaded (Wine loads its TLS libraries for them, a few MB that a run
// without signature checks would carry to its end), and signatures must still verify once
// crypt32 is wanted. Linked as the patcher is; each case runs in a fresh process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "launch/crypt_string.h"
#include "launch/launch_ticket.h"
#include "signing/signature.h"
#include "tests/support/test_support.h"
#include "ticket_vectors.h"

namespace svt {
namespace {

bool Loaded(const wchar_t* module) { return GetModuleHandleW(module) != nullptr; }

std::string Vector(const wchar_t* name) {
    return test::ReadFileBytes(test::BuildPath(std::wstring(L"tests\\signing\\openssl\\") + name));
}

TEST(CryptoLibrariesTest, TicketLeavesNoCryptoLibraryLoadedAndSignaturesStillVerify) {
    ASSERT_FALSE(Loaded(L"crypt32.dll")) << "loaded at the start";
    ASSERT_FALSE(Loaded(L"bcrypt.dll")) << "loaded at the start";
    {
        const CCryptString crypt;
        const TicketArgument ticket = SplitTicketArgument(kTicketVectors[0].argument);
        ASSERT_TRUE(crypt.DecryptTicket(ticket.ciphertext, ticket.keyIndex).has_value());
    }
    EXPECT_FALSE(Loaded(L"crypt32.dll")) << "kept after the ticket";
    EXPECT_FALSE(Loaded(L"bcrypt.dll")) << "kept after the ticket";

    const std::string key = Vector(L"public.b64");
    ASSERT_FALSE(key.empty());
    EXPECT_TRUE(SignatureIsValid(key, Vector(L"catalogue.txt"), Vector(L"catalogue.sig")));
    EXPECT_TRUE(Loaded(L"crypt32.dll"));
}

}  // namespace
}  // namespace svt
