// One install or uninstall pass over every format into one folder, as the
// screen runs it, for the durable-order check to trace:
//
//     install_pass_child install|uninstall <folder> [<vst3 archive>]
//
// An archive given replaces the embedded VST3 one: a bundle of another shape.
// Exits 0 when the pass succeeded; prints the failure text otherwise.

#include "installer/core/Detection.h"
#include "installer/core/InstallEngine.h"
#include "resources/EmbeddedResources.h"

#include <cstdio>

int main (int argc, char** argv)
{
    const juce::String mode (argc > 1 ? argv[1] : "");

    if (argc < 3 || argc > 4 || (mode != "install" && mode != "uninstall"))
    {
        std::fprintf (stderr, "usage: install_pass_child install|uninstall <folder> [<vst3 archive>]\n");
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[2]));
    std::array<juce::File, PluginFormat::count> bundles;
    std::array<bool, PluginFormat::count> selected;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        bundles[(size_t) i] = makeBundleFile (folder, "Fernwick4", i);
        selected[(size_t) i] = true;
    }

    auto archives = EmbeddedResources::getFormatArchives();
    juce::MemoryBlock vst3;

    if (argc == 4)
    {
        if (! juce::File (juce::String::fromUTF8 (argv[3])).loadFileAsData (vst3))
            return 2;

        archives[PluginFormat::VST3] = { vst3.getData(), vst3.getSize() };
    }

    const auto result = InstallEngine::runPass (selected, bundles, archives, mode == "uninstall");

    if (! result.succeeded())
        std::printf ("%s\n", result.describeFailure().toRawUTF8());

    return result.succeeded() ? 0 : 1;
}
