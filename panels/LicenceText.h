#pragma once

/** The licence agreement that the licence panel shows.

    A build-time constant made from the product's licence text file
    (QF_LICENCE_FILE in the product description): UTF-8, paragraphs separated
    by a blank line, single LF line breaks and no trailing line break. The
    screen turns it into a String for each new licence panel it opens.
*/
namespace LicenceText
{
/** The full agreement, null-terminated. */
extern const char* const text;
} // namespace LicenceText
