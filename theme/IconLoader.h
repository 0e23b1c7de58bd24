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

/** The drawable the build's shapes for an icon make: the one JUCE's parser
    makes from the icon's SVG text.
*/
std::unique_ptr<juce::Drawable> loadShapes (const IconShapes::Icon& icon);
} // namespace IconLoader
