#pragma once

#include <juce_core/juce_core.h>

/** The pre-filled support mail: its texts and the mailto address that carries
    them, built from plain texts so that it can be checked without a window.
*/
namespace SupportMail
{
/** "<product name> help". */
juce::String makeSubject (const juce::String& productName);

/** The product, operating system, device and processor, one line each,
    an empty line and the question the user answers below it. Every line
    ends with a line feed.
*/
juce::String makeBody (const juce::String& productName,
                       const juce::String& productVersion,
                       const juce::String& osName,
                       const juce::String& device,
                       const juce::String& cpu);

/** Escapes every UTF-8 byte but ASCII letters, digits and _ - . ~ ( ) as %XX. */
juce::String escape (const juce::String& text);

/** "mailto:" + address + "?subject=" + escaped subject + "&body=" + escaped body.
    Every field comes out escaped and not empty, so juce::URL splits the
    query and escapes it again to exactly this text.
*/
juce::String makeSupportMailAddress (const juce::String& productName,
                                     const juce::String& productVersion,
                                     const juce::String& osName,
                                     const juce::String& device,
                                     const juce::String& cpu,
                                     const juce::String& supportAddress);
} // namespace SupportMail
