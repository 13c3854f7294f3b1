"""The release's installer as a user and an update meet it: a silent per-user
installation, the program started from the installed place, silent updates
over the running program (also one started from another folder), and a
silent removal that ends the program and keeps the settings file. The prefix is shared by every test of a run, so the
test removes what it made, also when it fails."""

import os
import re
import shutil
import subprocess
from pathlib import Path

import e2e

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Marksmith"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
SHIPPED = ("marksmith.exe", "crib.en.exe", "keysnare.dll", "unicode-names.bin", "readme.en.htm", "readme.ru.htm")
SETTINGS = "[Exclude]\r\ngame.exe=1\r\n"


def reg_values(key):
    """The values of a registry key as {name: data}, or None when the key is missing."""
    result = subprocess.run(["wine", "reg", "query", key], capture_output=True, timeout=60)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        match = re.match(r"^ {4}(.+?) {4}(REG_[A-Z_]+)(?: {4}(.*))?$", line.rstrip("\r"))
        if match:
            values[match[1]] = match[3] or ""
    return values


def reg_delete(key, value=None):
    args = ["wine", "reg", "delete", key, *(["/v", value] if value else []), "/f"]
    subprocess.run(args, capture_output=True, timeout=60)


class Places:
    """Where the installer puts things, in Linux and Windows spelling."""

    def __init__(self, session):
        self.user = session.settings_folder().parents[2]
        self.folder = self.user / "AppData" / "Local" / "Programs" / "Marksmith"
        self.windows_folder = rf"C:\users\{self.user.name}\AppData\Local\Programs\Marksmith"
        self.shortcut = self.user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" \
            / "Marksmith.lnk"
        self.exe = self.folder / "marksmith.exe"
        self.windows_exe = self.windows_folder + r"\marksmith.exe"
        self.temp = self.user / "Temp"

    def temp_entries(self):
        return set(self.temp.glob("~nsu*.tmp")) if self.temp.exists() else set()


def run_unpiped(*args):
    """Runs a Windows program to its end without pipes: what it starts and
    leaves running (Marksmith, the uninstaller's copy) would hold them open."""
    return subprocess.run(["wine", *map(str, args)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=120).returncode


def install(setup, *options):
    code = run_unpiped(setup, "/S", *options)
    if code != 0:
        raise e2e.Failure(f"the silent installation {' '.join(options)} ended with exit code {code}")


def running(session):
    return session.running_programs("marksmith.exe")


def wait_one_instance(session, places, replaced):
    """Waits until exactly one Marksmith runs, from the installed place, not
    the process `replaced`, and its window answers; returns its process id."""
    def one_new():
        found = running(session)
        return len(found) == 1 and found[0][0] != replaced and found[0]
    pid, path = e2e.wait_for("one new Marksmith after the update", one_new)
    if path.lower() != places.windows_exe.lower():
        raise e2e.Failure(f"Marksmith runs from {path!r}, not from the installed place")
    if session.run_helper("wait-receptor")[0] != 0:
        raise e2e.Failure("the restarted Marksmith did not publish its receptor window")
    return pid


def check_installation(places, setup, version):
    stage = setup.parent / "Marksmith"
    for name in SHIPPED:
        installed = places.folder / name
        if not installed.exists():
            raise e2e.Failure(f"{name} was not installed")
        if installed.read_bytes() != (stage / name).read_bytes():
            raise e2e.Failure(f"the installed {name} is not the release's")
    if (places.folder / "portable.txt").exists():
        raise e2e.Failure("the zip's marker was installed: the installed copy would keep its settings beside itself")
    if not (places.folder / "uninstall.exe").exists():
        raise e2e.Failure("no uninstaller was installed")
    if not places.shortcut.exists():
        raise e2e.Failure(f"no Start-menu shortcut at {places.shortcut}")
    values = reg_values(UNINSTALL_KEY)
    if values is None:
        raise e2e.Failure("the installation is not registered for Apps & features")
    uninstaller = rf'"{places.windows_folder}\uninstall.exe"'
    expected = {
        "DisplayName": "Marksmith",
        "DisplayVersion": version,
        "Publisher": "The Marksmith developers",
        "DisplayIcon": places.windows_exe + ",0",
        "InstallLocation": places.windows_folder,
        "UninstallString": uninstaller,
        "QuietUninstallString": uninstaller + " /S",
        "NoModify": "0x1",
        "NoRepair": "0x1",
    }
    wrong = {name: values.get(name) for name, data in expected.items() if values.get(name) != data}
    if wrong:
        raise e2e.Failure(f"registered values differ from {expected}: {wrong}")
    size_kb = sum((places.folder / name).stat().st_size for name in (*SHIPPED, "uninstall.exe")) // 1024
    if abs(int(values.get("EstimatedSize", "0"), 16) - size_kb) > 8:
        raise e2e.Failure(f"EstimatedSize {values.get('EstimatedSize')} for about {size_kb} KB of files")


def check_versions(session, places, setup, version):
    """The installer and the installed (stripped) binaries carry the release's version."""
    expected = [f"{version}.0", "Marksmith", version]
    for path in (setup, *(places.folder / name for name in SHIPPED if name.endswith((".exe", ".dll")))):
        code, out = session.run_helper("version", session.windows_path(path))
        if code != 0 or out.splitlines() != expected:
            raise e2e.Failure(f"the version resource of {path.name}: {out.splitlines()}, expected {expected}")


def run_entry():
    return (reg_values(RUN_KEY) or {}).get("Marksmith")


def check_run_entry(places, wanted, when):
    entry = run_entry()
    expected = f'"{places.windows_exe}"' if wanted else None
    if entry != expected:
        raise e2e.Failure(f"{when}: the Run entry is {entry!r}, expected {expected!r}")


def uninstall(session, places):
    """Runs the registered quiet uninstall command, as Apps & features would,
    and waits for everything it removes to be gone: the uninstaller hands its
    work to a copy of itself and returns at once."""
    command = reg_values(UNINSTALL_KEY)["QuietUninstallString"]
    program, arguments = re.fullmatch(r'"([^"]+)" (.*)', command).groups()
    if run_unpiped(program, *arguments.split()) != 0:
        raise e2e.Failure("the uninstaller did not start")

    def removed():
        return (not places.folder.exists() and not places.shortcut.exists() and reg_values(UNINSTALL_KEY) is None
                and run_entry() is None and not running(session))

    try:
        e2e.wait_for("the uninstaller to remove Marksmith", removed, timeout=60)
    except e2e.Failure:
        left = [str(p) for p in places.folder.glob("*")] if places.folder.exists() else []
        raise e2e.Failure(f"after the uninstallation: files {left}, shortcut {places.shortcut.exists()}, "
                          f"registration {reg_values(UNINSTALL_KEY) is not None}, Run entry {run_entry()!r}, "
                          f"running {running(session)}") from None
    e2e.wait_for("the uninstaller's copy to end", lambda: not session.running_programs("Un.exe"))


def stored_starts(session):
    match = re.search(r"^Starts=(\d+)\r$", session.settings_file().read_bytes().decode("ascii"), re.M)
    return int(match[1]) if match else None


def clean_up(session, places, temp_before):
    """Leaves the shared prefix as it was: nothing running, nothing installed."""
    if running(session):
        session.close_all(places.exe if places.exe.exists() else None)
        e2e.wait_for("Marksmith to end", lambda: not running(session))
    shutil.rmtree(places.folder, ignore_errors=True)
    places.shortcut.unlink(missing_ok=True)
    reg_delete(UNINSTALL_KEY)
    reg_delete(RUN_KEY, "Marksmith")
    session.reset_settings()
    for entry in places.temp_entries() - temp_before:
        shutil.rmtree(entry, ignore_errors=True)


def test(session):
    setup = Path(os.environ["MARKSMITH_SETUP"])
    version = os.environ["MARKSMITH_VERSION"]
    places = Places(session)
    temp_before = places.temp_entries()
    clean_up(session, places, temp_before)  # a run killed half-way may have left an installation
    try:
        install(setup)
        check_installation(places, setup, version)
        check_versions(session, places, setup, version)
        check_run_entry(places, True, "a new installation")
        if running(session):
            raise e2e.Failure("a silent new installation started Marksmith")

        session.settings_folder().mkdir(parents=True)
        session.settings_file().write_bytes(SETTINGS.encode("ascii"))
        session.start_marksmith(places.exe)
        first = wait_one_instance(session, places, None)

        install(setup, "/AUTOSTART=0")
        second = wait_one_instance(session, places, first)
        check_run_entry(places, False, "an update with /AUTOSTART=0")
        install(setup)
        third = wait_one_instance(session, places, second)
        check_run_entry(places, False, "an update after one without start at sign-in")
        install(setup, "/AUTOSTART=1")
        wait_one_instance(session, places, third)
        check_installation(places, setup, version)
        check_run_entry(places, True, "an update with /AUTOSTART=1")

        # A plain update while Marksmith runs from another folder (the
        # build's), with an installed file changed: it ends that Marksmith,
        # starts the installed one, replaces the file and keeps the start at
        # sign-in.
        session.close_all(places.exe)
        e2e.wait_for("the installed Marksmith to end", lambda: not running(session))
        session.start_marksmith()
        elsewhere = running(session)
        if len(elsewhere) != 1 or elsewhere[0][1].lower() == places.windows_exe.lower():
            raise e2e.Failure(f"Marksmith started from the build's folder: {elsewhere}")
        with open(places.folder / "crib.en.exe", "ab") as changed:
            changed.write(b"changed")
        install(setup)
        wait_one_instance(session, places, elsewhere[0][0])
        check_installation(places, setup, version)
        check_run_entry(places, True, "a plain update while start at sign-in is on")

        # Each start counts itself, and the program writes the count when it
        # ends in good order: the uninstaller's "/closeall" must let it.
        starts = stored_starts(session)
        uninstall(session, places)
        if not session.settings_file().exists():
            raise e2e.Failure("the uninstallation removed the settings file")
        settings = session.settings_file().read_bytes().decode("ascii")
        if not settings.startswith(SETTINGS) or stored_starts(session) != starts + 1:
            raise e2e.Failure(f"the settings file after the uninstallation, with {starts} starts before: "
                              f"{settings!r}")
    finally:
        clean_up(session, places, temp_before)


def test_an_instance_out_of_reach_stops_the_installation(session):
    """A Marksmith started as administrator cannot be ended by the installer's
    programs: a silent installation fails instead of replacing its files."""
    setup = Path(os.environ["MARKSMITH_SETUP"])
    places = Places(session)
    temp_before = places.temp_entries()
    clean_up(session, places, temp_before)
    ready = session.temp / "held"
    holder = session.wine(session.helper, "hold-mutex", "quillpad_mutex", session.windows_path(ready))
    try:
        e2e.wait_for("the mutex to be held", ready.exists)
        code = run_unpiped(setup, "/S")
        if code == 0:
            raise e2e.Failure("the silent installation succeeded beside a Marksmith it could not end")
        if places.exe.exists():
            raise e2e.Failure("the installation put files in place all the same")
        print(f"the silent installation ended with exit code {code}")
    finally:
        holder.kill()
        holder.wait()
        clean_up(session, places, temp_before)


def test_the_installer_speaks_the_display_language(session):
    """English under an English display language, Russian under a Russian one
    (the Linux locale Wine takes it from): the first page's title and its
    Cancel button, which ends it without installing anything."""
    setup = Path(os.environ["MARKSMITH_SETUP"])
    places = Places(session)
    for locale, title, cancel in ((None, "Marksmith Setup", "Cancel"),
                                  ("ru_RU.UTF-8", "Установка Marksmith", "Отмена")):
        process = session.wine(setup, locale=locale)
        try:
            session.window("#32770", title)
            session.click_child("#32770", cancel)
            session.wait_exit(process, f"the installer after {cancel}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if places.exe.exists():
            raise e2e.Failure("a cancelled installation put files in place")


if __name__ == "__main__":
    e2e.main(test, test_an_instance_out_of_reach_stops_the_installation,
             test_the_installer_speaks_the_display_language)
