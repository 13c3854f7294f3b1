"""The scripted demonstration ./run shows when there is no display: Marksmith
types a line of typographic characters into Wine's notepad on a virtual
display and opens the keyboard hint over it; the text that arrived is printed
and a screenshot of Notepad with the hint saved where MARKSMITH_DEMO_SCREENSHOT
says. Runs inside tools/with-wine."""

import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import e2e  # noqa: E402


def demo(session):
    session.reset_settings()
    print("Starting marksmith.exe with its keyboard hook …")
    marksmith = session.start_marksmith()
    session.wine("notepad")
    notepad = session.find_window("Notepad")
    session.focus(notepad)
    print("Typing into notepad: plain letters, and keys pressed while AltGr is held")
    session.type_keys("shift+q", "u", "o", "t", "e")
    session.control("space", "l")                         # no-break space, “
    session.type_keys("shift+m", "a", "r", "k", "s")
    session.control("semicolon", "space", "minus", "space", "c", "space", "n")  # ” — © №
    session.type_keys("5")
    session.control("space", "equal", "space")            # ≠
    session.control("2", shift=True)                      # ½
    session.type_keys("space", "e")
    session.control("backslash")                          # combining acute: é
    def typed():
        text = session.run_helper("text", "Notepad")[1]
        return text if text.endswith("e\u0301") else None

    text = e2e.wait_for("notepad's text", typed)
    print("Notepad now holds:", text)
    print("Code points:", " ".join(f"U+{ord(ch):04X}" for ch in text if ord(ch) > 127))
    print("Opening the keyboard hint with AltGr+F1 …")
    session.control("F1")
    hint = session.window("TfrmCrib")[1]
    screenshot(session, Path(os.environ["MARKSMITH_DEMO_SCREENSHOT"]), hint)
    print("Ending marksmith.exe with /closeall (it closes the hint too) …")
    session.close_all()
    session.wait_exit(marksmith, "marksmith.exe")
    session.wait_gone("TfrmCrib")


def screenshot(session, path, hint):
    """Saves Notepad's window and the hint as they show now."""
    left, top, right, bottom = session.window("Notepad")[1]
    left, top = max(min(left, hint[0]), 0), max(min(top, hint[1]), 0)
    right, bottom = max(right, hint[2]), max(bottom, hint[3])
    subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                    str(path)], check=True)
    print("Screenshot:", path.resolve())


if __name__ == "__main__":
    e2e.main(demo)
