/* Asks Windows, from inside Wine, what the test needs to know about the
   installer, and drives its window the way Windows itself would:

     wine_helper find      exits 0 when a visible top-level window titled
                           qf_installer exists, and prints its client area
                           on the screen as WIDTHxHEIGHT+X+Y
     wine_helper close     sends it the close command of its title bar
     wine_helper temp      prints the system temporary folder (GetTempPathW)

   It never asks the window to repaint: the installer's screen has to reach
   the display by itself, as it does for a user. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static HWND findInstallerWindow (void)
{
    HWND window = FindWindowW (NULL, L"qf_installer");
    return (window != NULL && IsWindowVisible (window)) ? window : NULL;
}

int main (int argc, char** argv)
{
    HWND window;

    if (argc != 2)
    {
        fprintf (stderr, "usage: wine_helper find|close|temp\n");
        return 2;
    }

    if (strcmp (argv[1], "temp") == 0)
    {
        WCHAR path[MAX_PATH + 2];
        DWORD length = GetTempPathW (MAX_PATH + 2, path);
        if (length == 0 || length > MAX_PATH + 1)
            return 1;
        printf ("%ls\n", path);
        return 0;
    }

    window = findInstallerWindow();

    if (window == NULL)
    {
        fprintf (stderr, "no visible window titled qf_installer\n");
        return 1;
    }

    if (strcmp (argv[1], "find") == 0)
    {
        RECT client;
        POINT origin = { 0, 0 };
        GetClientRect (window, &client);
        ClientToScreen (window, &origin);
        printf ("%ldx%ld+%ld+%ld\n", client.right - client.left, client.bottom - client.top, origin.x, origin.y);
        return 0;
    }

    if (strcmp (argv[1], "close") == 0)
        return PostMessageW (window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;

    fprintf (stderr, "unknown command %s\n", argv[1]);
    return 2;
}
