// The safety check in front of JUCE's XML parser: every well-formed form a settings file
// written by any of the maker's installers takes passes; what the parser cannot take safely,
// or would read as a smaller document than the file holds, is refused.

#include "settings/SettingsCheck.h"

#include <gtest/gtest.h>

namespace
{
// The view carries a length, so a NUL inside the text reaches the check together with the bytes
// after it; a plain char pointer would end there.
bool isAcceptable (const std::string& text) { return SettingsCheck::isAcceptableText ({ text.data(), text.size() }); }

std::string repeated (const std::string& part, int count)
{
    std::string result;

    for (int i = 0; i < count; ++i)
        result += part;

    return result;
}

// The root counts as the first level: nested (2) is one element inside another. The result has 7 *
// depth characters, three for each opening tag and four for each closing one.
std::string nested (int depth) { return repeated ("<a>", depth) + repeated ("</a>", depth); }

// The default file, as this installer writes it.
const std::string defaultFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                "<Tollvanderwick_Settings Important_Note:=\"note\"\r\n"
                                "                        CLAP_Path=\"/home/u/.clap\" VST3_Path=\"/home/u/.vst3\"\r\n"
                                "                        AAX_Path=\"/home/u/.aax\"/>\r\n";
} // namespace

TEST (SettingsCheck, AcceptsEveryWellFormedFileTheParserReadsAsWritten)
{
    // Each pair holds the name shown when the case fails and the text to check. The texts are
    // std::string so that some can be built by repeated and nested.
    const std::pair<const char*, std::string> cases[] = {
        { "the default file", defaultFile },
        { "references", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tollvanderwick_Settings VST3_Path=\"C:\\Caf&#233; &amp; &#xE9;\"/>\r\n" },
        { "prolog, CDATA and text", "<?xml version=\"1.0\"?><!-- note --><?pi x?><a x='1'><![CDATA[<raw>]]>text &lt; &quot;</a>" },
        { "UTF-8 in a value", "<a x=\"caf\xc3\xa9\"/>" },
        { "an empty root", "<a/>" },
        { "instructions before the root", "<?xml version=\"1.0\"?><?pi?><a/>" },
        { "40 flat children", "<Tollvanderwick_Settings VST3_Path=\"/v\">" + repeated ("<Extra k=\"v\"/>", 40) + "</Tollvanderwick_Settings>" },
        { "4000 flat children", "<a>" + repeated ("<b/>\n", 4000) + "</a>" },
        { "nested to the limit", nested (SettingsCheck::maximumNestingDepth) },
        { "a comment with an ampersand", "<!-- Tom & Jerry --><a x=\"1\"><!-- <b> & </c> --></a>" },
        { "an instruction after the root", "<a x=\"1\"/>\r\n<?pi data?>\r\n" },
        { "an instruction before markup in an element", "<a><?pi?> <b/><?pi?><!-- c --></a>" },
        { "an instruction target that is not ASCII", "<a/><?pi\xca\x9e x?>" },
        { "an ampersand and tags in CDATA", "<a><![CDATA[Tom & <Jerry>]]></a>" },
        { "a comment and white space after the root", "<a/><!-- end -->\n\n" },
        { "a byte order mark", "\xef\xbb\xbf<?xml version=\"1.0\"?><a/>" },
        { "control characters as JUCE writes them", "<a x=\"tab&#9;one&#1;raw\x1f\"/>" },
        { "white space inside tags", "<a\n x = '1'\t></a >" },
    };

    for (const auto& [name, text] : cases)
    {
        // The name goes into the message of a failure, and EXPECT instead of ASSERT lets the
        // remaining cases run after one has failed.
        SCOPED_TRACE (name);
        EXPECT_TRUE (isAcceptable (text));
    }
}

TEST (SettingsCheck, RefusesWhatTheParserCannotTakeOrWouldReadShort)
{
    // The default file cut at each of its line ends: the parser would take the first
    // lines for a whole element, and a save would then drop the keys cut off.
    const auto cutAt = [] (int lines)
    {
        // Each pass moves end just past the next CR LF, and the substr drops that last pair again.
        // cutAt (3) passes the declaration, the empty line and the note, so its text stops at the
        // closing quote of the note. The argument must be from 1 to 5, the number of line ends in
        // defaultFile: at 0 the end - 2 below wraps round, and above 5 find returns npos, to which
        // adding 2 gives 1.
        size_t end = 0;

        for (int i = 0; i < lines; ++i)
            end = defaultFile.find ("\r\n", end) + 2;

        return defaultFile.substr (0, end - 2);
    };

    // The NUL case states its length, 7, because a string made from the bare literal would stop
    // after the closed root, a text that passes. The mismatched tags balance in number, two opened
    // and two closed, so counting them is not enough. With closing marks in text, three elements
    // are opened and one is closed, since those marks end nothing there. The overlong reference
    // names hex 41, a character allowed in itself, so its length alone rules it out.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "white space only", " \r\n" },
        { "a comment only", "<!-- c -->" },
        { "invalid UTF-8", "<a x=\"caf\xc3\x28\"/>" },
        { "a lone surrogate in UTF-8", "<a x=\"\xed\xa0\x80\"/>" },
        { "an overlong encoding", "<a x=\"\xc0\xaf\"/>" },
        { "a NUL", std::string ("<a/>\0<b", 7) },
        { "character reference cut short at the end", "<a>&#x" },
        { "character reference without its end", "<a>&#x41" },
        { "an entity name handed back as elements", "<a>&<b><b>;</a>" },
        { "a bare ampersand", "<a>Tom & Jerry</a>" },
        { "an unknown entity", "<a x=\"&nbsp;\"/>" },
        { "a reference to a surrogate", "<a x=\"&#xD800;\"/>" },
        { "a reference beyond Unicode", "<a x=\"&#x110000;\"/>" },
        { "a reference longer than the parser reads", "<a x=\"&#x000000041;\"/>" },
        { "a document type declaration", "<!DOCTYPE a []><a/>" },
        { "a self-naming entity", "<!DOCTYPE a [<!ENTITY x \"&&x;\">]><a x=\"&x;\"/>" },
        { "an instruction then text in an element", "<a><?pi?>text</a>" },
        { "an instruction, a comment, then a reference", "<a><?pi?><!-- c -->&amp;</a>" },
        { "a declaration after the start", "<a/><?xml version=\"1.0\"?>" },
        { "nested one over the limit", nested (SettingsCheck::maximumNestingDepth + 1) },
        { "nested 100000 deep", nested (100000) },
        { "unclosed tags behind closing marks in text", "<a>/><a>/><a>/></a>" },
        { "cut after the first line of the element", cutAt (3) },
        { "cut after the second line of the element", cutAt (4) },
        { "cut inside a value", "<Tollvanderwick_Settings CLAP_Path=\"/home/u/.cl" },
        { "an unclosed root", "<a x=\"1\">" },
        { "an unclosed child", "<a><b></a>" },
        { "mismatched tags", "<a><b></a></b>" },
        { "an attribute without a value", "<a x/>" },
        { "an attribute without quotes", "<a x=1/>" },
        { "a '<' in a value", "<a x=\"<\"/>" },
        { "text after the root", "<a/>junk" },
        { "a second root", "<a/><b/>" },
        { "an unclosed comment after the root", "<a/><!-- c" },
        { "an unclosed CDATA section", "<a><![CDATA[x</a>" },
        { "a space after '<'", "< a/>" },
        { "attributes with no space between", "<a x=\"1\"y=\"2\"/>" },
    };

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (isAcceptable (text));
    }
}

TEST (SettingsCheck, RefusesAFileAboveTheSizeLimitUnscanned)
{
    const auto limit = (size_t) SettingsCheck::maximumFileSize;
    // The two tags take 3 + 4 = 7 characters, so the result has exactly size of them. A size below
    // 7 would wrap round to a huge count.
    const auto padded = [] (size_t size)
    { return "<a>" + std::string (size - 7, ' ') + "</a>"; };

    // The same text passes at the limit and fails one byte above it, which ties the refusal to the
    // size and not to the white space.
    EXPECT_TRUE (isAcceptable (padded (limit)));
    EXPECT_FALSE (isAcceptable (padded (limit + 1)));
}
