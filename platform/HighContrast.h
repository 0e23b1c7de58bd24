#pragma once

/** Whether the user has asked the system for high contrast: on Windows its
    high-contrast setting; on Linux and macOS the environment variable
    QF_HIGH_CONTRAST (1 on, 0 off), else, on Linux, a GTK theme named for high
    contrast.
*/
namespace HighContrast
{
bool isOn();
} // namespace HighContrast
