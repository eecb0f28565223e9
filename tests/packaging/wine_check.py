"""What each Wine check of the packaging does around its scenario: the usage, a skip when a tool
is missing, a temporary folder of its own under PREFIX_PARENT, and the failure reported.

Exit codes: 0 passed, 1 failed, 2 usage, 77 skipped (a tool is missing).
"""

import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from drive_vantrelix import Failure, missing_tools



def main(doc, tools, counts, prefix, scenario):
    """Runs scenario(work, args) for `script PREFIX_PARENT ARG...` with len(args) in counts."""
    args = sys.argv[2:]
    if len(args) not in counts:
        print(doc, file=sys.stderr)
        return 2
    status = missing_tools(tools)
    if status is not None:
        return status
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    os.makedirs(sys.argv[1], exist_ok=True)
    with tempfile.TemporaryDirectory(prefix=prefix, dir=sys.argv[1]) as work:
        try:
            scenario(work, args)
        except (Failure, subprocess.TimeoutExpired, OSError) as failure:
            print("FAILED:", failure)
            return 1
    print("passed")
    return 0
