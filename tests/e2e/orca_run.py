#!/usr/bin/python3
"""Runs the installed Orca for a test: orca_run.py LOG [ORCA OPTIONS...]

Orca writes its debug log (LOG) block-buffered, so the last things it said may not be in the file
yet; here the log is opened line-buffered. Orca also refuses to start while another Orca of the
same user runs (pgrep -x orca) and, started as "orca", makes others refuse: here it runs under a
process name of its own and ignores the others, which live on other desktops and buses.
"""
import ctypes
import runpy
import sys

log = sys.argv[1]


def line_buffered_open(file, mode="r", buffering=-1, *args, **kwargs):
    if file == log:
        buffering = 1
    return open(file, mode, buffering, *args, **kwargs)


def own_process_name(_name):
    sys.argv[0] = "zet-orca"
    ctypes.CDLL(None).prctl(15, b"zet-orca", 0, 0, 0)  # PR_SET_NAME
    return True


orca = runpy.run_path("/usr/bin/orca", run_name="zet_orca",
                      init_globals={"open": line_buffered_open})
main = orca["main"]
main.__globals__["setProcessName"] = own_process_name
main.__globals__["otherOrcas"] = lambda: []
sys.argv = ["orca", "--debug", "--debug-file=" + log] + sys.argv[2:]
sys.exit(main())
