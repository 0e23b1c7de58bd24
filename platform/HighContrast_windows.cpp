#include "platform/HighContrast.h"

#include <windows.h>

namespace HighContrast
{
bool isOn()
{
    HIGHCONTRASTW settings {};
    settings.cbSize = sizeof (settings);

    if (! SystemParametersInfoW (SPI_GETHIGHCONTRAST, settings.cbSize, &settings, 0))
        return false;

    return (settings.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
} // namespace HighContrast
