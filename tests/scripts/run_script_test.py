#!/usr/bin/env python3
"""Runs one script test through the qmk command and checks it against its comments.

    run_script_test.py QMK SCRIPT.ms

Comments in the script say what must happen:

    -- expect: TEXT          the next line of standard output is TEXT (all of standard
                             output must be matched, line by line, in order)
    -- expect-error: TEXT    the run stops with this error: standard error's first line is
                             "-- TEXT" (for example "Runtime error: No "+" function for 1")
                             and the exit code is 1
    -- expect-error-at: L    ... and the error is reported at line L (or L:C for a column)
    -- expect-exit: N        the exit code is N (default 0, or 1 with expect-error)
    -- args: A B C           arguments after the script (the array scriptArgs)

The script runs in a fresh temporary folder, so files it saves go nowhere else.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(r"--\s*(expect|expect-error|expect-error-at|expect-exit|args):(?: (.*))?$")


def parse(path):
    want = {"out": [], "error": None, "at": None, "exit": None, "args": []}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = DIRECTIVE.search(line.rstrip("\n"))
            if not m:
                continue
            kind, text = m.group(1), m.group(2) or ""
            if kind == "expect":
                want["out"].append(text)
            elif kind == "expect-error":
                want["error"] = text
            elif kind == "expect-error-at":
                want["at"] = text.strip()
            elif kind == "expect-exit":
                want["exit"] = int(text)
            elif kind == "args":
                want["args"] = shlex.split(text)
    return want


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    qmk, script = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    want = parse(script)
    with tempfile.TemporaryDirectory(prefix="qmk-script-") as work:
        run = subprocess.run([qmk, script] + want["args"], cwd=work, capture_output=True,
                             text=True, timeout=300, stdin=subprocess.DEVNULL)
    out = run.stdout.split("\n")
    if out and out[-1] == "":
        out.pop()
    err = run.stderr.split("\n")
    problems = []
    want_exit = want["exit"] if want["exit"] is not None else (1 if want["error"] else 0)
    if run.returncode != want_exit:
        problems.append(f"exit code {run.returncode}, expected {want_exit}")
    if out != want["out"]:
        for i in range(max(len(out), len(want["out"]))):
            got = out[i] if i < len(out) else "<nothing>"
            exp = want["out"][i] if i < len(want["out"]) else "<nothing>"
            if got != exp:
                problems.append(f"output line {i + 1}: got {got!r}, expected {exp!r}")
                break
    if want["error"] is not None and err[0] != "-- " + want["error"]:
        problems.append(f"error: got {err[0]!r}, expected {'-- ' + want['error']!r}")
    if want["at"] is not None:
        line, _, col = want["at"].partition(":")
        where = f", line {line}, column {col}" if col else f", line {line},"
        if len(err) < 2 or where not in err[1]:
            problems.append(f"error place: got {err[1] if len(err) > 1 else ''!r}, "
                            f"expected {where.strip(', ')!r}")
    if problems:
        print(f"{os.path.basename(script)}:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        print("--- stdout ---\n" + run.stdout + "--- stderr ---\n" + run.stderr, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
