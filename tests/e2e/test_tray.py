"""The tray program as a user and a script meet it: first start, second
starts, "/closeall", the enabling hot key, the end of a session, the tray
menu, and start-up without a usable hook library."""

import shutil
import time

import e2e

FIRST_FILE = ("[Options]\r\nMainKey=165\r\nHotKeyLetter=90\r\nStarts=1\r\nActivated=1\r\nKeepLayoutAltGr=1\r\n"
              "[Keyboard]\r\nMinAlphaValue=50\r\n")


def settings_text(session):
    return session.settings_file().read_bytes().decode("ascii")


def test_first_start_and_closeall(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    session.window("tooltips_class32")  # the first-start balloon
    if session.settings_file().exists():
        raise e2e.Failure("the settings file was written before the first save")
    if session.close_all() != 0:
        raise e2e.Failure("marksmith.exe /closeall did not end with exit code 0")
    session.wait_exit(marksmith, "the running instance after /closeall")
    if settings_text(session) != FIRST_FILE:
        raise e2e.Failure(f"the settings file after the first start: {settings_text(session)!r}")


def test_second_start_leaves_the_first_running(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    second = session.wine(session.bin_dir / "marksmith.exe")
    started = time.monotonic()
    if session.wait_exit(second, "the second start") != 0:
        raise e2e.Failure("the second start did not end with exit code 0")
    print(f"the second start ended after {time.monotonic() - started:.1f} s")
    if marksmith.poll() is not None or not session.receptor_answers():
        raise e2e.Failure("the first instance did not keep running")
    session.close_all()
    session.wait_exit(marksmith, "the running instance after /closeall")


def test_closeall_with_none_running_leaves_nothing(session):
    session.reset_settings()
    copy = session.temp / "closeall in the path"
    copy.mkdir()
    shutil.copy(session.bin_dir / "marksmith.exe", copy)
    shutil.copy(session.bin_dir / "keysnare.dll", copy)
    for what, args in (("/closeall", [session.bin_dir / "marksmith.exe", "/closeall"]),
                       ("a path holding closeall", [copy / "marksmith.exe"])):
        if session.wait_exit(session.wine(*args), what, timeout=10) != 0:
            raise e2e.Failure(f"{what}: exit code not 0")
        if session.settings_folder().exists() or session.receptor_answers():
            raise e2e.Failure(f"{what} left something behind")


def test_hot_key_toggles_typing(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    session.focus(target)
    session.type_keys("super+z")
    # Keys are taken in order: once x has arrived, Win+Z has been dealt out.
    session.type_keys("x")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "x")
    session.control("minus")
    session.type_keys("y")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "xy")
    session.close_all()
    session.wait_exit(marksmith, "the running instance after /closeall")
    if "Activated=0\r\n" not in settings_text(session):
        raise e2e.Failure(f"Win+Z did not switch typing off: {settings_text(session)!r}")


def test_end_of_session_saves_the_settings(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    try:
        if session.run_wine("wineboot", "--end-session") != 0:
            raise e2e.Failure("wineboot --end-session failed")
        session.wait_exit(marksmith, "the main program at the end of the session")
    finally:
        session.restart_keepalive()
    if settings_text(session) != FIRST_FILE:
        raise e2e.Failure(f"the settings file after the end of the session: {settings_text(session)!r}")


def test_tray_menu_exit(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    left, top, right, bottom = session.open_tray_menu()
    session.screenshot("tray-menu.png", 0, 0, right + 24, bottom + 24)
    e2e.xdotool("mousemove", str(left + 30), str(bottom - 10), "click", "1")  # Exit, the last item
    session.wait_exit(marksmith, "the main program after Exit")
    if settings_text(session) != FIRST_FILE:
        raise e2e.Failure(f"the settings file after Exit: {settings_text(session)!r}")


def test_closeall_with_the_tray_menu_open(session):
    # The menu's own message loop must not keep the request to end from ours.
    session.reset_settings()
    marksmith = session.start_marksmith()
    session.open_tray_menu()
    if session.close_all() != 0:
        raise e2e.Failure("marksmith.exe /closeall did not end with exit code 0")
    session.wait_exit(marksmith, "the running instance after /closeall with its menu open")
    if settings_text(session) != FIRST_FILE:
        raise e2e.Failure(f"the settings file after /closeall: {settings_text(session)!r}")


def icon_is_blue(session):
    """Whether the tray icon shows the picture of typing on (blue, not grey)."""
    x, y = session.tray_icon()
    pixels = session.grab(x - 8, y - 8, 16, 16)
    return any(b > r + 60 and b > g + 20 for r, g, b in zip(pixels[0::3], pixels[1::3], pixels[2::3]))


def test_a_double_click_toggles_and_a_single_click_does_nothing(session):
    # What the shell sends for each, in the form the program asks for, as Wine delivers it.
    session.reset_settings()
    session.settings_folder().mkdir(parents=True)
    session.settings_file().write_bytes(b"[Options]\r\nStarts=1\r\n")  # no balloon near the icon
    marksmith = session.start_marksmith()
    e2e.wait_for("the blue icon of typing on", lambda: icon_is_blue(session))
    session.click_tray_icon(1, clicks=2)
    e2e.wait_for("the grey icon of typing off", lambda: not icon_is_blue(session))
    session.click_tray_icon(1)
    # The menu's Exit is taken up after the click: a toggle by the click would be saved.
    session.choose_from_tray_menu("exit")
    session.wait_exit(marksmith, "the main program after Exit")
    if "Activated=0\r\n" not in settings_text(session):
        raise e2e.Failure(f"not one toggle in all: {settings_text(session)!r}")


def test_start_without_a_usable_library(session):
    cases = (("no library", None, "DLL not found."),
             ("a library without the entry points", "no_exports.dll", "Can't find the required DLL functions."))
    for what, library, message in cases:
        session.reset_settings()
        folder = session.temp / what
        folder.mkdir()
        shutil.copy(session.bin_dir / "marksmith.exe", folder)
        if library:
            shutil.copy(session.helper.parent / library, folder / "keysnare.dll")
        marksmith = session.wine(folder / "marksmith.exe")
        text = session.answer_message_box("Marksmith")
        if text != message:
            raise e2e.Failure(f"{what}: the error box says {text!r}")
        # The program runs on with its tray icon and menu.
        session.choose_from_tray_menu("exit")
        session.wait_exit(marksmith, f"{what}: the main program after Exit")
        stored = settings_text(session)
        if "Starts=0\r\n" not in stored or "Activated=1\r\n" not in stored:
            raise e2e.Failure(f"{what}: the settings saved at exit: {stored!r}")


def tray_icons(session):
    code, out = session.run_helper("tray-icons")
    if code != 0:
        raise e2e.Failure("the helper could not count the tray's icons")
    return int(out)


def ends_in_good_order(session, end, what):
    """Starts Marksmith, ends it the given way, and checks that it ended by
    itself, took its icon along and saved its settings."""
    session.reset_settings()
    marksmith = session.start_marksmith()
    e2e.wait_for("the icon in the tray", lambda: tray_icons(session) == 1)
    end()
    session.wait_exit(marksmith, f"the main program after {what}")
    e2e.wait_for(f"an empty tray after {what}", lambda: tray_icons(session) == 0)
    if settings_text(session) != FIRST_FILE:
        raise e2e.Failure(f"the settings file after {what}: {settings_text(session)!r}")


def test_restart_manager_ends_it_in_good_order(session):
    # An installer or Windows Update closes programs so, and leaves the process running.
    closeapp = 1
    ends_in_good_order(session, lambda: session.run_helper("end-session", str(closeapp)),
                       "the Restart Manager's end of session")


def test_taskkill_ends_it_in_good_order(session):
    # Without /f: a close request to every window of the program.
    ends_in_good_order(session, lambda: session.run_wine("taskkill", "/im", "marksmith.exe"), "taskkill")


def test_ctrl_win_stands_in_for_a_win_letter_windows_keeps(session):
    session.reset_settings()
    ready = session.temp / "held"
    win, z = 8, 0x5A
    session.wine(session.helper, "hold-hot-key", str(win), str(z), session.windows_path(ready))
    e2e.wait_for("Win+Z to be held", ready.exists)
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    # The options dialog names the keys that go with the letter.
    session.choose_from_tray_menu("options")
    session.window("TfrmSettings")
    if session.run_helper("child", "TfrmSettings", "Ctrl+Win")[0] != 0:
        raise e2e.Failure("the options dialog does not name Ctrl+Win beside the letter")
    session.choose_from_tray_menu("options")
    session.wait_gone("TfrmSettings")
    session.focus(target)
    session.type_keys("ctrl+super+z")
    session.type_keys("x")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "x")
    session.close_all()
    session.wait_exit(marksmith, "the running instance after /closeall")
    if "Activated=0\r\n" not in settings_text(session):
        raise e2e.Failure(f"Ctrl+Win+Z did not switch typing off: {settings_text(session)!r}")


def test_an_emptied_exclusion_list_is_taken_up_by_the_options(session):
    session.reset_settings()
    session.settings_folder().mkdir(parents=True)
    session.settings_file().write_bytes(b"[Options]\r\nStarts=1\r\n[Exclude]\r\nnotepad.exe=1\r\ne2e_helper.exe=1\r\n")
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    session.focus(target)
    session.control("minus")  # in an excluded program the key passes: nothing typographic
    session.type_keys("x")
    e2e.wait_for("the plain key", lambda: output.read_text("utf-8").endswith("x"))
    if "\u2014" in output.read_text("utf-8"):
        raise e2e.Failure("an excluded program got the em dash")
    # The user empties the list while Marksmith runs; the options dialog's
    # first showing makes the hook library read the file again.
    text = settings_text(session)
    session.settings_file().write_bytes(text[:text.index("[Exclude]")].encode("ascii") + b"[Exclude]\r\n")
    session.choose_from_tray_menu("options")
    session.window("TfrmSettings")
    session.choose_from_tray_menu("options")
    session.wait_gone("TfrmSettings")
    session.focus(target)
    before = output.read_text("utf-8")
    session.control("minus")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), before + "\u2014")
    session.close_all()
    session.wait_exit(marksmith, "the running instance after /closeall")


def test_a_shell_of_the_old_format_opens_the_menu_on_the_right_buttons_release(session):
    """A notification area that refuses NOTIFYICON_VERSION_4 (the helper stands
    in for one, found before Wine's own) speaks the old format: the right
    button's release opens the menu at the pointer, a double click toggles."""
    session.reset_settings()
    session.write_settings("[Options]\nStarts=1\n")
    icon_file = session.temp / "old-tray.txt"
    tray = session.wine(session.helper, "old-tray", icon_file)
    try:
        e2e.wait_for("the old notification area", icon_file.exists)
        marksmith = session.start_marksmith()
        e2e.wait_for("the icon in the old notification area", lambda: icon_file.read_text().strip())
        window, icon_id, message = icon_file.read_text().split()

        def click(what):
            if session.run_helper("old-click", window, icon_id, message, what)[0] != 0:
                raise e2e.Failure(f"the old format's {what} click could not be sent")

        click("double")
        e2e.xdotool("mousemove", "300", "220")
        click("right")
        left, top, right, bottom = session.window("#32768")[1]
        if (left, top) != (300, 220):
            raise e2e.Failure(f"the menu opened at {(left, top)}, not at the pointer (300, 220)")
        e2e.xdotool("mousemove", str(left + 30), str(bottom - 10), "click", "1")  # Exit, the last item
        session.wait_exit(marksmith, "the main program after Exit")
        if "Activated=0\r\n" not in settings_text(session):
            raise e2e.Failure(f"the double click did not switch typing off: {settings_text(session)!r}")
    finally:
        tray.kill()
        tray.wait()


if __name__ == "__main__":
    e2e.main(test_first_start_and_closeall, test_second_start_leaves_the_first_running, test_closeall_with_the_tray_menu_open,
             test_closeall_with_none_running_leaves_nothing, test_hot_key_toggles_typing,
             test_end_of_session_saves_the_settings, test_tray_menu_exit,
             test_a_double_click_toggles_and_a_single_click_does_nothing, test_start_without_a_usable_library,
             test_restart_manager_ends_it_in_good_order, test_taskkill_ends_it_in_good_order,
             test_ctrl_win_stands_in_for_a_win_letter_windows_keeps,
             test_an_emptied_exclusion_list_is_taken_up_by_the_options,
             test_a_shell_of_the_old_format_opens_the_menu_on_the_right_buttons_release)
