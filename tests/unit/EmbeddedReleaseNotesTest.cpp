/*
 * Checks the embedded changelog from raw bytes up to its list items. The encoding test applies to
 * every product, while line ends, title and item counts are compared only for the demo. The
 * line-based checks share changelogLines, which splits at LF and leaves any CR in place for the
 * caller to trim.
 */
#include "../TestSupport.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// The embedded release notes as a file: encoding, line ends and contents.
juce::StringArray changelogLines (bool& endsWithLineBreak)
{
    const juce::String text (BinaryData::CHANGELOG_md, (size_t) BinaryData::CHANGELOG_mdSize);
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    endsWithLineBreak = text.endsWith ("\r\n");

    // Text ending in a line break yields one empty token after it: "a\r\nb\r\n" splits into "a\r",
    // "b\r" and "". Removing the last keeps the count equal to the real lines.
    if (endsWithLineBreak)
        lines.remove (lines.size() - 1);

    return lines;
}

// Any product's notes are UTF-8 without a byte-order mark; the line ends are
// the maker's choice (the parser splits on LF, CR LF and lone CR alike), so
// only the demo's CR LF ends are pinned.
TEST (ResourcesChangelogTest, IsUtf8WithoutByteOrderMarkAndTheDemosCrLfLineEnds)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (BinaryData::CHANGELOG_md);
    const auto size = BinaryData::CHANGELOG_mdSize;
    // The assertion stops the test before the three bytes below are read from shorter data.
    ASSERT_GT (size, 3);
    EXPECT_FALSE (bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) << "byte-order mark";
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (BinaryData::CHANGELOG_md, size));

    if (! TestSupport::isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data (its CR LF line ends)";

    // Both directions are checked, since a CR without LF would pass a test that looked only at
    // each LF. The index comparisons come first so that neither end of the data is overrun.
    for (int i = 0; i < size; ++i)
    {
        if (bytes[i] == '\n')
        {
            EXPECT_TRUE (i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
        else if (bytes[i] == '\r')
        {
            EXPECT_TRUE (i + 1 < size && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }

    bool endsWithLineBreak = false;
    const auto lines = changelogLines (endsWithLineBreak);
    EXPECT_TRUE (endsWithLineBreak);
    EXPECT_EQ (lines.size(), 40);
}

TEST (ResourcesChangelogTest, TitleKeepsItsEmDashWhenDecodedAsTheScreenDoes)
{
    if (! TestSupport::isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    const auto text = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    const auto title = text.upToFirstOccurrenceOf ("\r\n", false, false);
    EXPECT_EQ (title, juce::String (juce::CharPointer_UTF8 ("# Fernwick4 \xe2\x80\x94 Changelog")));
    // "# Fernwick4 " is 12 characters long, so the dash is at index 12, as one character decoded
    // from three bytes.
    EXPECT_EQ (title[12], (juce::juce_wchar) 0x2014);
}

TEST (ResourcesChangelogTest, HoldsOneVersionWithThirtySixItemsAndTheirLabels)
{
    if (! TestSupport::isDemoProduct())
        GTEST_SKIP() << "pins the demo product's own data";

    bool endsWithLineBreak = false;
    auto lines = changelogLines (endsWithLineBreak);
    ASSERT_EQ (lines.size(), 40);

    // Without this trim a blank line would still hold "\r" and differ from "".
    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "## v4.2.0");
    EXPECT_EQ (lines[3], "");

    std::map<juce::String, int> labels;
    int items = 0, backQuotedPaths = 0;

    for (int i = 4; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        EXPECT_TRUE (line.startsWith ("- ")) << "line " << (i + 1) << ": " << line;
        items += line.startsWith ("- ") ? 1 : 0;

        // An item starting "- **Fix:**" is counted under "Fix:", colon included. An unexpected
        // label adds its own key and so fails the map comparison.
        if (line.startsWith ("- **"))
            labels[line.fromFirstOccurrenceOf ("- **", false, false).upToFirstOccurrenceOf ("**", false, false)]++;

        // Only the first back-quoted part of a line is examined, so a line adds at most one.
        const auto quoted = line.fromFirstOccurrenceOf ("`", false, false).upToFirstOccurrenceOf ("`", false, false);
        backQuotedPaths += line.containsChar ('`') && quoted.containsChar ('/') ? 1 : 0;
    }

    EXPECT_EQ (items, 36);
    // These add up to 24, leaving 12 of the 36 items without a label.
    EXPECT_EQ (labels, (std::map<juce::String, int> { { "Fix:", 20 }, { "CLAP:", 2 }, { "macOS:", 1 }, { "iOS:", 1 } }));
    EXPECT_EQ (backQuotedPaths, 1);
}
} // namespace
