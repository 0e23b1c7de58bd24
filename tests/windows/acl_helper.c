/* Reads a path's owner and access list inside Wine as Windows reports them,
   for the command-line test of the maker's folder:

     acl_helper show PATH      prints them as SDDL ("O:BAD:PAI(A;OICI;FA;;;SY)...")

   Wine keeps no list of its own: it maps one onto the Unix mode bits and
   reports those back (SYSTEM, the owner, Everyone), and enforces none. */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

static int show (wchar_t* path)
{
    PSECURITY_DESCRIPTOR descriptor = NULL;
    LPWSTR text = NULL;
    DWORD result = GetNamedSecurityInfoW (path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                          NULL, NULL, NULL, NULL, &descriptor);

    if (result != ERROR_SUCCESS)
    {
        fprintf (stderr, "GetNamedSecurityInfoW: error %lu\n", result);
        return 1;
    }

    if (! ConvertSecurityDescriptorToStringSecurityDescriptorW (descriptor, SDDL_REVISION_1,
                                                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, NULL))
        return 1;

    printf ("%ls\n", text);
    LocalFree (text);
    LocalFree (descriptor);
    return 0;
}

int wmain (int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp (argv[1], L"show") == 0)
        return show (argv[2]);

    fprintf (stderr, "usage: acl_helper show PATH\n");
    return 2;
}
