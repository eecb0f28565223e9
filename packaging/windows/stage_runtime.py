#!/usr/bin/env python3
"""Builds the folder that both the zip and the installer ship: the program, the plugins named on
the command line, and every DLL that these import, directly or through each other, found by
reading their import tables with objdump. Fails when an imported DLL is neither found in the
search folders nor part of Windows, and checks the finished folder again from its own files, so
that a DLL nothing imports cannot ship.

Usage: stage_runtime.py --objdump OBJDUMP --strip STRIP --dest DIR --program EXE
           [--plugin SUBDIR/NAME.dll=PATH]... [--search DIR]... [--file NAME=PATH]...
           [--nsis-install NSH --nsis-uninstall NSH]
"""

import argparse
import os
import shutil
import subprocess
import sys

# DLLs of Windows itself (System32 of Windows 10 and later); anything else must ship.
WINDOWS_DLLS = {
    name.lower()
    for name in """
    advapi32.dll authz.dll comctl32.dll comdlg32.dll crypt32.dll d3d11.dll d3d12.dll d3d9.dll
    dcomp.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll msvcrt.dll
    netapi32.dll ntdll.dll ole32.dll oleaut32.dll setupapi.dll shcore.dll shell32.dll
    shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll winmm.dll ws2_32.dll wtsapi32.dll
    """.split()
}


class StageError(Exception):
    pass


def imports(objdump, path):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True)
    if out.returncode != 0:
        raise StageError(f"{objdump} -p {path}: {out.stderr.strip()}")
    names = []
    for line in out.stdout.splitlines():
        line = line.strip()
        if line.startswith("DLL Name:"):
            names.append(line.split(":", 1)[1].strip())
    return names


def is_windows_dll(name):
    # The API sets are resolved by the Windows loader, never shipped.
    lower = name.lower()
    return lower in WINDOWS_DLLS or lower.startswith(("api-ms-win-", "ext-ms-win-"))


def find_dll(name, search):
    for folder in search:
        try:
            entries = os.listdir(folder)
        except FileNotFoundError:
            continue
        for entry in entries:
            if entry.lower() == name.lower():
                return os.path.join(folder, entry)
    return None


def closure(objdump, roots, search):
    """Maps each DLL to ship (lower-case name) to its path and the files that import it."""
    found = {}
    missing = []
    queue = list(roots)
    while queue:
        path = queue.pop()
        for name in imports(objdump, path):
            if is_windows_dll(name):
                continue
            key = name.lower()
            if key in found:
                found[key][1].add(os.path.basename(path))
                continue
            location = find_dll(name, search)
            if location is None:
                missing.append(f"{name} (imported by {os.path.basename(path)})")
                continue
            found[key] = (location, {os.path.basename(path)})
            queue.append(location)
    if missing:
        raise StageError("needed DLLs found neither in the search folders nor in Windows: "
                         + ", ".join(sorted(missing)) + "; search folders: " + ", ".join(search))
    return found


def check_stage(objdump, dest, plugins):
    """Reads the finished folder afresh: every import resolves inside it or to Windows, and every
    DLL beside the program is imported by something in it."""
    top = {e.lower(): e for e in os.listdir(dest) if e.lower().endswith((".dll", ".exe"))}
    executables = [os.path.join(dest, e) for e in top.values()]
    executables += [os.path.join(dest, p) for p in plugins]
    imported = set()
    problems = []
    for path in executables:
        for name in imports(objdump, path):
            if is_windows_dll(name):
                continue
            imported.add(name.lower())
            if name.lower() not in top:
                problems.append(f"{os.path.relpath(path, dest)} needs {name}, which is not shipped")
    for key, entry in top.items():
        if key.endswith(".dll") and key not in imported:
            problems.append(f"{entry} ships but nothing imports it")
    for root, _, files in os.walk(dest):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), dest)
            if f.lower().endswith(".dll") and os.sep in rel and rel not in plugins:
                problems.append(f"{rel} ships but is no plugin the program loads")
    if problems:
        raise StageError("; ".join(problems))


def nsis_path(path):
    if '"' in path:
        raise StageError(f"a quote in {path!r} cannot be written into the installer script")
    return path.replace("$", "$$")


def write_nsis_lists(dest, install_nsh, uninstall_nsh):
    files = []
    for root, dirs, names in os.walk(dest):
        dirs.sort()
        files += [os.path.relpath(os.path.join(root, n), dest) for n in sorted(names)]
    folders = sorted({os.path.dirname(f) for f in files} - {""}, key=len, reverse=True)
    with open(install_nsh, "w", encoding="utf-8") as out:
        out.write("; Generated by stage_runtime.py: the files of the shipped folder.\n")
        current = None
        for f in files:
            folder = os.path.dirname(f)
            if folder != current:
                win = "\\" + folder.replace("/", "\\") if folder else ""
                out.write(f'SetOutPath "$INSTDIR{win}"\n')
                current = folder
            out.write(f'File "{nsis_path(os.path.abspath(os.path.join(dest, f)))}"\n')
    with open(uninstall_nsh, "w", encoding="utf-8") as out:
        # Only what was installed: anything else in the folder, page files above all, stays.
        out.write("; Generated by stage_runtime.py: removes exactly the installed files.\n")
        for f in files:
            out.write(f'Delete "$INSTDIR\\{f.replace("/", chr(92))}"\n')
        for folder in folders:
            out.write(f'RMDir "$INSTDIR\\{folder.replace("/", chr(92))}"\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--strip", required=True)
    parser.add_argument("--dest", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--plugin", action="append", default=[])
    parser.add_argument("--search", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--nsis-install")
    parser.add_argument("--nsis-uninstall")
    args = parser.parse_args()

    try:
        plugins = dict(p.split("=", 1) for p in args.plugin)
        extras = dict(f.split("=", 1) for f in args.file)
        for name in extras:
            if name.lower().endswith((".dll", ".exe")):
                raise StageError(f"{name}: DLLs ship only through the import tables")
        found = closure(args.objdump, [args.program, *plugins.values()], args.search)

        if os.path.exists(args.dest):
            shutil.rmtree(args.dest)
        os.makedirs(args.dest)
        copies = {os.path.basename(args.program): args.program}
        copies.update({rel: path for rel, path in plugins.items()})
        copies.update({os.path.basename(path): path for path, _ in found.values()})
        for rel, path in copies.items():
            target = os.path.join(args.dest, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(path, target)
            out = subprocess.run([args.strip, "--strip-unneeded", target], capture_output=True,
                                 text=True)
            if out.returncode != 0:
                raise StageError(f"{args.strip} {target}: {out.stderr.strip()}")
        for rel, path in extras.items():
            target = os.path.join(args.dest, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(path, target)

        check_stage(args.objdump, args.dest, set(plugins))
        if args.nsis_install and args.nsis_uninstall:
            write_nsis_lists(args.dest, args.nsis_install, args.nsis_uninstall)
    except (StageError, OSError, ValueError) as error:
        print(f"stage_runtime: {error}", file=sys.stderr)
        return 1

    for key in sorted(found):
        path, users = found[key]
        size = os.path.getsize(os.path.join(args.dest, os.path.basename(path)))
        print(f"  {os.path.basename(path):28} {size / 1e6:6.2f} MB  for {', '.join(sorted(users))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
