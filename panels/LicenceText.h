#pragma once

/** The licence agreement that the licence panel shows.

    A build-time constant: plain ASCII, paragraphs separated by a blank line,
    single LF line breaks and no trailing line break. The start-up code turns
    it into a String once and hands it to every new licence panel.
*/
namespace LicenceText
{
/** The full agreement, null-terminated. */
extern const char* const text;
} // namespace LicenceText
