/*
 * Turns the arguments of an unattended run into an action, the chosen formats, their folders and a
 * log file, or into one error text, and builds the help, version and log texts. One option table,
 * made of the fixed options and one row per format, drives the parsing. The loop in parse() first
 * records what each option was given, in two vectors that share the table's index; combinations,
 * formats and folders are checked after it, so the order of the arguments does not matter there.
 * The first problem found ends the parsing.
 */
#include "installer/cli/CommandLine.h"

#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "platform/PathForm.h"

namespace CommandLine
{
namespace
{
    enum class Option
    {
        list,
        install,
        uninstall,
        formatDir, ///< --WORD-dir: one for each format
        log,
        help,
        version
    };

    struct OptionDefinition
    {
        juce::String name;
        Option option;
        bool takesValue;
        // -1 marks a row that belongs to no format; parse() skips such rows when it collects the
        // folders.
        int formatIndex = -1; ///< for a --WORD-dir option, its format
    };

    // The fixed options, then each format's folder option in format order.
    const std::vector<OptionDefinition>& getOptionTable()
    {
        // Built once, on the first call, and never changed afterwards, so an index into it means
        // the same option in every function here.
        static const auto table = []
        {
            std::vector<OptionDefinition> options {
                { "--list", Option::list, false },
                { "--install", Option::install, true },
                { "--uninstall", Option::uninstall, true },
                { "--log", Option::log, true },
                { "--help", Option::help, false },
                { "--version", Option::version, false },
            };

            // A format added to the format table gets its option here: the word "vst3" makes
            // "--vst3-dir".
            for (int i = 0; i < PluginFormat::count; ++i)
                options.push_back ({ "--" + juce::String (PluginFormat::get (i).commandLineWord) + "-dir", Option::formatDir, true, i });

            return options;
        }();

        return table;
    }

    // The slot of each option in the tables of what was given: its place in the option table.
    int findOption (const juce::String& name)
    {
        // The match is exact and case-sensitive, unlike that of the format words: "--LIST" gives
        // -1 and is reported as unknown.
        const auto& table = getOptionTable();

        for (size_t i = 0; i < table.size(); ++i)
            if (name == table[i].name)
                return (int) i;

        return -1;
    }

    // Gives the first row of a kind, so it suits the fixed options only: the folder options all
    // share formatDir. Each fixed option needs a row in the table, because parse() uses the result
    // as an index without testing for -1.
    int slotOf (Option option)
    {
        const auto& table = getOptionTable();

        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].option == option)
                return (int) i;

        jassertfalse;
        return -1;
    }

    // "a, b and c": the words of a list in prose.
    juce::String joinInProse (const juce::StringArray& words)
    {
        // An empty list gives an empty text and a single word stands alone; the code below needs a
        // last word to split off.
        if (words.size() < 2)
            return words.joinIntoString ({});

        juce::StringArray first (words);
        first.removeRange (words.size() - 1, 1);
        return first.joinIntoString (", ") + " and " + words[words.size() - 1];
    }

    juce::StringArray getFormatWords()
    {
        juce::StringArray words;

        for (int i = 0; i < PluginFormat::count; ++i)
            words.add (PluginFormat::get (i).commandLineWord);

        return words;
    }

    juce::String quote (const juce::String& text)
    {
        return "'" + text + "'";
    }

    // "vst3,CLAP" or "all" into the named formats; an error text when the list is not valid.
    juce::String parseFormats (const juce::String& list, std::array<bool, PluginFormat::count>& formats)
    {
        // Empty pieces are kept, so "vst3," splits into "vst3" and an empty name, which the loop
        // refuses.
        const auto names = juce::StringArray::fromTokens (list, ",", {});

        if (names.size() == 1 && names[0].trim().equalsIgnoreCase ("all"))
        {
            formats.fill (true);
            return {};
        }

        // Flags are only ever set here, so a repeated name such as "vst3,VST3" does no harm. The
        // caller must pass the array cleared.
        for (const auto& rawName : names)
        {
            const auto name = rawName.trim();

            if (name.isEmpty())
                return "empty format name in " + quote (list);

            // Reached for a list such as "vst3,all"; without this test the word would be reported
            // as an unknown format.
            if (name.equalsIgnoreCase ("all"))
                return "'all' stands alone, not in a list: " + quote (list);

            auto index = -1;

            for (int i = 0; i < PluginFormat::count; ++i)
                if (name.equalsIgnoreCase (PluginFormat::get (i).commandLineWord))
                    index = i;

            if (index < 0)
                return "unknown format " + quote (name) + ": the formats are " + getFormatWords().joinIntoString (", ") + ", or all";

            formats[(size_t) index] = true;
        }

        return {};
    }

    bool isLongOption (const juce::String& argument)
    {
        return argument.startsWith ("--");
    }

    bool takesPath (Option option)
    {
        return option == Option::formatDir || option == Option::log;
    }

    // Why a path value cannot be used as it was typed, or empty when it can.
    // A relative path is left to the caller: a log may be relative, a folder not.
    juce::String checkPathValue (const juce::String& optionName, const juce::String& path)
    {
        const auto named = optionName + ": " + quote (path);

        // There is no default case, so a compiler can warn when a path form is added but not
        // handled; at run time such a form would pass as usable.
        switch (getPathForm (path))
        {
            case PathForm::absolute:
            case PathForm::relative:
                return {};
            case PathForm::fromHome:
                return named + " starts with '~', which only a shell expands: give the full path";
            case PathForm::driveRelative:
                return named + " is relative to the current folder of drive " + path.substring (0, 2) + ": give the full path";
            case PathForm::currentDrive:
                return named + " is relative to the current drive: give the full path with its drive";
            // On Windows, --log "C:\My Logs\" --list arrives as the single value C:\My Logs"
            // --list, because the backslash turns the closing quote into an ordinary character.
            case PathForm::holdsQuote:
                return named + " holds a quote: a backslash before the closing quote made it part of the value,"
                               " with the options after it; drop the trailing backslash";
        }

        return {};
    }

} // namespace

ParseResult parse (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    ParseResult result;
    auto& options = result.options;
    // Returns a copy of the result with the error set, which lets each refusal be a single return
    // statement. The options keep whatever was filled in before, so they mean nothing unless
    // isValid() is true.
    const auto fail = [&result] (const juce::String& error)
    {
        result.error = error;
        return result;
    };

    // The arguments as the caller gave them: JUCE's ArgumentList would trim and
    // unquote them, and a folder's name may end in a space or hold quotes.
    const auto& list = arguments;

    // Help and version answer whatever else was typed: a caller asking for them
    // wants them, not a complaint about the rest.
    for (const auto* wanted : { "--help", "--version" })
    {
        // The wanted name is the outer loop, so "--version --help" still answers with help. Only
        // the bare word counts: "--help=x" falls through to the main loop, which refuses it
        // because the option takes no value.
        for (const auto& argument : list)
        {
            if (argument == wanted)
            {
                options.action = juce::String (wanted) == "--help" ? Action::help : Action::version;
                return result;
            }
        }
    }

    // What each option was given, in the order of the option table; one value each.
    const auto& optionTable = getOptionTable();
    // Kept apart from the values because an option such as --list is given without having one.
    std::vector<bool> given (optionTable.size());
    std::vector<juce::String> values (optionTable.size());

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& text = list.getReference (i);

        if (! isLongOption (text))
            return fail (text.startsWithChar ('-') ? "unknown option " + quote (text)
                                                   : "unexpected argument " + quote (text));

        // Splitting at the first "=" leaves later ones in the value: "--log=a=b.txt" is the option
        // "--log" with "a=b.txt". Without "=" the name is the whole argument.
        const auto name = text.upToFirstOccurrenceOf ("=", false, false);
        const auto hasEquals = text.containsChar ('=');
        const auto found = findOption (name);

        if (found < 0)
            return fail ("unknown option " + quote (name));

        const auto slot = (size_t) found;
        const auto* definition = &optionTable[slot];

        if (given[slot])
            return fail (name + " is given more than once");

        given[slot] = true;

        if (! definition->takesValue)
        {
            if (hasEquals)
                return fail (name + " takes no value");

            continue;
        }

        juce::String value;

        // The value follows "=" or is the next argument, unless that is itself an option.
        if (hasEquals)
            value = text.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < list.size() && ! isLongOption (list[i + 1]))
            value = list[++i];

        // Catches "--log=", a final "--log" and "--log --list" alike. A value that itself starts
        // with "--" has to be written after "=".
        if (value.isEmpty())
            return fail (name + " needs a value");

        // Checked at once: a value that swallowed the options after it would
        // otherwise be reported as whatever those options' absence looks like.
        if (takesPath (definition->option))
        {
            const auto problem = checkPathValue (name, value);

            if (problem.isNotEmpty())
                return fail (problem);
        }

        values[slot] = value;
    }

    const auto isGiven = [&given] (Option option)
    { return given[(size_t) slotOf (option)]; };
    const auto valueOf = [&values] (Option option)
    { return values[(size_t) slotOf (option)]; };

    if (isGiven (Option::install) && isGiven (Option::uninstall))
        return fail ("--install and --uninstall cannot be combined");

    // Install and uninstall together were refused above, so at most one of them is given here and
    // the message can name it.
    if (isGiven (Option::list) && (isGiven (Option::install) || isGiven (Option::uninstall)))
        return fail (juce::String ("--list cannot be combined with ") + (isGiven (Option::install) ? "--install" : "--uninstall"));

    if (isGiven (Option::list))
    {
        options.action = Action::list;
        // Marking every format also lets a --WORD-dir option accompany --list, as the check
        // further down accepts folders only for marked formats.
        options.formats.fill (true);
    }
    else if (isGiven (Option::install) || isGiven (Option::uninstall))
    {
        options.action = isGiven (Option::install) ? Action::install : Action::uninstall;
        const auto error = parseFormats (valueOf (isGiven (Option::install) ? Option::install : Option::uninstall), options.formats);

        if (error.isNotEmpty())
            return fail (error);
    }
    else
    {
        // Also the answer when only --log or folder options were given, since those do not choose
        // an action.
        return fail ("nothing to do: give --list, --install FORMATS or --uninstall FORMATS");
    }

    // Has to follow the choice of formats, because each folder is checked against options.formats.
    for (size_t slot = 0; slot < optionTable.size(); ++slot)
    {
        const auto& definition = optionTable[slot];
        const auto formatIndex = definition.formatIndex;

        if (formatIndex < 0 || ! given[slot])
            continue;

        const auto& path = values[slot];

        // A relative path got through checkPathValue() and is stopped here; juce::File expects a
        // full path.
        if (getPathForm (path) != PathForm::absolute)
            return fail (definition.name + " needs an absolute path, not " + quote (path));

        // With --list all the formats are marked, so a failure here means install or uninstall and
        // two wordings are enough.
        if (! options.formats[(size_t) formatIndex])
            return fail (definition.name + " is given, but " + PluginFormat::get (formatIndex).formatName
                         + (options.action == Action::install ? " is not being installed" : " is not being removed"));

        options.folders[(size_t) formatIndex] = juce::File (path);
    }

    // An absolute path replaces the working directory, while "run.txt" becomes a file inside it.
    if (isGiven (Option::log))
        options.logFile = workingDirectory.getChildFile (valueOf (Option::log));

    return result;
}

juce::String getUsageErrorLine (const juce::String& error)
{
    return juce::String (ProductInfo::installerName) + ": " + error + " (see " + ProductInfo::installerName + " --help)";
}

juce::String getHelpText()
{
    // Written with this build's name; another build's name replaces it. The
    // formats' folder options and words come from the format table.
    static constexpr const char* usage = R"(Usage:
  qf_installer                          open the installer window
  qf_installer --list                   one line per format, in format order
  qf_installer --install FORMATS        install the formats; no window
  qf_installer --uninstall FORMATS      remove the formats' bundles; no window
    @FOLDER_OPTIONS@
                                        that format's destination folder for this run only
                                        (absolute path; the settings file is not changed)
    --log FILE                          append a log of the run to FILE
  qf_installer --help | --version

FORMATS is a comma-separated list of @WORDS@ (any case), or all.
Options take their value as the next argument or after '=' (--install=all).
Exit codes: 0 every named format succeeded; 1 a format failed (the others were still done);
2 the command line was refused (nothing was changed).
)";

    juce::StringArray folderOptions, names;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        folderOptions.add ("--" + juce::String (PluginFormat::get (i).commandLineWord) + "-dir DIR");
        names.add (PluginFormat::get (i).formatName);
    }

    // The usage text is filled in by plain replacement, so the two @ markers must be spelled the
    // same here and in the text. The installer's name is replaced last, over the inserted words as
    // well.
    return getVersionLine() + ": installs the product's " + joinInProse (names) + " plug-ins.\n\n"
           + juce::String (usage)
                 .replace ("@FOLDER_OPTIONS@", folderOptions.joinIntoString ("  "))
                 .replace ("@WORDS@", joinInProse (getFormatWords()))
                 .replace ("qf_installer", ProductInfo::installerName);
}

juce::String getVersionLine()
{
    return juce::String (ProductInfo::installerName) + " " + ProductInfo::installerVersion
           + " (" + makeRunTimeProductName (productText (ProductInfo::productName)) + " " + productText (ProductInfo::productVersion) + ")";
}

juce::String describe (const juce::StringArray& arguments)
{
    juce::StringArray parts { ProductInfo::installerName };

    // An empty argument is quoted too, as it would otherwise vanish between two spaces. Quotes
    // inside an argument are not escaped, so the line is for reading, not for running again.
    for (const auto& argument : arguments)
        parts.add (argument.containsAnyOf (" \t\"'") || argument.isEmpty() ? argument.quoted() : argument);

    return parts.joinIntoString (" ");
}
} // namespace CommandLine
