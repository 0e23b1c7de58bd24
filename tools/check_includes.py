#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own.

The program's folders form layers, and every #include must point to the
file's own layer or one below it, so that the dependencies run one way only
(docs/architecture.md draws the picture). Where one folder holds two layers,
the table ranks single files by their path without extension.

    tools/check_includes.py [SOURCE_ROOT]      check the tree, print each fault
    tools/check_includes.py --self-test        check the checker on small trees
"""
import os
import re
import sys
import tempfile

# (path prefix, rank): a prefix ending in "/" takes every file below that
# folder, any other names one file pair (the path without its extensions);
# the longest match wins. Higher ranks may include lower ones, never the
# other way round. The command line (2.5) runs the pure logic without a
# window, and nothing but the application calls it. The installer model (2)
# starts up over the settings file below both faces.
RANKS = [
    ("platform/", 0),
    ("installer/core/", 1),
    ("installer/core/InstallerModel", 2),
    ("resources/", 2),
    ("settings/SettingsCheck", 2),
    ("settings/SettingsText", 2),
    ("settings/SettingsFile", 2),
    ("panels/ChangelogParser", 2),
    ("panels/SupportMail", 2),
    ("panels/LicenceText", 2),
    ("installer/cli/", 2.5),
    ("theme/", 3),
    ("panels/", 4),
    ("settings/panel_settings", 5),
    ("installer/", 6),
    ("app/", 7),
]

# Folders whose headers only the folders named may include, whatever their rank.
ONLY_INCLUDED_BY = {
    "installer/cli/": ("installer/cli/", "app/"),
}

# Headers made by the build, and the layer they stand for.
GENERATED = {
    "BinaryArchives.h": "resources/BinaryArchives.h",
    "BinaryData.h": "resources/BinaryData.h",
}

# The JUCE modules a layer may include: the pure logic needs no graphics, so
# it can be tested and fuzzed without them. The platform services may reach
# any of JUCE (the screen reader's announcement goes through the GUI module).
CORE_MODULES = {"juce_core"}
CORE_RANKS = (1, 2, 2.5)

SOURCE_FOLDERS = ["app", "theme", "installer", "settings", "panels", "platform", "resources"]
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".mm", ".h.in", ".cpp.in")
SKIPPED = ("platform/mingw/",)  # stand-ins for system headers, compiled into JUCE's modules only

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def without_extensions(path):
    folder, name = os.path.split(path)
    return os.path.join(folder, name.split(".")[0]).replace(os.sep, "/")


def matches(path, prefix):
    if prefix.endswith("/"):
        return path.startswith(prefix)
    return without_extensions(path) == prefix


def rank_of(path):
    best = None
    for prefix, rank in RANKS:
        if matches(path, prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, rank)
    return None if best is None else best[1]


def read_includes(root, path):
    """(line number, "<" or '"', target) of each #include in the file."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                found.append((number, match.group(1), match.group(2)))
    return found


def resolve(root, target):
    """The source-root path an include in quotes names, or None when it names none."""
    if target in GENERATED:
        return GENERATED[target]
    if target.startswith("."):
        return None
    path = os.path.normpath(target).replace(os.sep, "/")
    if path.startswith("../") or os.path.isabs(path):
        return None
    if os.path.exists(os.path.join(root, path)) or os.path.exists(os.path.join(root, path + ".in")):
        return path
    return None


def modules_reached(root, path, cache):
    """The JUCE modules a file includes itself or through the project headers it includes."""
    if path in cache:
        return cache[path]
    cache[path] = {}  # an include cycle adds nothing
    reached = {}
    existing = path if os.path.exists(os.path.join(root, path)) else path + ".in"
    if os.path.exists(os.path.join(root, existing)):
        for _, kind, target in read_includes(root, existing):
            if kind == "<":
                module = target.split("/")[0]
                if module.startswith("juce_"):
                    reached.setdefault(module, path)
                continue
            header = resolve(root, target)
            if header is not None:
                for module, via in modules_reached(root, header, cache).items():
                    reached.setdefault(module, via)
    cache[path] = reached
    return reached


def source_files(root):
    for folder in SOURCE_FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                path = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
                if path.endswith(SOURCE_SUFFIXES) and not path.startswith(SKIPPED):
                    yield path


def check(root):
    faults = []
    module_cache = {}
    for path in source_files(root):
        own = rank_of(path)
        if own is None:
            faults.append(f"{path}: in no layer of the rank table")
            continue
        for number, kind, target in read_includes(root, path):
            where = f"{path}:{number}"
            if kind == "<":
                continue
            header = resolve(root, target)
            if header is None:
                faults.append(f"{where}: includes \"{target}\", which is not a path from the source root")
                continue
            theirs = rank_of(header)
            if theirs is None:
                faults.append(f"{where}: includes \"{target}\", which is in no layer")
            elif theirs > own:
                faults.append(f"{where}: includes \"{target}\" from a layer above its own ({theirs} > {own})")
            for folder, includers in ONLY_INCLUDED_BY.items():
                if header.startswith(folder) and not path.startswith(includers):
                    faults.append(f"{where}: includes \"{target}\", which only {', '.join(includers)} may include")
        # Through the project's headers too: a platform header that pulls in the
        # GUI module would bring it into the pure logic all the same.
        if own in CORE_RANKS:
            for module, via in sorted(modules_reached(root, path, module_cache).items()):
                if module not in CORE_MODULES:
                    through = "" if via == path else f" through \"{via}\""
                    faults.append(f"{path}: reaches <{module}>{through}, but this layer uses juce_core only")
    return faults


def self_test():
    cases = [
        ("a layer including one below", {"installer/core/A.h": '#include "platform/B.h"\n', "platform/B.h": ""}, 0),
        ("the core including the screen", {"installer/core/A.h": '#include "installer/Screen.h"\n', "installer/Screen.h": ""}, 1),
        ("the settings text including its panel", {"settings/SettingsText.cpp": '#include "settings/panel_settings.h"\n', "settings/panel_settings.h": ""}, 1),
        ("the settings panel including the panel frame", {"settings/panel_settings.cpp": '#include "panels/OverlayPanel.h"\n', "panels/OverlayPanel.h": ""}, 0),
        ("a relative include", {"platform/A.cpp": '#include "../installer/B.h"\n', "installer/B.h": ""}, 1),
        ("graphics in the core", {"installer/core/A.h": "#include <juce_graphics/juce_graphics.h>\n"}, 1),
        ("graphics in the settings text", {"settings/SettingsText.cpp": "#include <juce_graphics/juce_graphics.h>\n"}, 1),
        ("the GUI module behind a platform service", {"platform/A.cpp": "#include <juce_gui_basics/juce_gui_basics.h>\n"}, 0),
        ("the embedded data in the core", {"installer/core/A.cpp": '#include "BinaryData.h"\n'}, 1),
        ("the embedded data in the theme", {"theme/A.cpp": '#include "BinaryData.h"\n'}, 0),
        ("the GUI module through a platform header",
         {"installer/core/A.cpp": '#include "platform/B.h"\n', "platform/B.h": "#include <juce_gui_basics/juce_gui_basics.h>\n"}, 1),
        ("juce_core through a platform header",
         {"installer/core/A.cpp": '#include "platform/B.h"\n', "platform/B.h": "#include <juce_core/juce_core.h>\n"}, 0),
        ("the screen through a path that climbs back",
         {"installer/core/A.h": '#include "platform/../installer/Screen.h"\n', "installer/Screen.h": "", "platform/B.h": ""}, 1),
        ("a path out of the source root", {"platform/A.cpp": '#include "platform/../../B.h"\n'}, 1),
        ("the theme calling the command line",
         {"theme/A.cpp": '#include "installer/cli/Run.h"\n', "installer/cli/Run.h": ""}, 1),
        ("the application calling the command line",
         {"app/A.cpp": '#include "installer/cli/Run.h"\n', "installer/cli/Run.h": ""}, 0),
        ("a file whose name starts with a pure file's name",
         {"panels/ChangelogParserExtra.cpp": '#include "theme/A.h"\n', "theme/A.h": ""}, 0),
        ("a layer-2 file with the same name including the theme",
         {"panels/ChangelogParser.cpp": '#include "theme/A.h"\n', "theme/A.h": ""}, 1),
        ("an Objective-C++ file", {"platform/A.mm": '#include "installer/B.h"\n', "installer/B.h": ""}, 1),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            found = len(check(root))
        if found != expected:
            print(f"self-test FAILED: {name}: {found} faults, expected {expected}")
            failed += 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        failed = self_test()
        print("include check self-test: " + ("passed" if failed == 0 else f"{failed} failed"))
        return 1 if failed else 0
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    print(f"include check: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
