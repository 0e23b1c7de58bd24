#pragma once

#include <juce_graphics/juce_graphics.h>

/** Areas the painting computes from the unit. */
namespace Geometry
{
/** A rectangle whose width and height are clamped at zero, so that areas
    computed at the smallest window sizes never turn inside out.
*/
juce::Rectangle<float> nonNegative (float x, float y, float width, float height);
juce::Rectangle<float> nonNegative (juce::Rectangle<float> area);
} // namespace Geometry
