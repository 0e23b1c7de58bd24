/*
 * Pins down the text of the support mail at three levels: the plain body, the escaping of single
 * strings, and the complete mailto address. The address is compared whole, so the order of subject
 * and body, the line ends and each escape are fixed by it. The last test then passes addresses
 * through juce::URL, which must give them back character for character.
 */
#include "panels/SupportMail.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
TEST (SupportMail, AddressCarriesEscapedSubjectAndBody)
{
    const auto address = SupportMail::makeSupportMailAddress ("Fernwick4",
                                                              "4.2.0",
                                                              "Windows 11",
                                                              "Windows (Desktop)",
                                                              "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz, rev 2",
                                                              "support@example.com");

    EXPECT_EQ (address,
               "mailto:support@example.com"
               "?subject=Fernwick4%20help"
               "&body=Product%3A%20Fernwick4%204.2.0%0A"
               "Operating%20System%3A%20Windows%2011%0A"
               "Device%3A%20Windows%20(Desktop)%0A"
               "CPU%3A%20Intel(R)%20Core(TM)%20i7-9700%20CPU%20%40%203.00GHz%2C%20rev%202%0A"
               "%0A"
               "Your%20problem%2C%20and%20the%20steps%20to%20recreate%20it%2C%20if%20possible%3A%0A");
}

TEST (SupportMail, ProcessorWithoutNameGivesAnEmptyCpuLine)
{
    // The empty last argument is the processor name; the CPU label stays even so.
    const auto body = SupportMail::makeBody ("Fernwick4", "4.2.0", "Linux", "Desktop", {});

    // The first line end closes the CPU line, the second is the blank line before the problem
    // text.
    EXPECT_TRUE (body.contains ("\nCPU: \n\nYour problem"));
    EXPECT_TRUE (body.startsWith ("Product: Fernwick4 4.2.0\n"));
    EXPECT_TRUE (body.endsWith ("if possible:\n"));
}

TEST (SupportMail, EscapingKeepsOnlyLettersDigitsAndUnreservedMarks)
{
    // Text outside ASCII is escaped byte by byte from its UTF-8 form: the two bytes C3 A9 become
    // %C3%A9.
    const std::pair<const char*, const char*> cases[] = {
        { "aZ09_-.~()", "aZ09_-.~()" },
        { " \n:,@", "%20%0A%3A%2C%40" },
        { "a&b=c?d#e+f%g/h", "a%26b%3Dc%3Fd%23e%2Bf%25g%2Fh" },
        { "*!'$[]", "%2A%21%27%24%5B%5D" },
        { "\xc3\xa9\xe2\x80\xa2", "%C3%A9%E2%80%A2" },
    };

    for (const auto& [text, escaped] : cases)
        EXPECT_EQ (SupportMail::escape (juce::String::fromUTF8 (text)), escaped) << text;
}

TEST (SupportMail, ReachesTheSystemUnchangedThroughJuceUrl)
{
    // The launcher hands URL::toString (true) to the system: JUCE splits the
    // query into parameters, decodes them and escapes them again.
    const std::array<const char*, 5> fields[] = {
        { "Fernwick4", "4.2.0", "Linux", "Desktop", "" },
        { "A+B", "1.0", "OS #1 & more", "x=y?z", "100% (R)" },
        { "_", "~", "%20", "+", "%2B" },
        { "\xc3\xa9", "\xe2\x80\xa2", ";/", "'\"", "\t\r\n" },
        { "", "", "", "", "" },
    };

    for (const auto& f : fields)
    {
        const auto address = SupportMail::makeSupportMailAddress (juce::String::fromUTF8 (f[0]),
                                                                  juce::String::fromUTF8 (f[1]),
                                                                  juce::String::fromUTF8 (f[2]),
                                                                  juce::String::fromUTF8 (f[3]),
                                                                  juce::String::fromUTF8 (f[4]),
                                                                  "support@example.com");
        // Holds only while both sides escape alike. The text "%2B" has to travel as "%252B":
        // decoded once it is "%2B" again, and escaping that restores the address.
        EXPECT_EQ (juce::URL (address).toString (true), address);
    }
}
} // namespace
