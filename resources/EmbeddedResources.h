#pragma once

#include "installer/core/InstallEngine.h"

/** Which embedded file belongs to which format: the one place that ties the
    format table to the resource bundle.
*/
namespace EmbeddedResources
{
/** The format's embedded zip archive. */
InstallEngine::Archive getFormatArchive (int formatIndex);

/** The three embedded archives, in format order. */
std::array<InstallEngine::Archive, PluginFormat::count> getFormatArchives();

/** An embedded file's bytes. */
struct File
{
    const void* data = nullptr;
    size_t size = 0;
};

/** The format's embedded SVG icon, drawn in black. */
File getFormatIcon (int formatIndex);
} // namespace EmbeddedResources
