"""Runs one end-to-end path, and runs it once more if it fails while
TRADVALE_E2E_RETRY_DIR names a folder (scripts/test sets it).

usage: retry.py NAME COMMAND...

The first attempt's output is kept in that folder as NAME.log, so the run can
name every path that needed a second attempt: a retried path is a fault to
mend, not a pass to forget. Each attempt gets its own deadline
(TRADVALE_E2E_ATTEMPT_TIMEOUT seconds) and its whole process group is stopped
when it ends or when this script is stopped. Without the variable the path
runs once, as it does when a developer runs ctest by hand.
"""

import os
import signal
import subprocess
import sys
import threading
import time

ATTEMPT_TIMEOUT = float(os.environ.get("TRADVALE_E2E_ATTEMPT_TIMEOUT", "600"))

_child = None


def _stop(proc, grace=60.0):
    # The path's script stops what it started when asked to: give it time.
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=grace)
    except ProcessLookupError:
        return
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def _on_signal(number, _frame):
    _stop(_child)
    sys.exit(128 + number)


def attempt(command, keep=None):
    """Runs the command, its output passed through (and kept in the list
    `keep` when given); gives its exit status, or a note when it overran."""
    global _child
    started = time.monotonic()
    _child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    overran = []

    def overrun():
        overran.append(True)
        _stop(_child)

    timer = threading.Timer(ATTEMPT_TIMEOUT, overrun)
    timer.daemon = True
    timer.start()
    try:
        for line in iter(_child.stdout.readline, b""):
            sys.stdout.buffer.write(line)
            sys.stdout.flush()
            if keep is not None:
                keep.append(line)
        code = _child.wait()
    finally:
        timer.cancel()
        _child.stdout.close()
    if code < 0:
        code = 128 - code  # stopped by a signal, as a shell reports it
    if overran:
        note = f"attempt stopped after {ATTEMPT_TIMEOUT:.0f} s\n".encode()
        sys.stdout.buffer.write(note)
        if keep is not None:
            keep.append(note)
        code = code or 1
    return code, time.monotonic() - started


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: retry.py NAME COMMAND...")
    name, command = sys.argv[1], sys.argv[2:]
    signal.signal(signal.SIGTERM, _on_signal)
    signal.signal(signal.SIGINT, _on_signal)
    folder = os.environ.get("TRADVALE_E2E_RETRY_DIR")
    if not folder:
        sys.exit(attempt(command)[0])
    first = []
    code, took = attempt(command, first)
    if code == 0:
        sys.exit(0)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".log"), "wb") as log:
        log.writelines(first)
        log.write(f"exit status {code} after {took:.0f} s\n".encode())
    print(f"\n===== RETRY {name}: the first attempt failed (exit status {code} after {took:.0f} s); running it once more",
          flush=True)
    sys.exit(attempt(command)[0])


if __name__ == "__main__":
    main()
