#!/usr/bin/env python3
"""The build itself refuses an include from a layer above.

Each case compiles one layer's source with an include added at its top, by the
very command the build compiles that source with (compile_commands.json), and
expects the compiler to stop on the header the layer must not see. The cases
that point down must compile, so that a command broken in some other way
cannot pass for a refusal.

    check_upward_includes.py BUILD_DIR SOURCE_DIR
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (what it shows, the layer's source, the include added, the header the
# compiler must stop on, or None where the include is allowed)
CASES = [
    ("the platform including the core", "platform/PathForm.cpp", '"installer/core/PluginFormat.h"', "installer/core/PluginFormat.h"),
    ("the platform including the embedded data", "platform/PathForm.cpp", '"BinaryData.h"', "BinaryData.h"),
    ("the core including the theme", "installer/core/ProductText.cpp", '"theme/Palette.h"', "theme/Palette.h"),
    ("the core including the command line", "installer/core/ProductText.cpp", '"installer/cli/RunLog.h"', "installer/cli/RunLog.h"),
    ("the core including a GUI module", "installer/core/ProductText.cpp", "<juce_gui_basics/juce_gui_basics.h>", "juce_gui_basics/juce_gui_basics.h"),
    ("the core reaching a GUI module through a platform header", "settings/SettingsText.cpp", '"platform/Announcer.h"', "juce_gui_basics/juce_gui_basics.h"),
    ("the command line including the theme", "installer/cli/RunLog.cpp", '"theme/Palette.h"', "theme/Palette.h"),
    ("the theme calling the command line", "theme/FittedLine.cpp", '"installer/cli/UnattendedRun.h"', "installer/cli/UnattendedRun.h"),
    ("a panel including the screen", "panels/OverlayPanel.cpp", '"installer/MainComponent.h"', "installer/MainComponent.h"),
    ("the screen calling the command line", "installer/MainComponent.cpp", '"installer/cli/UnattendedRun.h"', "installer/cli/UnattendedRun.h"),
    ("the screen including the application", "installer/MainComponent.cpp", '"app/Application.h"', "app/Application.h"),
    ("the core including the platform", "installer/core/ProductText.cpp", '"platform/FileKind.h"', None),
    ("the application including the screen", "app/WindowGeometry.cpp", '"installer/MainComponent.h"', None),
    ("the application calling the command line", "app/WindowGeometry.cpp", '"installer/cli/UnattendedRun.h"', None),
]

# The build's bookkeeping (object and dependency files) is left alone.
DROPPED_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD"}


def compile_commands(build_dir, source_dir):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        path = os.path.relpath(os.path.realpath(entry["file"]), os.path.realpath(source_dir)).replace(os.sep, "/")
        commands[path] = entry
    return commands


def syntax_check(entry, scratch):
    """The entry's command, checking the scratch file's syntax alone."""
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in DROPPED_WITH_VALUE:
            skip = True
        elif argument in DROPPED or argument == entry["file"]:
            continue
        else:
            kept.append(argument)
    return kept + ["-fsyntax-only", scratch]


def run_case(case, commands, source_dir, scratch_dir):
    name, source, include, refused_on = case
    entry = commands.get(source)
    if entry is None:
        return False, f"{name}: the build compiles no {source}"
    # A folder of its own: the compiler looks for a quoted include beside the file first.
    scratch = os.path.join(tempfile.mkdtemp(dir=scratch_dir), os.path.basename(source))
    with open(scratch, "w", encoding="utf-8") as f:
        f.write(f"#include {include}\n#include \"{os.path.join(source_dir, source)}\"\n")
    result = subprocess.run(syntax_check(entry, scratch), cwd=entry["directory"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if refused_on is None:
        if result.returncode == 0:
            return True, name
        return False, f"{name}: {source} with {include} did not compile:\n{result.stdout}"
    # GCC's words, then Clang's.
    not_found = (f"{refused_on}: No such file", f"'{refused_on}' file not found")
    if result.returncode != 0 and any(words in result.stdout for words in not_found):
        return True, name
    if result.returncode == 0:
        return False, f"{name}: {source} compiled with {include}"
    return False, f"{name}: {source} failed, but not on {refused_on}:\n{result.stdout}"


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    build_dir, source_dir = (os.path.abspath(argument) for argument in sys.argv[1:])
    commands = compile_commands(build_dir, source_dir)
    with tempfile.TemporaryDirectory() as scratch_dir:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda case: run_case(case, commands, source_dir, scratch_dir), CASES))
    passed = 0
    for ok, message in results:
        print(("PASS " if ok else "FAIL ") + message)
        passed += ok
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
