#include "everyaccount_win.h"

#include "commontexts.h"

namespace common {

namespace {

std::string everyoneName(PSID sid)
{
    if (IsWellKnownSid(sid, WinWorldSid))
        return texts::windowsEveryone();
    if (IsWellKnownSid(sid, WinAuthenticatedUserSid))
        return texts::windowsAuthenticatedUsers();
    if (IsWellKnownSid(sid, WinBuiltinUsersSid))
        return texts::windowsUsers();
    if (IsWellKnownSid(sid, WinInteractiveSid))
        return texts::windowsInteractive();
    return {};
}

} // namespace

std::string everyAccountAllowed(const ACL &list, ACCESS_MASK rights)
{
    auto *const acl = const_cast<ACL *>(&list);
    for (DWORD i = 0; i < list.AceCount; ++i) {
        ACE_HEADER *header = nullptr;
        if (!GetAce(acl, i, reinterpret_cast<void **>(&header)) ||
            header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto *ace = reinterpret_cast<const ACCESS_ALLOWED_ACE *>(header);
        if (!(ace->Mask & rights))
            continue;
        if (std::string who = everyoneName(PSID(&ace->SidStart)); !who.empty())
            return who;
    }
    return {};
}

} // namespace common
