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


if __name__ == "__main__":
    e2e.main(test_options_change_the_control_key_at_once, test_about_shows_until_ok)
