#!/usr/bin/env python3
"""Reads the manifest taken out of vantrelix.exe as Windows' loader would: well-formed XML (a
broken one stops the program with a side-by-side error before it runs), each setting in the
namespace Windows looks it up in (in another one it is silently ignored).

Usage: check_windows_manifest.py MANIFEST.xml
"""

import re
import sys
import xml.etree.ElementTree as ET

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def texts(root, path):
    return [(e.text or "").strip() for e in root.findall(path)]


def problems(data):
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        return [f"not well-formed XML: {error}"]
    found = []
    if root.tag != f"{{{ASM_V1}}}assembly" or root.get("manifestVersion") != "1.0":
        found.append(f"the root is {root.tag} manifestVersion={root.get('manifestVersion')}")
    identity = root.find(f"{{{ASM_V1}}}assemblyIdentity")
    if identity is None or not identity.get("name") or identity.get("type") != "win32" \
            or not re.fullmatch(r"\d+\.\d+\.\d+\.\d+", identity.get("version", "")):
        found.append("no assemblyIdentity of type win32 with a name and an a.b.c.d version")

    supported = [e.get("Id", "").lower() for e in root.findall(
        f"{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application/"
        f"{{{COMPATIBILITY}}}supportedOS")]
    if WINDOWS_10_AND_11 not in supported:
        found.append(f"supportedOS does not name Windows 10 and 11 ({supported})")

    levels = [e.get("level") for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        found.append(f"requestedExecutionLevel is {levels}, not asInvoker")

    settings = f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/"
    expected = [(SETTINGS_2016, "dpiAwareness", "PerMonitorV2"),
                (SETTINGS_2005, "dpiAware", "true/pm"),
                (SETTINGS_2016, "longPathAware", "true")]
    for namespace, name, value in expected:
        got = texts(root, f"{settings}{{{namespace}}}{name}")
        # Windows takes the first awareness it knows from a comma-separated list.
        if [g.split(",")[0].strip().lower() for g in got] != [value.lower()]:
            found.append(f"{name} in {namespace} is {got}, not {value}")
    for element in root.iter():
        if element.tag.endswith("}activeCodePage") or element.tag == "activeCodePage":
            found.append(f"activeCodePage is set ({element.text}): the ANSI code page would "
                         "change under the program")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    found = problems(data)
    for problem in found:
        print(f"{sys.argv[1]}: {problem}", file=sys.stderr)
    if not found:
        print("manifest: Windows 10/11, asInvoker, PerMonitorV2, long paths, no code page")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
