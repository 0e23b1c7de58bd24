#pragma once

/** Whether the user has asked for high contrast: the environment variable
    QF_HIGH_CONTRAST (1 on, 0 off) where set; else on Windows the system's
    high-contrast setting, on Linux a GTK theme named for high contrast.
*/
namespace HighContrast
{
bool isOn();
} // namespace HighContrast
