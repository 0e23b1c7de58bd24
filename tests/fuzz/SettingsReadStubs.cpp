// What the settings file's other steps call (the default folders, the formats' table, the
// file system test) belongs to the rest of the program and its embedded archives. Reading
// never reaches them, so the reading fuzzer links these in their place; any call traps.

#include "installer/InstalledState.h"
#include "installer/PluginFormat.h"
#include "platform/CommonDataFolder.h"
#include "platform/DefaultFolders.h"

juce::File getCommonDataFolder() { __builtin_trap(); }
juce::File getDefaultPluginFolder (int) { __builtin_trap(); }
bool pathExists (const juce::File&) { __builtin_trap(); }
const PluginFormat::Definition& PluginFormat::get (int) { __builtin_trap(); }
