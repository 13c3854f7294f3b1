"""Typing through the control key: the real marksmith.exe with its real
keysnare.dll types into another program's edit box."""

import e2e

# Right Alt with: minus, Shift+minus, space, 0, 6 (a combining circumflex),
# G (no character: nothing at all), then a plain x, which also shows that the
# application did not enter its menu loop when Alt went up.
EXPECTED = "\u2014\u2013\u00a0\u2265\u0302x"


def type_the_sequence(session, window):
    session.focus(window)
    session.control("minus")
    session.control("minus", shift=True)
    session.control("space", "0", "6", "g")
    session.type_keys("x")


def test(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()

    type_the_sequence(session, target)
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), EXPECTED)

    session.wine("notepad")
    notepad = session.find_window("Notepad")
    type_the_sequence(session, notepad)
    e2e.wait_for_text("notepad's text", lambda: session.run_helper("text", "Notepad")[1], EXPECTED)

    marksmith.kill()
    marksmith.wait()
    session.focus(target)
    session.type_keys("y", "z")
    e2e.wait_for_text("the typing target's text after the main program ended",
                      lambda: output.read_text("utf-8"), EXPECTED + "yz")


if __name__ == "__main__":
    e2e.main(test)
