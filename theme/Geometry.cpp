/*
 * Clamps width and height separately and leaves the position alone: a width of -3 becomes 0 at the
 * same x.
 */
#include "theme/Geometry.h"

namespace Geometry
{
juce::Rectangle<float> nonNegative (float x, float y, float width, float height)
{
    return { x, y, juce::jmax (0.0f, width), juce::jmax (0.0f, height) };
}

juce::Rectangle<float> nonNegative (juce::Rectangle<float> area)
{
    return nonNegative (area.getX(), area.getY(), area.getWidth(), area.getHeight());
}
} // namespace Geometry
