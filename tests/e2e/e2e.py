"""Shared pieces of the end-to-end tests: start the real Windows binaries under
Wine (the harness has set DISPLAY and WINEPREFIX), drive the keyboard with
xdotool, and wait for conditions within a bound, never on a bare sleep."""

import glob
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

RIGHT_ALT = "108"  # keycode; the keysym name Alt_R would send Left Alt first


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=20.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


class Session:
    def __init__(self, bin_dir, helper):
        self.bin_dir = Path(bin_dir)
        self.helper = helper
        self.temp = Path(tempfile.mkdtemp(prefix="marksmith-e2e-"))
        self.processes = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.temp, ignore_errors=True)
        return False

    def wine(self, *args):
        process = subprocess.Popen(["wine", *map(str, args)], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def run_helper(self, *args):
        result = subprocess.run(["wine", self.helper, *args], capture_output=True, timeout=60)
        return result.returncode, result.stdout.decode("utf-8")

    @staticmethod
    def settings_folder():
        prefix = os.environ["WINEPREFIX"]
        roaming = [p for p in glob.glob(f"{prefix}/drive_c/users/*/AppData/Roaming")
                   if "/Public/" not in p]
        if not roaming:
            raise Failure("no AppData folder in the Wine prefix")
        return Path(roaming[0]) / "marksmith"

    def reset_settings(self):
        shutil.rmtree(self.settings_folder(), ignore_errors=True)

    def find_window(self, name):
        ids = wait_for(f"a window named {name!r}",
                       lambda: xdotool("search", "--onlyvisible", "--name", name, check=False).split())
        return ids[0]

    def start_target(self, output):
        self.wine(self.helper, "target", output)
        window = self.find_window("Marksmith typing target")
        wait_for("the typing target's file", output.exists)
        return window

    def start_marksmith(self):
        process = self.wine(self.bin_dir / "marksmith.exe")
        code, _ = self.run_helper("wait-receptor")
        if code != 0:
            raise Failure("marksmith.exe did not publish its receptor window")
        return process

    @staticmethod
    def focus(window):
        xdotool("windowraise", window)
        xdotool("mousemove", "--window", window, "60", "60", "click", "1")

    @staticmethod
    def control(*keys, shift=False):
        """Presses each key while the control key (Right Alt) is held."""
        args = ["keydown", RIGHT_ALT]
        if shift:
            args += ["keydown", "shift"]
        for key in keys:
            args += ["key", key]
        if shift:
            args += ["keyup", "shift"]
        args += ["keyup", RIGHT_ALT]
        xdotool(*args)

    @staticmethod
    def type_keys(*keys):
        xdotool("key", *keys)


def wait_for_text(what, read, expected, timeout=20.0):
    last = [None]

    def matches():
        last[0] = read()
        return last[0] == expected

    try:
        wait_for(what, matches, timeout)
    except Failure as failure:
        raise Failure(f"{failure}: expected {expected!r}, got {last[0]!r}") from None


def main(test):
    import sys
    try:
        with Session(sys.argv[1], sys.argv[2]) as session:
            test(session)
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
    print("PASSED" if test.__name__.startswith("test") else "Done.")
