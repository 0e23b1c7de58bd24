// libFuzzer target for the release-notes formatter: any text through parseChangelogText, then
// every line through appendStyledText with the line's fonts, as the release-notes panel does.
// The styled text must hold exactly the line's characters less the emphasis markers taken out.
// tools/test-reliability.sh builds it (QF_BUILD_FUZZERS) and runs it.

#include "panels/ChangelogStyle.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The notes are UTF-8 text; bytes that are not are no text at all.
    const auto* chars = reinterpret_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return 0;

    const auto text = juce::String::fromUTF8 (chars, (int) size);
    std::vector<ChangelogLine> lines;
    parseChangelogText (text, lines);

    for (const auto& line : lines)
    {
        if (line.kind == LineKind::Spacer && line.text.isNotEmpty())
            __builtin_trap();

        const auto style = getLineStyle (line.kind, 6.0f);
        juce::AttributedString styled;
        appendStyledText (styled, line.text, style.regular, style.bold, style.italic, style.colour);

        // Only asterisks are ever removed, never more of them than the line has.
        const auto shown = styled.getText();

        if (shown.removeCharacters ("*") != line.text.removeCharacters ("*") || shown.length() > line.text.length())
            __builtin_trap();
    }

    return 0;
}
