/*
 * Runs argument lists through CommandLine::parse and compares the options or the error text that
 * comes back, then checks the texts the program prints about itself. Valid and faulty command
 * lines sit in two separate tables, each walked by one loop, so new behaviour is usually pinned by
 * adding a row. The last test covers the path classification by calling the POSIX and the Windows
 * rules side by side on the same strings, which lets both be checked on one platform.
 */
#include "installer/cli/CommandLine.h"
#include "../TestSupport.h"
#include "platform/PathForm.h"

#include <gtest/gtest.h>

namespace
{
using CommandLine::Action;

// Relative log names are resolved against this folder, so "run.log" must come back as
// "/work/dir/run.log". It is passed to parse explicitly, which keeps the results independent of
// where the tests are started.
const juce::File workingDirectory ("/work/dir");
const juce::String installer (ProductInfo::installerName);

struct ValidCase
{
    juce::StringArray arguments;
    Action action;
    const char* formats; ///< one letter per named format in format order: "VCA", "-C-"
    // Indexed like the formats: VST3, CLAP, AAX. A row that writes {} leaves null pointers here,
    // which the loop below treats as empty strings.
    const char* folders[PluginFormat::count]; ///< the --*-dir folders, empty where not given
    const char* logFile;
};

// Turns the three flags into a fixed-width string, so a mismatch shows at once which format is
// wrong. For example, VST3 and AAX without CLAP gives "V-A".
juce::String describeFormats (const std::array<bool, PluginFormat::count>& formats)
{
    return juce::String (formats[0] ? "V" : "-") + (formats[1] ? "C" : "-") + (formats[2] ? "A" : "-");
}
} // namespace

TEST (CommandLine, ValidFormsGiveTheirOptions)
{
    // The rows also pin that format names ignore case, that a repeated name such as the second
    // "aax" is harmless, and that options may come in either order. A trailing slash on a folder
    // is dropped, while a trailing space is kept. "--list" selects all three formats, whereas help
    // and version select none.
    const ValidCase cases[] = {
        { { "--list" }, Action::list, "VCA", {}, "" },
        { { "--list", "--aax-dir", "/plugins/aax" }, Action::list, "VCA", { "", "", "/plugins/aax" }, "" },
        { { "--install", "all" }, Action::install, "VCA", {}, "" },
        { { "--install=all" }, Action::install, "VCA", {}, "" },
        { { "--install", "ALL" }, Action::install, "VCA", {}, "" },
        { { "--install", "VST3,clap" }, Action::install, "VC-", {}, "" },
        { { "--install", "aax,Vst3,aax" }, Action::install, "V-A", {}, "" },
        { { "--uninstall", "clap" }, Action::uninstall, "-C-", {}, "" },
        { { "--uninstall=clap,aax" }, Action::uninstall, "-CA", {}, "" },
        { { "--vst3-dir", "/a/vst3", "--install", "vst3" }, Action::install, "V--", { "/a/vst3", "", "" }, "" },
        { { "--install", "all", "--vst3-dir=/a/v", "--clap-dir", "/a/c", "--aax-dir=/a/x" }, Action::install, "VCA", { "/a/v", "/a/c", "/a/x" }, "" },
        { { "--install", "vst3", "--vst3-dir", "/a/trailing/" }, Action::install, "V--", { "/a/trailing", "", "" }, "" },
        // Values are taken as given: the shell has already removed the quotes it wanted removed.
        { { "--install", "vst3", "--vst3-dir", "/p/sp " }, Action::install, "V--", { "/p/sp ", "", "" }, "" },
        { { "--list", "--log", " run.log" }, Action::list, "VCA", {}, "/work/dir/ run.log" },
        { { "--list", "--log", "'q.log'" }, Action::list, "VCA", {}, "/work/dir/'q.log'" },
        { { "--install", "all", "--log", "run.log" }, Action::install, "VCA", {}, "/work/dir/run.log" },
        { { "--log=/var/log/qf.log", "--list" }, Action::list, "VCA", {}, "/var/log/qf.log" },
        { { "--log", "-dash.log", "--list" }, Action::list, "VCA", {}, "/work/dir/-dash.log" },
        { { "--help" }, Action::help, "---", {}, "" },
        { { "--version" }, Action::version, "---", {}, "" },
        // Help and version answer whatever else stands beside them.
        { { "--install", "bogus", "--help" }, Action::help, "---", {}, "" },
        { { "--frobnicate", "--version" }, Action::version, "---", {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto result = CommandLine::parse (c.arguments, workingDirectory);

        // A failed parse ends the whole test here, since the options of an invalid result are not
        // worth comparing; the rows after it are then not run.
        ASSERT_TRUE (result.isValid()) << result.error;
        EXPECT_EQ (result.options.action, c.action);
        EXPECT_EQ (describeFormats (result.options.formats), c.formats);

        // A folder that was not given must come back as a default File, whose full path is the
        // empty string.
        for (int i = 0; i < PluginFormat::count; ++i)
            EXPECT_EQ (result.options.folders[(size_t) i].getFullPathName(), juce::String (c.folders[i] == nullptr ? "" : c.folders[i]));

        EXPECT_EQ (result.options.logFile.getFullPathName(), juce::String (c.logFile));
    }
}

TEST (CommandLine, UsageErrorsSayWhatWasWrong)
{
    // The second member only has to occur somewhere in the message, so a row may quote just the
    // part that matters. "--install --list" lacks a value because the next argument starts with
    // two dashes, while the valid "--log -dash.log" above shows that a single dash is accepted as
    // a value. A folder for a format that is not selected is an error with install and uninstall,
    // yet "--list" takes one.
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { "" }, "unexpected argument ''" },
        { { " --list" }, "unexpected argument ' --list'" },
        { { "--install", "vst3", "--vst3-dir", " /p/lead" }, "--vst3-dir needs an absolute path, not ' /p/lead'" },
        { { "--install", "vst3", "--vst3-dir", "\"/a/quoted\"" }, "--vst3-dir needs an absolute path, not '\"/a/quoted\"'" },
        { { "--install", "vst3", "--vst3-dir", "~/vst3" }, "--vst3-dir: '~/vst3' starts with '~', which only a shell expands" },
        { { "--install", "vst3", "--vst3-dir", "~nosuchuser/x" }, "--vst3-dir: '~nosuchuser/x' starts with '~'" },
        { { "--list", "--log", "~/qf.log" }, "--log: '~/qf.log' starts with '~'" },
        { { "--vst3-dir", "/a" }, "nothing to do" },
        { { "--frobnicate" }, "unknown option '--frobnicate'" },
        { { "--frobnicate=1", "--list" }, "unknown option '--frobnicate'" },
        { { "-h" }, "unknown option '-h'" },
        { { "install", "all" }, "unexpected argument 'install'" },
        { { "--list", "extra" }, "unexpected argument 'extra'" },
        { { "--install" }, "--install needs a value" },
        { { "--install=" }, "--install needs a value" },
        { { "--install", "" }, "--install needs a value" },
        { { "--install", "--list" }, "--install needs a value" },
        { { "--log", "--list" }, "--log needs a value" },
        { { "--install", "all", "--vst3-dir" }, "--vst3-dir needs a value" },
        { { "--list=yes" }, "--list takes no value" },
        { { "--install", "vst2" }, "unknown format 'vst2'" },
        { { "--install", "vst3,au" }, "unknown format 'au'" },
        { { "--install", "vst3," }, "empty format name in 'vst3,'" },
        { { "--install", ",clap" }, "empty format name" },
        { { "--install", "vst3,,aax" }, "empty format name" },
        { { "--install", "all,clap" }, "'all' stands alone" },
        { { "--uninstall", "vst3,all" }, "'all' stands alone" },
        { { "--install", "vst3", "--install", "clap" }, "--install is given more than once" },
        { { "--install", "vst3", "--uninstall", "clap" }, "--install and --uninstall cannot be combined" },
        { { "--list", "--install", "all" }, "--list cannot be combined with --install" },
        { { "--uninstall", "all", "--list" }, "--list cannot be combined with --uninstall" },
        { { "--install", "vst3", "--vst3-dir", "plugins/vst3" }, "--vst3-dir needs an absolute path, not 'plugins/vst3'" },
        { { "--list", "--clap-dir=./clap" }, "--clap-dir needs an absolute path" },
        { { "--install", "vst3", "--clap-dir", "/a/clap" }, "--clap-dir is given, but CLAP is not being installed" },
        { { "--uninstall", "vst3,clap", "--aax-dir", "/a/aax" }, "--aax-dir is given, but AAX is not being removed" },
    };

    for (const auto& [arguments, expected] : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto result = CommandLine::parse (arguments, workingDirectory);

        EXPECT_FALSE (result.isValid());
        // Prints the actual message on failure, because a failed substring test would otherwise
        // show only "false".
        EXPECT_TRUE (result.error.contains (expected)) << result.error;
    }
}

TEST (CommandLine, TheUsageErrorLineNamesTheProgramAndPointsToHelp)
{
    // The program name appears twice, as the prefix and in the pointer to help, and both must come
    // from the same product constant.
    EXPECT_EQ (CommandLine::getUsageErrorLine ("unknown format 'vst2'"), installer + ": unknown format 'vst2' (see " + installer + " --help)");
}

TEST (CommandLine, VersionAndHelpTexts)
{
    // The installer's own version and the product's version are separate values: the first follows
    // the installer name, the second stands in the brackets after the product name.
    EXPECT_EQ (CommandLine::getVersionLine(),
               installer + " " + ProductInfo::installerVersion + " (" + TestSupport::runTimeProductName() + " " + ProductInfo::productVersion + ")");

    const auto help = CommandLine::getHelpText();

    // Only these fragments are required, so the wording and layout around them can change without
    // touching the test. The spacing inside a fragment does count, such as the two blanks between
    // the folder options.
    for (const auto& form : { installer + " --list", installer + " --install FORMATS", installer + " --uninstall FORMATS", juce::String ("--vst3-dir DIR  --clap-dir DIR  --aax-dir DIR"), juce::String ("--log FILE"), installer + " --help | --version", juce::String ("Exit codes: 0") })
        EXPECT_TRUE (help.contains (form)) << form;
}

TEST (CommandLine, TheLoggedCommandLineQuotesArgumentsWithSpaces)
{
    // Only the argument that holds a space gets quotes; the others are written bare, so the logged
    // line still shows where each argument begins and ends.
    EXPECT_EQ (CommandLine::describe ({ "--install", "vst3", "--vst3-dir", "/My Plug-Ins/VST3" }),
               installer + " --install vst3 --vst3-dir \"/My Plug-Ins/VST3\"");
}

TEST (PathForm, EachPlatformsRulesTellTheFormsApart)
{
    // One path with the form expected under each platform's rules.
    struct Case
    {
        const char* path;
        PathForm posix, windows;
    };

    // The same text can mean different things. "/a/b" is absolute under POSIX but lacks a drive
    // under Windows, so it depends on the current one. "C:drel" has a drive but no slash after it,
    // so it is relative to that drive's own current folder. Under the Windows rules a double quote
    // inside the path outranks the other forms, as "/a/\"quoted\"" shows; under POSIX it is an
    // ordinary character. A tilde counts only at the very start.
    const Case cases[] = {
        { "/a/b", PathForm::absolute, PathForm::currentDrive },
        { "\\Plugins", PathForm::relative, PathForm::currentDrive },
        { "C:\\Plugins", PathForm::relative, PathForm::absolute },
        { "c:/Plugins", PathForm::relative, PathForm::absolute },
        { "C:drel", PathForm::relative, PathForm::driveRelative },
        { "C:", PathForm::relative, PathForm::driveRelative },
        { "\\\\server\\share\\VST3", PathForm::relative, PathForm::absolute },
        { "\\\\?\\C:\\VST3", PathForm::relative, PathForm::absolute },
        { "//server/share", PathForm::absolute, PathForm::absolute },
        { "plugins/vst3", PathForm::relative, PathForm::relative },
        { "~", PathForm::fromHome, PathForm::fromHome },
        { "~/vst3", PathForm::fromHome, PathForm::fromHome },
        { "~nosuchuser/x", PathForm::fromHome, PathForm::fromHome },
        { "/a/~b", PathForm::absolute, PathForm::currentDrive },
        { "C:\\My Plugins\\VST3\" --log C:\\q.log", PathForm::relative, PathForm::holdsQuote },
        { "/a/\"quoted\"", PathForm::absolute, PathForm::holdsQuote },
        { " /a", PathForm::relative, PathForm::relative },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getPosixPathForm (c.path), c.posix) << c.path;
        EXPECT_EQ (getWindowsPathForm (c.path), c.windows) << c.path;
    }
}
