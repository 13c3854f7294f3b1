"""The options and About dialogs, opened from the tray menu and used with the
mouse: a new control key takes effect at once, without a restart."""

import e2e

LEFT_CONTROL = "Control_L"
MARGIN = 16


def framed(rect):
    left, top, right, bottom = rect
    return left - MARGIN, top - MARGIN, right + MARGIN, bottom + MARGIN


def test_options_change_the_control_key_at_once(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()

    session.choose_from_tray_menu("options")
    _, rect = session.window("TfrmSettings")
    session.screenshot("options.png", *framed(rect))
    session.click_child("TfrmSettings", "Left Ctrl")
    e2e.wait_for("MainKey=162 in the settings file",
                 lambda: session.settings_file().exists() and "MainKey=162\r\n" in
                 session.settings_file().read_bytes().decode("ascii"))
    session.choose_from_tray_menu("options")
    session.wait_gone("TfrmSettings")

    session.focus(target)
    session.control("minus", control_key=LEFT_CONTROL)
    session.type_keys("x")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "\u2014x")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


def test_about_shows_until_ok(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    session.choose_from_tray_menu("about")
    _, rect = session.window("TfrmAbout")
    session.screenshot("about.png", *framed(rect))
    session.click_child("TfrmAbout", "OK")
    session.wait_gone("TfrmAbout")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


ABOUT_READ = [
    'window TfrmAbout client "About Marksmith"',
    '  element text "\u00a9 2008 Marksmith authors"',
    '  element link "marksmith.example.org" value "https://marksmith.example.org" action "Jump"',
    '  element text "Thanks to everyone who sent ideas and corrections."',
    '  window TkContainer client ""',
    '    element graphic "Marksmith"',
    '    element text "Marksmith"',
    '    element text "version 1.5  [August 6, 2008]"',
    '  window TkContainer client ""',
    '    element text "Made on Linux, for Windows."',
]
OPTIONS_READ = [
    '  window TkContainer grouping " Control Key "',
    '  window TkContainer grouping " Enabling Hot Key "',
    '    element text "+"',
]


def read_aloud(session, class_name):
    """What a screen reader, another process, learns of the dialog: the
    program's own objects (containers and their windowless elements) and
    the name the system's object gives the letter box."""
    code, out = session.run_helper("accessible", class_name)
    if code != 0:
        raise e2e.Failure(f"the helper found no {class_name} to read")
    lines = out.splitlines()
    ours = [line for line in lines if " TfrmAbout " in line or " TkContainer " in line or " element " in line]
    return ours, lines


def test_a_screen_reader_reads_every_text_of_both_dialogs(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    session.choose_from_tray_menu("about")
    session.window("TfrmAbout")
    ours, lines = read_aloud(session, "TfrmAbout")
    if ours != ABOUT_READ:
        raise e2e.Failure("the About dialog reads:\n" + "\n".join(lines))
    session.click_child("TfrmAbout", "OK")
    session.wait_gone("TfrmAbout")

    session.choose_from_tray_menu("options")
    session.window("TfrmSettings")
    ours, lines = read_aloud(session, "TfrmSettings")
    edit = [line.strip() for line in lines if line.strip().startswith("window Edit ")]
    if ours != OPTIONS_READ or len(edit) != 1 or not edit[0].endswith('"Win"'):
        raise e2e.Failure("the options dialog reads:\n" + "\n".join(lines))
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


if __name__ == "__main__":
    e2e.main(test_options_change_the_control_key_at_once, test_about_shows_until_ok,
             test_a_screen_reader_reads_every_text_of_both_dialogs)
