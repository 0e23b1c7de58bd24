#pragma once

#include "theme/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <stdexcept>

/** Shared helpers of the render tests. */
namespace RenderSupport
{
/** The direct child button of that name; throws when there is none, which fails the test. */
inline juce::Button& findButton (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            return *button;

    throw std::runtime_error ("no button " + name.toStdString());
}

/** A fixture whose tests draw and measure with the program's own look and
    typeface, as the window does; the framework's default is back afterwards.
    JUCE caches each font's typeface process-wide and asks the default look
    only on a miss, so the cache is emptied on both sides: a font resolved in
    an earlier test, through another look's typeface, is asked for afresh.
*/
class WithCustomLookAndFeel : public ::testing::Test
{
protected:
    WithCustomLookAndFeel()
    {
        juce::Typeface::clearTypefaceCache();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~WithCustomLookAndFeel() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    CustomLookAndFeel lookAndFeel;
};
} // namespace RenderSupport
