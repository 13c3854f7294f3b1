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

# The tray menu from top to bottom: True for an item, False for a separator.
TRAY_MENU = (True, True, True, False, True, False, True, True, False, True, True, False, True)
TRAY_ITEM = {name: index for index, name in enumerate(
    ("enable", "hint", "palette", None, "options", None, "home page", "updates", None, "help", "about", None, "exit"))
    if name}
MENU_BORDER, MENU_SEPARATOR = 3, 9  # pixels, as Wine draws menus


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
        self.helper = Path(helper)
        self.temp = Path(tempfile.mkdtemp(prefix="marksmith-e2e-"))
        self.processes = []
        self.focus_clicks = 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.temp, ignore_errors=True)
        return False

    def wine(self, *args, env=None, locale=None):
        """locale: the Linux locale Wine takes the display language and the
        code page from ("ru_RU.UTF-8" gives Russian; it need not be installed)."""
        unix_env = dict(os.environ, LC_ALL=locale) if locale else None
        # Wine's own messages go to a file, so that a failure can quote them.
        with open(self.temp / f"wine-{len(self.processes)}.err", "wb") as errors:
            process = subprocess.Popen(self.command(args, env), stdout=subprocess.PIPE,
                                       stderr=errors, stdin=subprocess.DEVNULL, env=unix_env)
        process.errors = Path(errors.name)
        process.started = time.monotonic()
        self.processes.append(process)
        return process

    @staticmethod
    def failed_start(process, within):
        """Whether the process, seen to have ended, ended within that many
        seconds of its start, with a failing code and nothing on standard
        error: now and then Wine ends a new process so, before it runs."""
        return (process.returncode not in (None, 0) and time.monotonic() - process.started < within
                and not process.errors.read_bytes().strip())

    @staticmethod
    def errors(process):
        """The last lines Wine wrote to standard error for the process."""
        lines = process.errors.read_text("utf-8", "replace").splitlines()
        return " | ".join(lines[-5:]) or "nothing"

    def command(self, args, env):
        """Wine sets APPDATA and others anew for a program started from Linux:
        such variables reach a program only through a Windows parent."""
        if not env:
            return ["wine", *map(str, args)]
        return ["wine", self.helper, "run", *(f"{k}={v}" for k, v in env.items()), "--", *map(str, args)]

    def run_helper(self, *args, timeout=60, locale=None):
        """locale: as for wine()."""
        # Now and then Wine ends a new process before its main runs, with a
        # failing exit code and no output: such a start is made again, as
        # tools/wine-test does; a helper that did start leaves a mark first.
        mark = Path(tempfile.mktemp(prefix="marksmith-helper-started."))
        env = dict(os.environ, MARKSMITH_TEST_STARTED="Z:" + str(mark), **({"LC_ALL": locale} if locale else {}))
        for attempt in range(3):
            result = subprocess.run(["wine", self.helper, *args], capture_output=True, timeout=timeout, env=env)
            if result.returncode == 0 or mark.exists():
                break
            print(f"the helper ended before it started (attempt {attempt + 1}, exit code {result.returncode})")
        mark.unlink(missing_ok=True)
        return result.returncode, result.stdout.decode("utf-8").replace("\r\n", "\n")

    def window(self, class_name, title=""):
        """Waits for a visible top-level window; returns its handle and its
        screen rectangle (left, top, right, bottom)."""
        code, out = self.run_helper("window", class_name, title)
        if code != 0:
            raise Failure(f"no visible window of class {class_name!r} titled {title!r}")
        handle, *rect = out.split()
        return handle, tuple(int(v) for v in rect)

    def answer_message_box(self, title):
        """Waits for a message box with this caption, presses OK, returns its text."""
        code, out = self.run_helper("message-box", title)
        if code != 0:
            raise Failure(f"no message box captioned {title!r}")
        return out

    @staticmethod
    def mapped_dlls(process):
        """The names (in lower case) of the DLLs mapped into a program started
        with wine, as its Linux process's memory map lists them."""
        with open(f"/proc/{process.pid}/maps") as maps:
            return {Path(line.split(None, 5)[5].strip()).name.lower() for line in maps
                    if len(line.split(None, 5)) == 6 and line.rstrip().lower().endswith(".dll")}

    @staticmethod
    def resident_bytes(process):
        """The resident memory of a program started with wine (its Linux process)."""
        with open(f"/proc/{process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
        raise Failure("no resident memory figure for the process")

    def receptor_answers(self):
        return self.run_helper("receptor")[0] == 0

    def running_programs(self, name):
        """The running processes of this program file name: (id, full Windows path) each."""
        code, out = self.run_helper("processes", name)
        if code != 0:
            raise Failure("the helper could not list the processes")
        return [(int(pid), path) for pid, _, path in (line.partition(" ") for line in out.splitlines())]

    @staticmethod
    def wait_exit(process, what, timeout=20.0):
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what} did not end within {timeout:.0f} s") from None

    def run_wine(self, *args, env=None, timeout=60):
        """Runs a Windows program to its end; returns its exit code."""
        result = subprocess.run(self.command(args, env), capture_output=True, timeout=timeout)
        return result.returncode

    def close_all(self, exe=None, env=None):
        """Asks a running main program to end, as an installer or a script would."""
        return self.run_wine(exe or self.bin_dir / "marksmith.exe", "/closeall", env=env)

    def restart_keepalive(self):
        """An end of session ends every program, the harness's hidden window
        too; without one, each new window waits for a new desktop process."""
        prefix = Path(os.environ["WINEPREFIX"])
        ready = prefix / "keepalive.ready"
        ready.unlink(missing_ok=True)
        # Not ours to stop: the harness's server takes it along at its end.
        subprocess.Popen(["wine", prefix / "wine-keepalive.exe", f"Z:{ready}"], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the keepalive window", ready.exists)

    def tray_icon(self):
        """The screen point of the middle of the first icon in the tray."""
        code, out = self.run_helper("tray-icon")
        if code != 0:
            raise Failure("no icon in the system tray")
        x, y = out.split()
        return int(x), int(y)

    def click_tray_icon(self, button, clicks=1):
        x, y = self.tray_icon()
        xdotool("mousemove", str(x), str(y), "click", "--repeat", str(clicks), "--delay", "80", str(button))

    def open_tray_menu(self):
        """Right-clicks the tray icon; returns the menu's screen rectangle."""
        self.click_tray_icon(3)
        return self.window("#32768")[1]

    def choose_from_tray_menu(self, name, dpi=96):
        """Opens the tray menu and clicks one of its items by its place (Wine
        draws the separators at the DPI, the border not); returns the menu's
        screen rectangle."""
        left, top, right, bottom = self.open_tray_menu()
        separators = TRAY_MENU.count(False)
        items = len(TRAY_MENU) - separators
        separator = (MENU_SEPARATOR * dpi + 48) // 96
        item_height = (bottom - top - 2 * MENU_BORDER - separators * separator) // items
        index = TRAY_ITEM[name]
        y = top + MENU_BORDER + sum(item_height if is_item else separator for is_item in TRAY_MENU[:index])
        xdotool("mousemove", str(left + 30), str(y + item_height // 2), "click", "1")
        return left, top, right, bottom

    def child(self, class_name, text):
        """Waits for a visible control with this text in a window of that
        class; returns its screen rectangle."""
        code, out = self.run_helper("child", class_name, text)
        if code != 0:
            raise Failure(f"no control {text!r} in a window of class {class_name!r}")
        return tuple(int(v) for v in out.split()[1:])

    def click_child(self, class_name, text):
        left, top, right, bottom = self.child(class_name, text)
        xdotool("mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1")

    def wait_gone(self, class_name):
        if self.run_helper("gone", class_name)[0] != 0:
            raise Failure(f"a window of class {class_name!r} is still visible")

    @staticmethod
    def screenshot(name, left, top, right, bottom):
        """Saves this rectangle of the screen as $MARKSMITH_SCREENSHOTS/name
        when that is set (tools/screenshots)."""
        folder = os.environ.get("MARKSMITH_SCREENSHOTS")
        if folder:
            subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                            "+repage", str(Path(folder) / name)], check=True)

    @staticmethod
    def grab(left, top, width, height):
        """The screen's pixels in a rectangle: red, green, blue bytes, row by row from the top."""
        crop = f"{width}x{height}+{left}+{top}"
        raw = subprocess.run(["import", "-window", "root", "-crop", crop, "+repage", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        if len(raw) != width * height * 3:
            raise Failure(f"a screenshot of {width}x{height} gave {len(raw)} bytes")
        return raw

    @staticmethod
    def windows_path(path):
        return "Z:" + str(path).replace("/", "\\")

    def settings_file(self):
        return self.settings_folder() / "marksmith.ini"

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

    def write_settings(self, text):
        """A fresh settings file of this text (CRLF line ends)."""
        self.reset_settings()
        self.settings_folder().mkdir(parents=True)
        self.settings_file().write_bytes(text.replace("\n", "\r\n").encode("ascii"))

    def find_window(self, name):
        ids = wait_for(f"a window named {name!r}",
                       lambda: xdotool("search", "--onlyvisible", "--name", name, check=False).split())
        return ids[0]

    def start_target(self, output, title="Marksmith typing target"):
        self.wine(self.helper, "target", output, title)
        window = self.find_window(title)
        wait_for("the typing target's file", output.exists)
        return window

    def start_marksmith(self, exe=None, env=None, locale=None):
        process = self.wine(exe or self.bin_dir / "marksmith.exe", env=env, locale=locale)
        code, _ = self.run_helper("wait-receptor")
        if code != 0:
            raise Failure("marksmith.exe did not publish its receptor window")
        return process

    def foreground(self):
        """The class and the title of Windows' foreground window ("" for none)."""
        code, out = self.run_helper("foreground")
        if code != 0:
            raise Failure("the helper could not read the foreground window")
        return out.rstrip("\n")

    def focus(self, window):
        """Clicks into the window and returns once Windows has made it the
        foreground window and it stays so: keys typed sooner would go to the
        one before, which may take the foreground back a moment late."""
        title = xdotool("getwindowname", window).rstrip("\n")

        def click():
            # Two clicks at one spot within the double-click time would select
            # a word of the target's text, which the next character replaces.
            self.focus_clicks += 1
            x = 60 + 20 * (self.focus_clicks % 2)
            xdotool("windowraise", window)
            xdotool("mousemove", "--window", window, str(x), "60", "click", "1")

        click()
        last = [None]
        readings = [0]

        def in_front():
            # Each reading starts a helper, so three in a row span a while.
            last[0] = self.foreground()
            if last[0].partition(" ")[2] == title:
                readings[0] += 1
                return readings[0] >= 3
            if readings[0]:
                click()  # it was in front and lost it again
            readings[0] = 0
            return False

        try:
            wait_for(f"{title!r} in the foreground", in_front)
        except Failure as failure:
            raise Failure(f"{failure}; the foreground is {last[0]!r}") from None

    @staticmethod
    def control(*keys, shift=False, control_key=RIGHT_ALT):
        """Presses each key while the control key (Right Alt) is held."""
        args = ["keydown", control_key]
        if shift:
            args += ["keydown", "shift"]
        for key in keys:
            args += ["key", key]
        if shift:
            args += ["keyup", "shift"]
        args += ["keyup", control_key]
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


def main(*tests):
    """Runs the test named by the third argument, or the only one."""
    import sys
    test = tests[0]
    if len(sys.argv) > 3:
        test = next(t for t in tests if t.__name__ == sys.argv[3])
    try:
        with Session(sys.argv[1], sys.argv[2]) as session:
            test(session)
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
    print("PASSED" if test.__name__.startswith("test") else "Done.")
