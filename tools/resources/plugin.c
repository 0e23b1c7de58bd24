/* Stand-in for a Fernwick4 plug-in binary, as carried inside the installer's
   archives. It is a real Windows x64 DLL so that the installed-state detection
   can read its version resource, but it does no audio work: the installer only
   copies it. PLUGIN_ENTRY names the format's usual entry point, and
   PADDING_FILE, when set, is linked in as read-only table data so that the
   file has the size and mix of content of a shipping build. */

#include <windows.h>

BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void) instance;
    (void) reason;
    (void) reserved;
    return TRUE;
}

#ifdef PLUGIN_ENTRY
__declspec (dllexport) void* PLUGIN_ENTRY (void)
{
    return NULL;
}
#endif

#ifdef PADDING_FILE
__asm__ (".section .rdata,\"dr\"\n"
         "\t.balign 16\n"
         "\t.globl fernwick_tables\n"
         "fernwick_tables:\n"
         "\t.incbin \"" PADDING_FILE "\"\n"
         "\t.text\n");
#endif
