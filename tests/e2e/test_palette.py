"""The search palette with the real binaries, in Wine's notepad: the control
key + F2 opens it, a query and Enter type the character found where
the caret was and hand the keyboard back; Shift+Enter gathers characters;
Esc types nothing; the characters picked last come first after a restart.
(Xvfb keeps the US keyboard layout, so the Russian queries are tested
in-process.)"""

import e2e

PALETTE = "MarksmithPalette"


def notepad_text(session):
    return session.run_helper("text", "Notepad")[1]


def start(session, text):
    """Marksmith, and notepad in front holding this text."""
    session.reset_settings()
    marksmith = session.start_marksmith()
    session.wine("notepad")
    notepad = session.find_window("Notepad")
    # Off the system tray's window, which notepad's first place covers.
    e2e.xdotool("windowmove", notepad, "160", "160")
    session.focus(notepad)
    e2e.xdotool("type", text)
    e2e.wait_for_text("notepad's text", lambda: notepad_text(session), text, timeout=60.0)
    return marksmith, notepad


def open_palette(session):
    session.control("F2")
    session.window(PALETTE)
    e2e.wait_for("the palette in front", lambda: session.foreground().startswith(PALETTE + " "))


def query(text):
    """Types a query into the palette's search box."""
    e2e.xdotool("type", "--delay", "30", text)


def back_in_notepad(session, typed, expected):
    """Notepad has the keyboard again: what is typed now lands behind the character."""
    session.wait_gone(PALETTE)
    e2e.wait_for("notepad in front", lambda: "Notepad" in session.foreground())
    session.type_keys(typed)
    e2e.wait_for_text("notepad's text typed after the palette", lambda: notepad_text(session), expected)


def choose(session, text, then="Return"):
    open_palette(session)
    # Searched at each keystroke, in the order of the keys: Enter comes after.
    query(text)
    session.type_keys(then)


def test_a_name_an_entity_and_a_code_point_type_their_characters(session):
    marksmith, notepad = start(session, "a")
    try:
        choose(session, "em dash")
        e2e.wait_for_text("notepad's text after \"em dash\"", lambda: notepad_text(session), "a\u2014")
        back_in_notepad(session, "b", "a\u2014b")
        choose(session, "laquo")
        e2e.wait_for_text("notepad's text after \"laquo\"", lambda: notepad_text(session), "a\u2014b\u00ab")
        choose(session, "u+2116")
        e2e.wait_for_text("notepad's text after \"u+2116\"", lambda: notepad_text(session),
                          "a\u2014b\u00ab\u2116")
    finally:
        session.close_all()
        marksmith.wait()


def test_typing_at_once_after_the_keys_goes_to_the_palette(session):
    marksmith, notepad = start(session, "a")
    try:
        # No pause between the keys, the query and Enter: the hook holds what
        # follows the keys until the palette has the keyboard and then types
        # it there, so nothing reaches notepad but the character chosen.
        e2e.xdotool("keydown", e2e.RIGHT_ALT, "key", "F2", "keyup", e2e.RIGHT_ALT, "type", "--delay", "0", "mdash")
        session.type_keys("Return")
        e2e.wait_for_text("notepad's text after typing at once", lambda: notepad_text(session), "a\u2014")
        back_in_notepad(session, "b", "a\u2014b")
    finally:
        session.close_all()
        marksmith.wait()


def test_shift_enter_gathers_and_esc_types_nothing(session):
    marksmith, notepad = start(session, "a")
    try:
        open_palette(session)
        query("laquo")
        session.type_keys("shift+Return")
        session.type_keys(*["BackSpace"] * 5)
        query("raquo")
        session.type_keys("shift+Return")
        session.type_keys("Return")
        e2e.wait_for_text("notepad's text after two picks", lambda: notepad_text(session), "a\u00ab\u00bb")
        back_in_notepad(session, "b", "a\u00ab\u00bbb")

        open_palette(session)
        query("mdash")
        session.type_keys("Escape")
        back_in_notepad(session, "c", "a\u00ab\u00bbbc")
    finally:
        session.close_all()
        marksmith.wait()


def test_the_characters_picked_last_come_first_after_a_restart(session):
    marksmith, notepad = start(session, "a")
    try:
        choose(session, "section sign")
        e2e.wait_for_text("notepad's text", lambda: notepad_text(session), "a\u00a7")
    finally:
        session.close_all()
        marksmith.wait()
    settings = session.settings_file().read_bytes().decode("latin-1")
    if "[Recent]" not in settings or "A7" not in settings.upper():
        raise e2e.Failure(f"the settings file keeps no recent list: {settings!r}")

    marksmith = session.start_marksmith()
    try:
        session.focus(notepad)
        # The empty query lists the recent characters first: Enter types the newest.
        open_palette(session)
        session.type_keys("Return")
        e2e.wait_for_text("notepad's text after the restart", lambda: notepad_text(session), "a\u00a7\u00a7")
    finally:
        session.close_all()
        marksmith.wait()


if __name__ == "__main__":
    e2e.main(test_a_name_an_entity_and_a_code_point_type_their_characters,
             test_typing_at_once_after_the_keys_goes_to_the_palette,
             test_shift_enter_gathers_and_esc_types_nothing,
             test_the_characters_picked_last_come_first_after_a_restart)
