/* Asks Windows, from inside Wine, about a dialog the installer has open:

     wine_dialog_helper dialog   exits 0 when the installer's process shows a
                                 visible top-level window besides its main one,
                                 and prints
                                 owner=installer|other|none centre=inside|outside offset=DX,DY above=yes|no
                                 (offset: the dialog's centre from the installer's;
                                 above: the dialog is over the installer's
                                 window in the system's stacking order)
     wine_dialog_helper cancel   presses that dialog's Cancel */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static HWND installer;
static HWND dialog;

static BOOL CALLBACK findDialog (HWND window, LPARAM unused)
{
    DWORD installerProcess = 0, process = 0;
    (void) unused;
    GetWindowThreadProcessId (installer, &installerProcess);
    GetWindowThreadProcessId (window, &process);

    if (window != installer && process == installerProcess && IsWindowVisible (window))
    {
        dialog = window;
        return FALSE;
    }

    return TRUE;
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: wine_dialog_helper dialog|cancel\n");
        return 2;
    }

    installer = FindWindowW (NULL, L"qf_installer");

    if (installer == NULL)
    {
        fprintf (stderr, "no window titled qf_installer\n");
        return 1;
    }

    EnumWindows (findDialog, 0);

    if (dialog == NULL)
    {
        fprintf (stderr, "no dialog\n");
        return 1;
    }

    if (strcmp (argv[1], "dialog") == 0)
    {
        HWND owner = GetWindow (dialog, GW_OWNER), next;
        RECT installerRect, dialogRect;
        POINT centre;
        int above = 0;

        GetWindowRect (installer, &installerRect);
        GetWindowRect (dialog, &dialogRect);
        centre.x = (dialogRect.left + dialogRect.right) / 2;
        centre.y = (dialogRect.top + dialogRect.bottom) / 2;

        for (next = GetWindow (dialog, GW_HWNDNEXT); next != NULL; next = GetWindow (next, GW_HWNDNEXT))
            if (next == installer)
                above = 1;

        printf ("owner=%s centre=%s offset=%ld,%ld above=%s dialog=%ldx%ld+%ld+%ld installer=%ldx%ld+%ld+%ld\n",
                owner == installer ? "installer" : owner == NULL ? "none" : "other",
                PtInRect (&installerRect, centre) ? "inside" : "outside",
                centre.x - (installerRect.left + installerRect.right) / 2, centre.y - (installerRect.top + installerRect.bottom) / 2,
                above ? "yes" : "no",
                dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top, dialogRect.left, dialogRect.top,
                installerRect.right - installerRect.left, installerRect.bottom - installerRect.top, installerRect.left, installerRect.top);
        return 0;
    }

    if (strcmp (argv[1], "cancel") == 0)
        return PostMessageW (dialog, WM_COMMAND, IDCANCEL, 0) ? 0 : 1;

    fprintf (stderr, "unknown command %s\n", argv[1]);
    return 2;
}
