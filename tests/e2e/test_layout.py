"""The user's layout file with the real binaries: layout.txt in the settings
folder gives Q the characters Ω and, with Shift, 😀 (above U+FFFF) and
removes minus's; the typing follows it through both deliveries, a change
saved while the program runs is taken up, and a bad line is told in a
balloon while the other lines work; saves of every kind (by rename, a
second edit of the same size and time) are taken up. (A balloon's text
cannot be read from another process under Wine: the in-process tests check
what it says.)"""

import os
import time

import e2e

LAYOUT = "# my layout\r\nq   \u03a9   U+1F600\r\n-   none\r\n"


def prepare(session, layout):
    session.reset_settings()
    session.settings_folder().mkdir(parents=True)
    # Not a first start: no balloon but ours near the icon.
    session.settings_file().write_bytes(b"[Options]\r\nStarts=1\r\n")
    (session.settings_folder() / "layout.txt").write_bytes(layout.encode("utf-8"))


def type_the_keys(session, window):
    session.focus(window)
    session.control("q")
    session.control("q", shift=True)
    session.control("minus")
    session.control("comma")  # left as built in: «
    session.type_keys("x")


def wait_for_new_character(session, window, read, character):
    """Types Right Alt+Q until the changed file's character arrives."""
    start = time.monotonic()

    def arrived():
        before = len(read())
        session.control("q")
        e2e.wait_for("Right Alt+Q's character", lambda: len(read()) > before, timeout=10)
        return character in read()  # the focus click may have put the caret anywhere in the text

    session.focus(window)
    e2e.wait_for(f"{character!r} from the changed file", arrived, timeout=10)
    print(f"the changed file's character arrived {time.monotonic() - start:.1f} s after the save")


def test_the_file_drives_typing_in_both_deliveries(session):
    prepare(session, LAYOUT)
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    type_the_keys(session, target)
    # Right Alt+minus passes; the edit box ignores the system character it makes.
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "\u03a9\U0001F600\u00abx")

    host_output = session.temp / "host.txt"
    host_process = session.wine(session.helper, "host", host_output)
    host = session.find_window("Marksmith modern host")
    e2e.wait_for("the host's file", host_output.exists)
    type_the_keys(session, host)
    # "~" marks a character that did not come through the input stream:
    # minus, passed, reaches the host as a plain "-".
    e2e.wait_for_text("the host's characters", lambda: host_output.read_text("utf-8"),
                      "\u03a9\U0001F600~-\u00ab~x")

    # Saved while the program runs: marksmith.ini beside it is written too.
    session.settings_file().write_bytes(b"[Options]\r\nStarts=1\r\nActivated=1\r\n")
    (session.settings_folder() / "layout.txt").write_bytes("q \u221e\r\n".encode("utf-8"))
    wait_for_new_character(session, target, lambda: output.read_text("utf-8"), "\u221e")
    session.control("minus")  # the target is still in front
    e2e.wait_for("the built-in em dash again", lambda: "\u2014" in output.read_text("utf-8"))

    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")
    host_process.kill()
    host_process.wait()
    if (session.settings_folder() / "layout.txt").read_bytes() != "q \u221e\r\n".encode("utf-8"):
        raise e2e.Failure("the layout file was written")


def test_a_bad_line_is_told_and_the_other_lines_work(session):
    prepare(session, "q \u03a9\r\nx U+D800\r\n- none\r\n")
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    session.window("tooltips_class32")  # the balloon naming line 2
    session.focus(target)
    session.control("q", "minus", "x")  # X keeps its built-in ×
    session.type_keys("y")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "\u03a9\u00d7y")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


def test_saves_of_every_kind_take_effect(session):
    prepare(session, "q \u03a9\r\n")
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    read = lambda: output.read_text("utf-8")
    wait_for_new_character(session, target, read, "\u03a9")

    layout = session.settings_folder() / "layout.txt"
    # An editor that writes a new file and renames it over the old one.
    saved = layout.with_name("layout.txt.new")
    saved.write_bytes("q \u2211\r\n".encode("utf-8"))
    os.replace(saved, layout)
    wait_for_new_character(session, target, read, "\u2211")

    # A second edit of the same size that leaves the time as it was, as a
    # FAT volume's two-second times do.
    stamp = layout.stat().st_mtime_ns
    layout.write_bytes("q \u220f\r\n".encode("utf-8"))
    os.utime(layout, ns=(stamp, stamp))
    wait_for_new_character(session, target, read, "\u220f")

    layout.unlink()
    wait_for_new_character(session, target, read, "\u00a4")  # the built-in layout's
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


if __name__ == "__main__":
    e2e.main(test_the_file_drives_typing_in_both_deliveries, test_a_bad_line_is_told_and_the_other_lines_work,
             test_saves_of_every_kind_take_effect)
