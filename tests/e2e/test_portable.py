"""The release's portable zip, unpacked into a folder with a Cyrillic name:
the marker file it ships makes that folder the settings folder, so settings,
the layout file and the hint's place stay beside the programs and nothing is
made under %APPDATA%; the hook library reads the same file the main program
does; the file, UTF-16, keeps a Cyrillic program name from a Russian Windows
for a Western one. Without the marker the copy keeps its settings in
%APPDATA%\\marksmith, as an installed one does."""

import os
import shutil
import zipfile
from pathlib import Path

import e2e

SHIPPED = {
    "marksmith.exe", "crib.en.exe", "keysnare.dll", "unicode-names.bin", "readme.en.htm", "readme.ru.htm",
    "portable.txt",
}
FOLDER = "\u041f\u0435\u0440\u0435\u043d\u043e\u0441\u043d\u0430\u044f \u043a\u043e\u043f\u0438\u044f"  # Переносная копия
EXCLUDED = "\u0411\u043b\u043e\u043a\u043d\u043e\u0442.exe"  # Блокнот.exe
LEFT_CONTROL, RIGHT_CONTROL = "Control_L", "Control_R"


def unpack(session):
    """The zip unpacked as a user would, into a new folder; returns the folder."""
    setup = Path(os.environ["MARKSMITH_SETUP"])
    archive = setup.parent / f"Marksmith-{os.environ['MARKSMITH_VERSION']}-portable.zip"
    folder = session.temp / FOLDER
    shutil.rmtree(folder, ignore_errors=True)
    with zipfile.ZipFile(archive) as unpacked:
        names = set(unpacked.namelist())
        if names != SHIPPED:
            raise e2e.Failure(f"the zip holds {sorted(names)}, not {sorted(SHIPPED)}")
        unpacked.extractall(folder)
    marker = (folder / "portable.txt").read_bytes().decode("utf-8-sig")
    if "portable" not in marker or "\u043f\u0435\u0440\u0435\u043d\u043e\u0441\u043d\u0430\u044f" not in marker:
        raise e2e.Failure(f"portable.txt does not say what it does in English and Russian: {marker!r}")
    return folder


def profile_entries(session):
    """What the user's %APPDATA% holds at its top level."""
    roaming = session.settings_folder().parent
    return {entry.name for entry in roaming.iterdir()} if roaming.exists() else set()


def settings_text(folder):
    """The settings file beside the programs, which must be UTF-16 with its mark."""
    data = (folder / "marksmith.ini").read_bytes()
    if not data.startswith(b"\xff\xfe"):
        raise e2e.Failure(f"the portable settings file is not UTF-16 with a byte-order mark: {data[:40]!r}")
    return data[2:].decode("utf-16-le")


def stop(session, exe, marksmith, what):
    session.close_all(exe)
    session.wait_exit(marksmith, what)
    session.wait_gone("TfrmCrib")


def test_settings_layout_and_the_hints_place_stay_beside_the_program(session):
    session.reset_settings()
    folder = unpack(session)
    exe = folder / "marksmith.exe"
    (folder / "layout.txt").write_bytes("q   \u03a9\r\n".encode("utf-8"))
    before = profile_entries(session)
    output = session.temp / "typed.txt"
    target = session.start_target(output)

    marksmith = session.start_marksmith(exe)
    session.focus(target)
    session.control("q")  # the layout beside the program: Ω, not the built-in ¤
    e2e.wait_for_text("the layout's character", lambda: output.read_text("utf-8"), "\u03a9")
    session.choose_from_tray_menu("options")
    session.window("TfrmSettings")
    session.click_child("TfrmSettings", "Left Ctrl")
    e2e.wait_for("MainKey=162 beside the program",
                 lambda: (folder / "marksmith.ini").exists() and "MainKey=162\r\n" in settings_text(folder))
    session.choose_from_tray_menu("options")
    session.wait_gone("TfrmSettings")
    session.focus(target)
    session.control("F1", control_key=LEFT_CONTROL)  # the hint program, started by the main program
    session.window("TfrmCrib")
    stop(session, exe, marksmith, "the portable copy after /closeall")
    if "[Keyboard]\r\nMinAlphaValue=50\r\nAlphaBlendValue=255\r\nTop=200\r\nLeft=200\r\n" not in settings_text(folder):
        raise e2e.Failure(f"the hint program saved its place elsewhere: {settings_text(folder)!r}")

    # Started again: the control key chosen is the one in force.
    marksmith = session.start_marksmith(exe)
    session.focus(target)
    session.control("minus", control_key=LEFT_CONTROL)
    session.control("q")  # Right Alt is no longer the control key
    session.type_keys("x")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "\u03a9\u2014x")
    stop(session, exe, marksmith, "the portable copy's second run")

    if session.settings_folder().exists():
        raise e2e.Failure(f"the portable copy made {session.settings_folder()}")
    if profile_entries(session) != before:
        raise e2e.Failure(f"the portable copy changed %APPDATA%: {sorted(profile_entries(session) ^ before)}")
    if (folder / "portable.txt").read_bytes() != (Path(os.environ["MARKSMITH_SETUP"]).parent / "Marksmith"
                                                  / "portable.txt").read_bytes():
        raise e2e.Failure("the marker file was written")


def test_a_main_key_written_by_hand_is_the_one_the_hook_acts_on(session):
    folder = unpack(session)
    exe = folder / "marksmith.exe"
    # The profile names another key: a library reading it would follow Left Ctrl.
    session.write_settings("[Options]\nStarts=1\nMainKey=162\n")
    (folder / "marksmith.ini").write_bytes("[Options]\r\nStarts=1\r\nMainKey=163\r\n".encode("ascii"))
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith(exe)
    session.focus(target)
    session.control("minus", control_key=LEFT_CONTROL)
    session.control("minus", control_key=RIGHT_CONTROL)
    session.type_keys("x")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "\u2014x")
    stop(session, exe, marksmith, "the portable copy after /closeall")
    session.reset_settings()


def test_a_cyrillic_exclusion_from_a_russian_windows_holds_on_a_western_one(session):
    session.reset_settings()
    folder = unpack(session)
    exe = folder / "marksmith.exe"
    # On a Cyrillic Windows (code page 1251) the copy makes its settings file;
    # a Windows program there adds the program to exclude. Wine under a
    # Russian locale that is not installed here finds no Linux path outside
    # ASCII, so that run reaches the same folder through a link of its own.
    russian = "ru_RU.UTF-8"
    link = session.temp / "portable-link"
    link.symlink_to(folder, target_is_directory=True)
    marksmith = session.start_marksmith(link / "marksmith.exe", locale=russian)
    stop(session, link / "marksmith.exe", marksmith, "the portable copy on code page 1251")
    escaped = "".join(c if c.isascii() else f"\\u{ord(c):04x}" for c in EXCLUDED)
    code, _ = session.run_helper("write-profile", "Exclude", escaped, "1",
                                 session.windows_path(link / "marksmith.ini"), locale=russian)
    if code != 0:
        raise e2e.Failure("the entry could not be written on code page 1251")
    if f"[Exclude]\r\n{EXCLUDED}=1\r\n" not in settings_text(folder):
        raise e2e.Failure(f"the entry was not kept whole: {settings_text(folder)!r}")

    # On a Western Windows (code page 1252) the same file excludes that program.
    marksmith = session.start_marksmith(exe)
    output = session.temp / "typed.txt"
    session.focus(session.start_target(output))
    session.control("minus")
    e2e.wait_for_text("a program not excluded", lambda: output.read_text("utf-8"), "\u2014")
    excluded_helper = session.temp / EXCLUDED
    shutil.copy(session.helper, excluded_helper)
    excluded_output = session.temp / "excluded.txt"
    title = "Marksmith excluded target"
    session.wine(excluded_helper, "target", excluded_output, title)
    excluded = session.find_window(title)
    e2e.wait_for("the excluded target's file", excluded_output.exists)
    session.focus(excluded)
    session.control("minus")  # passes in an excluded program: nothing typographic
    session.type_keys("x")
    e2e.wait_for("the plain key", lambda: excluded_output.read_text("utf-8").endswith("x"))
    if "\u2014" in excluded_output.read_text("utf-8"):
        raise e2e.Failure(f"{EXCLUDED}, excluded on code page 1251, got the em dash on code page 1252")
    stop(session, exe, marksmith, "the portable copy on code page 1252")
    if session.settings_folder().exists():
        raise e2e.Failure(f"the portable copy made {session.settings_folder()}")


def test_without_the_marker_the_settings_go_to_the_profile(session):
    session.reset_settings()
    folder = unpack(session)
    exe = folder / "marksmith.exe"
    (folder / "portable.txt").unlink()
    marksmith = session.start_marksmith(exe)
    stop(session, exe, marksmith, "the copy without its marker")
    if (folder / "marksmith.ini").exists():
        raise e2e.Failure("a copy without the marker saved its settings beside itself")
    text = session.settings_file().read_bytes()
    if not text.startswith(b"[Options]\r\nMainKey=165\r\n"):
        raise e2e.Failure(f"the settings file in the profile is not the ANSI one of old: {text!r}")
    session.reset_settings()


if __name__ == "__main__":
    e2e.main(test_settings_layout_and_the_hints_place_stay_beside_the_program,
             test_a_main_key_written_by_hand_is_the_one_the_hook_acts_on,
             test_a_cyrillic_exclusion_from_a_russian_windows_holds_on_a_western_one,
             test_without_the_marker_the_settings_go_to_the_profile)
