/* Asks Windows, from inside Wine, about a dialog the installer has open:

     wine_dialog_helper dialog   exits 0 when the installer's process shows a
                                 visible, non-empty top-level window besides its
                                 main one,
                                 and prints
                                 owner=installer|other|none centre=inside|outside offset=DX,DY above=yes|no
                                 (offset: the dialog's centre from the installer's;
                                 above: the dialog is over the installer's
                                 window in the system's stacking order)
     wine_dialog_helper cancel   presses that dialog's Cancel
     wine_dialog_helper choose PATH
                                 types PATH into the dialog's name field and
                                 presses its OK, as a user choosing that folder */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static HWND installer;
static HWND dialog;

static HWND nameField;

static BOOL CALLBACK findNameField (HWND window, LPARAM unused)
{
    WCHAR className[16];
    (void) unused;

    if (IsWindowVisible (window) && GetClassNameW (window, className, 16) > 0 && lstrcmpiW (className, L"Edit") == 0)
    {
        nameField = window;
        return FALSE;
    }

    return TRUE;
}

static BOOL CALLBACK findDialog (HWND window, LPARAM unused)
{
    DWORD installerProcess = 0, process = 0;
    RECT area;
    (void) unused;
    GetWindowThreadProcessId (installer, &installerProcess);
    GetWindowThreadProcessId (window, &process);

    // JUCE keeps an empty window of its own beside a dialog it opens: not the dialog.
    if (window != installer && process == installerProcess && IsWindowVisible (window)
        && GetWindowRect (window, &area) && ! IsRectEmpty (&area))
    {
        dialog = window;
        return FALSE;
    }

    return TRUE;
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf (stderr, "usage: wine_dialog_helper dialog|cancel|choose PATH\n");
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

    if (strcmp (argv[1], "choose") == 0 && argc == 3)
    {
        WCHAR path[MAX_PATH];

        if (MultiByteToWideChar (CP_UTF8, 0, argv[2], -1, path, MAX_PATH) == 0)
            return 2;

        EnumChildWindows (dialog, findNameField, 0);

        if (nameField == NULL)
        {
            fprintf (stderr, "the dialog has no name field\n");
            return 1;
        }

        SendMessageW (nameField, WM_SETTEXT, 0, (LPARAM) path);
        return PostMessageW (dialog, WM_COMMAND, IDOK, 0) ? 0 : 1;
    }

    fprintf (stderr, "unknown command %s\n", argv[1]);
    return 2;
}
