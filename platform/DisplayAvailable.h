#pragma once

/** Whether a window can be opened at all: false where no display can be
    reached (a session over ssh, DISPLAY unset or naming no server). Asks
    nothing else of the desktop, so it writes nothing and starts no helper.
*/
bool displayAvailable();
