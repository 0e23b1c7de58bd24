#pragma once

#include <IconShapes.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The embedded SVG icons, drawn in one ink. */
namespace IconLoader
{
/** An embedded SVG icon, drawn in black, with its black replaced by the ink
    (left black when the ink is black). Never null: data that is no image
    gives a drawable that draws nothing. An SVG the build made shapes for
    (IconShapes.h) is built from those, without parsing its text.
*/
std::unique_ptr<juce::Drawable> loadIcon (const void* data, size_t size, juce::Colour ink);

/** Draws the icon fitted into the area, clipped to the area with a pixel to
    spare. Drawables paint unclipped, so an icon's outlines would otherwise be
    scanned over every line of what is being painted: a table of the window's
    height for each, newly mapped memory on the first frame. The pixels are
    the same.
*/
void drawWithin (juce::Graphics& g, const juce::Drawable& icon, juce::Rectangle<float> area, juce::RectanglePlacement placement);

/** The drawable the build's shapes for an icon make: the one JUCE's parser
    makes from the icon's SVG text.
*/
std::unique_ptr<juce::Drawable> loadShapes (const IconShapes::Icon& icon);
} // namespace IconLoader
