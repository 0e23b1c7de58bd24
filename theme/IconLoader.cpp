#include "theme/IconLoader.h"

namespace IconLoader
{
std::unique_ptr<juce::Drawable> loadIcon (const void* data, size_t size, juce::Colour ink)
{
    auto drawable = juce::Drawable::createFromImageData (data, size);

    if (drawable == nullptr)
        drawable = std::make_unique<juce::DrawableComposite>();

    if (ink != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, ink);

    return drawable;
}
} // namespace IconLoader
