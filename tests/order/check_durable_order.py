#!/usr/bin/env python3
"""The install pass's order of system calls, traced with strace: every staged
file's data and every staged folder is synced before the rename that makes the
bundle live, each folder after the last entry made in it, the destination folder is synced after it, and the old copy is
deleted only after that; an uninstall syncs its rename before it deletes. Then
each point of the trace is taken as a crash: what the synced calls alone
promise must be a whole bundle, old or new, under the bundle's name.

    check_durable_order.py <install_pass_child> <work folder>
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import zipfile

BUNDLES = ["Fernwick4.vst3", "Fernwick4.clap", "Fernwick4.aaxplugin"]
CALLS = "openat,write,pwrite64,fsync,fdatasync,sync,syncfs,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat"

# One strace line: optional "[pid N] ", the call, its arguments, " = " result.
LINE = re.compile(r'^(?:\[pid\s+\d+\]\s+|\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)')
FD_PATH = re.compile(r'^\d+<(.*?)>')
# A descriptor with its path, a string, or AT_FDCWD: a string right after a
# folder's descriptor (the *at calls) is a name relative to that folder.
TOKEN = re.compile(r'\d+<((?:[^>\\]|\\.)*)>|"((?:[^"\\]|\\.)*)"|(AT_FDCWD)')


def resolved_strings(args):
    paths, folder = [], None
    for m in TOKEN.finditer(args):
        if m.group(2) is not None:
            name = m.group(2)
            paths.append(os.path.join(folder, name) if folder and name and not name.startswith("/") else name)
            folder = None
        else:
            folder = m.group(1)
    return paths


def parse(trace_file):
    calls = []
    for raw in open(trace_file, encoding="utf-8", errors="replace"):
        m = LINE.match(raw.strip())
        if not m or int(m.group(3)) < 0:
            continue  # failed calls change nothing
        name, args = m.group(1), m.group(2)
        fd = FD_PATH.match(args)
        calls.append({"call": name, "fd": fd.group(1) if fd else None, "paths": resolved_strings(args), "creates": "O_CREAT" in args})
    return calls


def below(path, root):
    return path == root or path.startswith(root + "/")


def run_traced(child, mode, folder, trace_file, env, extra=(), descriptors=None):
    strace = shutil.which("strace")
    if strace is None:
        sys.exit("strace is missing: tools/install-deps.sh installs it")
    # The hard limit too: JUCE raises the soft one as the program starts.
    limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))) if descriptors else None
    subprocess.run([strace, "-f", "-qq", "-y", "-s", "4096", "-o", trace_file, "-e", "trace=" + CALLS,
                    child, mode, folder, *extra], env=env, check=True, preexec_fn=limit)
    return parse(trace_file)


def check_install(calls, folder, bundle, had_old, problems, one_batch=True):
    live = os.path.join(folder, bundle)
    staging = os.path.join(folder, "." + bundle + ".partial")
    aside = os.path.join(folder, "." + bundle + ".previous")

    def index(pred, what):
        found = [i for i, c in enumerate(calls) if pred(c)]
        if not found:
            problems.append(f"{bundle}: no {what}")
            return None
        return found[0]

    go_live = index(lambda c: c["call"].startswith("rename") and c["paths"][-2:] == [staging, live], "rename of the staging path into place")
    if go_live is None:
        return

    written, changed = {}, {}
    for i, c in enumerate(calls[:go_live]):
        if c["call"] in ("write", "pwrite64") and c["fd"] and below(c["fd"], staging):
            written[c["fd"]] = i
        if c["call"].startswith("mkdir") and c["paths"] and below(c["paths"][-1], staging):
            written.setdefault(c["paths"][-1], i)
        # A new name in a staged folder is durable once that folder is synced after it.
        if (c["call"].startswith("mkdir") or (c["call"] == "openat" and c["creates"])) and c["paths"] \
                and below(os.path.dirname(c["paths"][-1]), staging):
            changed[os.path.dirname(c["paths"][-1])] = i
    if not written:
        problems.append(f"{bundle}: nothing was written to the staging path")
    last_write = max(written.values(), default=-1)

    synced = {}
    for i, c in enumerate(calls[:go_live]):
        if c["call"] in ("fsync", "fdatasync") and c["fd"] and below(c["fd"], staging):
            synced[c["fd"]] = i
    for path, at in written.items():
        if path not in synced or synced[path] < at:
            problems.append(f"{bundle}: {os.path.relpath(path, folder)} is not synced after its last write and before going live")
    for path, at in changed.items():
        if path not in synced or synced[path] < at:
            problems.append(f"{bundle}: {os.path.relpath(path, folder)} is not synced after the last entry made in it")
    for path, at in synced.items():
        if one_batch and at < last_write:
            problems.append(f"{bundle}: {os.path.relpath(path, folder)} synced before the last write: the syncs are not one batch")

    if had_old:
        aside_at = index(lambda c: c["call"].startswith("rename") and c["paths"][-2:] == [live, aside], "rename of the old bundle aside")
        if aside_at is not None and synced and aside_at < max(synced.values()):
            problems.append(f"{bundle}: the old bundle went aside before the new one was synced")

    folder_sync = None
    for i in range(go_live + 1, len(calls)):
        if calls[i]["call"] in ("fsync", "fdatasync") and calls[i]["fd"] == folder:
            folder_sync = i
            break
    if folder_sync is None:
        problems.append(f"{bundle}: the destination folder is not synced after the rename")
        return

    for i, c in enumerate(calls):
        if c["call"] in ("unlink", "unlinkat", "rmdir") and c["paths"] and below(c["paths"][-1], aside) and i < folder_sync:
            problems.append(f"{bundle}: the old copy was deleted before the folder sync")
            break
    if had_old and not any(c["call"] in ("unlink", "unlinkat", "rmdir") and c["paths"] and c["paths"][-1] == aside for c in calls):
        problems.append(f"{bundle}: the old copy was not deleted")


def check_uninstall(calls, folder, bundle, problems):
    live = os.path.join(folder, bundle)
    removal = os.path.join(folder, "." + bundle + ".removing")
    moved = [i for i, c in enumerate(calls) if c["call"].startswith("rename") and c["paths"][-2:] == [live, removal]]
    if not moved:
        problems.append(f"{bundle}: not moved aside before its removal")
        return
    synced = [i for i, c in enumerate(calls) if i > moved[0] and c["call"] in ("fsync", "fdatasync") and c["fd"] == folder]
    deleted = [i for i, c in enumerate(calls) if c["call"] in ("unlink", "unlinkat", "rmdir") and c["paths"] and below(c["paths"][-1], removal)]
    if not synced or (deleted and deleted[0] < synced[0]):
        problems.append(f"{bundle}: deleted before its rename was synced")


def crash_states(calls, folder, bundle, had_old):
    """Takes each call of the trace as the moment of a crash and yields those
    after which the next start could not end with a whole bundle, old or new.
    The model: the file system keeps its namespace changes in order (as a
    journal does), those before the last sync of the folder surely, any prefix
    of the later ones maybe; a file's data survives only once it was synced.
    The next start then keeps the bundle, or puts a whole aside copy back."""
    live = os.path.join(folder, bundle)
    staging = os.path.join(folder, "." + bundle + ".partial")
    aside = os.path.join(folder, "." + bundle + ".previous")
    ops = []  # (index, op) of the namespace changes around the bundle
    data_synced_at = None
    for i, c in enumerate(calls):
        if c["call"].startswith("rename") and len(c["paths"]) >= 2 and c["paths"][-2] in (live, staging, aside):
            ops.append((i, ("rename", c["paths"][-2], c["paths"][-1])))
        elif c["call"] in ("unlink", "unlinkat", "rmdir") and c["paths"] and below(c["paths"][-1], aside):
            ops.append((i, ("damage", aside)))
        elif c["call"] in ("fsync", "fdatasync") and c["fd"] == folder:
            ops.append((i, ("sync",)))
        elif c["call"] in ("fsync", "fdatasync") and c["fd"] and below(c["fd"], staging):
            data_synced_at = i

    def apply(state, op):
        state = dict(state)
        if op[0] == "rename" and op[1] in state:
            state[op[2]] = state.pop(op[1])
        elif op[0] == "damage" and op[1] in state:
            state[op[1]] = "damaged"
        return state

    start = {live: "old"} if had_old else {}
    start[staging] = "new"
    for crash in range(len(calls) + 1):
        durable, pending = dict(start), []
        for i, op in ops:
            if i >= crash:
                break
            if op[0] == "sync":
                for p in pending:
                    durable = apply(durable, p)
                pending = []
            else:
                pending.append(op)
        for n in range(len(pending) + 1):
            state = durable
            for p in pending[:n]:
                state = apply(state, p)
            held = state.get(live) or state.get(aside) or ("old" if not had_old else None)
            whole = held == "old" or (held == "new" and data_synced_at is not None and data_synced_at < crash)
            if not whole:
                found = {"new": "the new bundle before its files were synced", "damaged": "a half-deleted old bundle"}.get(held, held or "no bundle")
                yield crash, f"the next start finds {found}"
                break


def main():
    child, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("TMPDIR", "tmp")):
        env[var] = os.path.join(work, sub)
        os.makedirs(env[var])

    # A bundle of many folders and files, installed with few descriptors to
    # spare: its files and folders are synced in many groups, not one batch.
    many = os.path.join(work, "many.zip")
    with zipfile.ZipFile(many, "w", zipfile.ZIP_DEFLATED) as archive:
        for i in range(40):
            archive.writestr(f"Fernwick4.vst3/Contents/own{i}/file", f"a file in a folder of its own {i}")
            archive.writestr(f"Fernwick4.vst3/Contents/Resources/file{i}", f"one of many in one folder {i}")

    scenarios = [
        # name, prepare with an untraced install first, traced mode, VST3 archive, descriptor limit
        ("install into an empty folder", False, "install", None, None),
        ("install over old bundles", True, "install", None, None),
        ("uninstall", True, "uninstall", None, None),
        ("install of many files with few descriptors", True, "install", many, 80),
    ]
    problems = []
    for name, prepared, mode, archive, descriptors in scenarios:
        folder = os.path.join(work, name.replace(" ", "-"))
        os.makedirs(folder)
        extra = [archive] if archive else []
        if prepared:
            subprocess.run([child, "install", folder, *extra], env=env, check=True)
        calls = run_traced(child, mode, folder, os.path.join(work, name.replace(" ", "-") + ".trace"), env, extra, descriptors)
        found = []
        if any(c["call"] in ("sync", "syncfs") for c in calls):
            found.append("sync or syncfs flushes every process's data")
        for bundle in BUNDLES:
            if mode == "install":
                check_install(calls, folder, bundle, prepared, found, one_batch=descriptors is None)
                for at, what in crash_states(calls, folder, bundle, prepared):
                    found.append(f"{bundle}: a crash at call {at}: {what}")
                    break
            else:
                check_uninstall(calls, folder, bundle, found)
        print(("FAIL " if found else "ok   ") + name)
        problems += [f"  {name}: {p}" for p in found]

    print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
