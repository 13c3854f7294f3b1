"""The hint's keys with the real binaries: a click on a key of the picture
types its character into Wine's notepad, which keeps the focus; a drag types
nothing; resting on a key shows its tip, whose window text names the key's
characters; a click types with typing through the control key switched off
and into an excluded program too."""

import e2e

# The hint's place, and its keys' boxes at 96 DPI in window coordinates:
# left, top, right, bottom (right and bottom exclusive), as the picture's
# design lays them out.
PLACE = (200, 300)
KEYS = {"-": (431, 2, 471, 42)}


def crib(session):
    return session.bin_dir / "crib.en.exe"


def point(key, upper, left, top):
    """The middle of a key's upper or lower half on the screen, the window at left, top."""
    x0, y0, x1, y1 = KEYS[key]
    return left + (x0 + x1) // 2, top + y0 + ((y1 - y0) // 4 if upper else (y1 - y0) * 3 // 4)


def notepad_text(session):
    return session.run_helper("text", "Notepad")[1]


def tip(session):
    """The key tip's screen rectangle and its words, once one shows."""
    code, out = session.run_helper("window-text", "MarksmithKeyTip")
    if code != 0:
        raise e2e.Failure("no key tip showed")
    first, _, text = out.partition("\n")
    return tuple(int(v) for v in first.split()), text.replace("\n", "\r\n")


def in_front(session, what):
    if "Notepad" not in session.foreground():
        raise e2e.Failure(f"notepad lost the foreground {what}: {session.foreground()!r}")


def start_notepad(session, text):
    session.wine("notepad")
    notepad = session.find_window("Notepad")
    session.focus(notepad)
    e2e.xdotool("type", text)
    e2e.wait_for_text("notepad's text", lambda: notepad_text(session), text, timeout=60.0)
    return notepad


def open_hint(session):
    hint = session.wine(crib(session))
    _, rect = session.window("TfrmCrib", "Marksmith")
    if rect[:2] != PLACE:
        raise e2e.Failure(f"the hint window opened at {rect}")
    return hint


def click(x, y):
    e2e.xdotool("mousemove", str(x), str(y), "click", "1")


def test_a_click_types_into_notepad_a_drag_does_not_and_a_tip_names_the_key(session):
    session.write_settings(f"[Keyboard]\nLeft={PLACE[0]}\nTop={PLACE[1]}\n")
    start_notepad(session, "a")
    try:
        hint = open_hint(session)
        left, top = PLACE
        click(*point("-", False, left, top))
        e2e.wait_for_text("notepad's text after a click on minus", lambda: notepad_text(session), "a\u2014")
        click(*point("-", True, left, top))
        e2e.wait_for_text("notepad's text after a click on minus's upper half", lambda: notepad_text(session),
                          "a\u2014\u2013")
        in_front(session, "after the clicks")
        # The keyboard still types where the caret was.
        session.type_keys("b")
        e2e.wait_for_text("notepad's text typed after the clicks", lambda: notepad_text(session), "a\u2014\u2013b")

        # A drag from the key: the window follows, nothing is typed.
        x, y = point("-", False, left, top)
        e2e.xdotool("mousemove", str(x), str(y), "mousedown", "1", "mousemove", str(x + 20), str(y + 10),
                    "mousemove", str(x + 40), str(y + 10), "mouseup", "1")
        e2e.wait_for("the hint window at its new place",
                     lambda: session.window("TfrmCrib")[1][:2] == (left + 40, top + 10), timeout=10)
        session.type_keys("c")
        e2e.wait_for_text("notepad's text after the drag", lambda: notepad_text(session), "a\u2014\u2013bc")
        left, top = left + 40, top + 10

        # Resting on a key: its tip, below the pointer, the focus untouched.
        x, y = point("-", False, left, top)
        e2e.xdotool("mousemove", str(x - 2), str(y), "mousemove", str(x), str(y))
        rect, text = tip(session)
        if text != "\u2014  Em dash  U+2014  AltGr+-\r\n\u2013  En dash  U+2013  AltGr+Shift+-":
            raise e2e.Failure(f"the tip on minus reads {text!r}")
        if rect[0] != x or rect[1] <= y:
            raise e2e.Failure(f"the tip lies at {rect} for the pointer at {x}, {y}")
        session.screenshot("key-tip.en.png", left - 10, top - 10, max(rect[2], left + 593) + 10,
                           max(rect[3], top + 208) + 10)
        in_front(session, "while the tip shows")
        session.type_keys("d")
        e2e.wait_for_text("notepad's text typed while the tip shows", lambda: notepad_text(session),
                          "a\u2014\u2013bcd")

        session.close_all(crib(session))
        session.wait_exit(hint, "the hint program after /closeall")
    finally:
        session.run_wine(crib(session), "/closeall")
        session.run_wine("taskkill", "/im", "notepad.exe", "/f")


def test_a_click_types_with_typing_off_and_into_an_excluded_program(session):
    # The Russian interface: its tips speak Russian. The typing target is the
    # helper's, which a lone Alt leaves alone.
    session.write_settings(f"[Options]\nActivated=0\nLanguage=ru\n[Exclude]\ne2e_helper.exe=1\n"
                           f"[Keyboard]\nLeft={PLACE[0]}\nTop={PLACE[1]}\n")
    marksmith = session.start_marksmith()
    output = session.temp / "typed.txt"
    try:
        session.focus(session.start_target(output))
        # The control key does nothing here.
        session.control("minus")
        session.type_keys("y")
        e2e.wait_for("the plain key", lambda: output.read_text("utf-8").endswith("y"))
        if "\u2014" in output.read_text("utf-8"):
            raise e2e.Failure(f"the control key typed: {output.read_text('utf-8')!r}")
        typed = output.read_text("utf-8")
        hint = open_hint(session)
        left, top = PLACE
        click(*point("-", False, left, top))
        e2e.wait_for_text("the target's text after a click on minus", lambda: output.read_text("utf-8"),
                          typed + "\u2014")
        session.type_keys("z")
        e2e.wait_for_text("the target's text typed after the click", lambda: output.read_text("utf-8"),
                          typed + "\u2014z")

        x, y = point("-", False, left, top)
        e2e.xdotool("mousemove", str(x - 2), str(y), "mousemove", str(x), str(y))
        rect, text = tip(session)
        expected = ("\u2014  \u0414\u043b\u0438\u043d\u043d\u043e\u0435 \u0442\u0438\u0440\u0435  U+2014  AltGr+-\r\n"
                    "\u2013  \u041a\u043e\u0440\u043e\u0442\u043a\u043e\u0435 \u0442\u0438\u0440\u0435  U+2013  "
                    "AltGr+Shift+-")
        if text != expected:
            raise e2e.Failure(f"the tip on minus reads {text!r}")
        session.screenshot("key-tip.ru.png", left - 10, top - 10, max(rect[2], left + 593) + 10,
                           max(rect[3], top + 208) + 10)
        session.close_all(crib(session))
        session.wait_exit(hint, "the hint program after /closeall")
        session.close_all()
        session.wait_exit(marksmith, "the main program after /closeall")
    finally:
        session.run_wine(crib(session), "/closeall")
        session.close_all()


if __name__ == "__main__":
    e2e.main(test_a_click_types_into_notepad_a_drag_does_not_and_a_tip_names_the_key,
             test_a_click_types_with_typing_off_and_into_an_excluded_program)
