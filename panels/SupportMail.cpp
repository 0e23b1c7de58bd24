/*
 * Builds a mailto link whose subject and body are already filled in. makeSupportMailAddress() gets
 * both texts from makeSubject() and makeBody() and passes each through escape() before joining
 * them. The functions keep no state, so the same arguments give the same link.
 */
#include "panels/SupportMail.h"

namespace SupportMail
{
juce::String makeSubject (const juce::String& productName)
{
    return productName + " help";
}

juce::String makeBody (const juce::String& productName,
                       const juce::String& productVersion,
                       const juce::String& osName,
                       const juce::String& device,
                       const juce::String& cpu)
{
    juce::String body;
    body << "Product: " << productName << " " << productVersion << "\n"
         << "Operating System: " << osName << "\n"
         << "Device: " << device << "\n"
         << "CPU: " << cpu << "\n"
         << "\n"
         << "Your problem, and the steps to recreate it, if possible:\n";
    return body;
}

juce::String escape (const juce::String& text)
{
    // The first flag escapes the text as a query value, so an & or = inside it cannot start a new
    // field; the second leaves round brackets as they are. "A & B" becomes "A%20%26%20B", and a
    // line feed becomes %0A.
    return juce::URL::addEscapeChars (text, true, true);
}

juce::String makeSupportMailAddress (const juce::String& productName,
                                     const juce::String& productVersion,
                                     const juce::String& osName,
                                     const juce::String& device,
                                     const juce::String& cpu,
                                     const juce::String& supportAddress)
{
    // The address goes in as given, unlike the subject and body, so it must already be valid in a
    // link.
    return "mailto:" + supportAddress
           + "?subject=" + escape (makeSubject (productName))
           + "&body=" + escape (makeBody (productName, productVersion, osName, device, cpu));
}
} // namespace SupportMail
