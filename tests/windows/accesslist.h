// Access lists set for the Windows tests under Wine, which keeps them in the Linux mode bits:
// only the owner's and Everyone's reading and writing survive.
#pragma once

#include <QDir>
#include <QString>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

// Sets the access list of path from its SDDL text, inheriting nothing from the folder above.
inline bool setAccessList(const QString &path, const wchar_t *sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD error =
        SetNamedSecurityInfoW(const_cast<wchar_t *>(native.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return error == ERROR_SUCCESS;
}

// Full rights for the owner and the system alone.
inline constexpr const wchar_t *kOwnerOnly = L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)";
