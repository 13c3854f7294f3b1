"""The keyboard hint as a user meets it: crib.en.exe opens its window without
taking the keyboard from the program in use, a second start closes it,
"/closeall" closes it or does nothing, control key + F1 toggles it through the
main program, and the main program's exit closes it. What it shows is the
keyboard picture, faded by the wheel when a compositor draws the opacity."""

import shutil
import subprocess
import time
from pathlib import Path

import e2e

PICTURE = Path(__file__).resolve().parents[2] / "crib" / "KbdImg.bmp"
WIDTH, HEIGHT = 593, 208
BUTTON = (573, 4, 589, 20)  # the close button, in window coordinates: left, top, right, bottom
FIRST_FILE = "[Keyboard]\r\nAlphaBlendValue=255\r\nTop=200\r\nLeft=200\r\n"


def crib(session):
    return session.bin_dir / "crib.en.exe"


def settings_text(session):
    return session.settings_file().read_bytes().decode("ascii")


def hint_window(session):
    """Waits for the hint window; its screen rectangle."""
    return session.window("TfrmCrib", "Marksmith")[1]


def hint_gone(session, what):
    if session.run_helper("gone", "TfrmCrib")[0] != 0:
        raise e2e.Failure(f"the hint window is still open after {what}")


def wait_until_ended(session, what):
    """Until the last hint program has let go of its mutex: a start before
    that would only close again."""
    if session.run_helper("no-mutex", "quillpad_kbd_mutex")[0] != 0:
        raise e2e.Failure(f"the hint program's mutex is still there after {what}")


def opacity(session):
    code, out = session.run_helper("opacity", "TfrmCrib")
    if code != 0:
        raise e2e.Failure("no hint window to read the opacity of")
    return int(out)


def click(x, y, button=1):
    e2e.xdotool("mousemove", str(x), str(y), "click", str(button))


def close_any_hint(session):
    """Whatever a failed test left open must not answer the next test's start."""
    session.run_wine(crib(session), "/closeall")


def picture_pixels():
    """KbdImg.bmp (8 bits, palette, bottom-up rows) as red, green, blue bytes from the top row."""
    data = PICTURE.read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    header = int.from_bytes(data[14:18], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    if (width, height, data[28]) != (WIDTH, HEIGHT, 8):
        raise e2e.Failure(f"KbdImg.bmp is {width}x{height}, {data[28]} bits")
    palette = data[14 + header:offset]
    stride = (width + 3) // 4 * 4
    pixels = bytearray()
    for row in range(height - 1, -1, -1):
        for index in data[offset + row * stride:offset + row * stride + width]:
            blue, green, red = palette[index * 4:index * 4 + 3]
            pixels += bytes((red, green, blue))
    return bytes(pixels)


def showing(session, left, top, expected, tolerance=0):
    """The screen's rectangle under the hint window, if it shows what is
    expected outside the close button."""
    shot = session.grab(left, top, WIDTH, HEIGHT)
    return shot if differences(shot, expected, tolerance) == 0 else None


def under_button(x, y):
    return BUTTON[0] <= x < BUTTON[2] and BUTTON[1] <= y < BUTTON[3]


def differences(shot, expected, tolerance=0):
    """Pixels outside the close button whose channels differ by more than the tolerance."""
    count = 0
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if under_button(x, y):
                continue
            i = (y * WIDTH + x) * 3
            if any(abs(shot[i + c] - expected[i + c]) > tolerance for c in range(3)):
                count += 1
    return count


def test_start_keeps_the_keyboard_and_a_second_start_closes(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    session.focus(target)
    session.type_keys("a")
    e2e.wait_for_text("the typing target's text", lambda: output.read_text("utf-8"), "a")
    try:
        first = session.wine(crib(session))
        if hint_window(session) != (200, 200, 200 + WIDTH, 200 + HEIGHT):
            raise e2e.Failure(f"the hint window opened at {hint_window(session)}")
        if opacity(session) != 255:
            raise e2e.Failure(f"the hint window opened with the opacity {opacity(session)}")
        session.type_keys("b")
        e2e.wait_for_text("the typing target's text with the hint open",
                          lambda: output.read_text("utf-8"), "ab")

        started = time.monotonic()
        second = session.wine(crib(session))
        if session.wait_exit(first, "the first instance after a second start") != 0:
            raise e2e.Failure("the first instance did not end with exit code 0")
        if session.wait_exit(second, "the second start") != 0:
            raise e2e.Failure("the second start did not end with exit code 0")
        took = time.monotonic() - started
        print(f"the second start ended after {took:.2f} s")
        if took < 0.5:
            raise e2e.Failure(f"the second start ended after {took:.2f} s, without its pause")
        hint_gone(session, "a second start")
        if settings_text(session) != FIRST_FILE:
            raise e2e.Failure(f"the settings after closing: {settings_text(session)!r}")

        # The instance is gone with its mutex: the next start opens the window again.
        third = session.wine(crib(session))
        hint_window(session)
        if session.close_all(crib(session)) != 0:
            raise e2e.Failure("crib.en.exe /closeall did not end with exit code 0")
        session.wait_exit(third, "the third instance after /closeall")
        hint_gone(session, "/closeall")
    finally:
        close_any_hint(session)


def test_click_drag_and_wheel_leave_the_program_in_use_in_front(session):
    session.reset_settings()
    first_output, second_output = session.temp / "first.txt", session.temp / "second.txt"
    first_target = session.start_target(first_output, "First program")
    session.focus(first_target)
    try:
        hint = session.wine(crib(session))
        hint_window(session)
        # The user moves on to a second program (it lies over the first).
        second_target = session.start_target(second_output, "Second program")
        session.focus(second_target)
        session.type_keys("x")
        e2e.wait_for_text("the second program's text", lambda: second_output.read_text("utf-8"), "x")

        click(200 + 300, 200 + 100)  # on the picture's H, which types nothing, clear of both programs
        session.type_keys("y")
        e2e.wait_for_text("the second program's text after a click on the hint",
                          lambda: second_output.read_text("utf-8"), "xy")

        e2e.xdotool("mousemove", "500", "350", "mousedown", "1", "mousemove", "540", "380",
                    "mousemove", "560", "390", "mouseup", "1")
        e2e.wait_for("the hint window at its new place",
                     lambda: session.window("TfrmCrib")[1][:2] == (260, 240), timeout=10)
        e2e.xdotool("click", "5")  # the wheel, towards the user
        e2e.wait_for("the hint window faded", lambda: opacity(session) == 243, timeout=10)
        session.type_keys("z")
        e2e.wait_for_text("the second program's text after a drag and a wheel turn",
                          lambda: second_output.read_text("utf-8"), "xyz")
        if first_output.read_text("utf-8") != "":
            raise e2e.Failure(f"the first program got {first_output.read_text('utf-8')!r}")

        session.close_all(crib(session))
        session.wait_exit(hint, "the hint program after /closeall")
        if settings_text(session) != "[Keyboard]\r\nAlphaBlendValue=243\r\nTop=240\r\nLeft=260\r\n":
            raise e2e.Failure(f"the settings after closing: {settings_text(session)!r}")
    finally:
        close_any_hint(session)


def test_closeall_with_none_open_leaves_nothing(session):
    session.reset_settings()
    copy = session.temp / "closeall"
    copy.mkdir()
    shutil.copy(crib(session), copy)
    for what, args in (("/closeall", [crib(session), "/closeall"]),
                       ("a path holding closeall", [copy / "crib.en.exe"])):
        started = time.monotonic()
        if session.wait_exit(session.wine(*args), what, timeout=10) != 0:
            raise e2e.Failure(f"{what}: exit code not 0")
        print(f"{what}: ended after {time.monotonic() - started:.2f} s")
        hint_gone(session, what)
        if session.settings_folder().exists():
            raise e2e.Failure(f"{what}: the settings folder was created")
    try:
        # No mutex was left behind: a plain start opens the window.
        hint = session.wine(crib(session), "/CloseAll")  # any capital letter: no close request
        hint_window(session)
        session.close_all(crib(session))
        session.wait_exit(hint, "the hint program after /closeall")
    finally:
        close_any_hint(session)


# COM and what it brings: the main program maps them only when a screen
# reader or a shell call first needs them, and starting the hint needs neither.
COM_DLLS = {"ole32.dll", "oleaut32.dll", "combase.dll", "rpcrt4.dll"}


def test_control_f1_toggles_it_and_the_main_programs_exit_closes_it(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    try:
        if COM_DLLS & session.mapped_dlls(marksmith):
            raise e2e.Failure(f"mapped at start: {sorted(COM_DLLS & session.mapped_dlls(marksmith))}")
        session.focus(target)
        session.control("F1")
        hint_window(session)
        session.type_keys("q")
        e2e.wait_for_text("the typing target's text with the hint open",
                          lambda: output.read_text("utf-8"), "q")
        session.control("F1")
        hint_gone(session, "control key + F1")
        if settings_text(session) != FIRST_FILE:
            raise e2e.Failure(f"the settings after closing: {settings_text(session)!r}")
        wait_until_ended(session, "control key + F1")
        if COM_DLLS & session.mapped_dlls(marksmith):
            raise e2e.Failure("mapped once the hint was opened and closed: "
                              f"{sorted(COM_DLLS & session.mapped_dlls(marksmith))}")

        session.control("F1")
        hint_window(session)
        session.close_all()
        session.wait_exit(marksmith, "the main program after /closeall")
        hint_gone(session, "the main program's exit")
    finally:
        close_any_hint(session)


def test_screenshot_shows_the_picture(session):
    session.reset_settings()
    expected = picture_pixels()
    e2e.xdotool("mousemove", "0", "0")  # the close button idle
    try:
        hint = session.wine(crib(session))
        hint_window(session)
        shot = e2e.wait_for("the picture on the screen", lambda: showing(session, 200, 200, expected),
                            timeout=10)
        changed = sum(1 for y in range(BUTTON[1], BUTTON[3]) for x in range(BUTTON[0], BUTTON[2])
                      if shot[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]
                      != expected[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3])
        if changed == 0:
            raise e2e.Failure("no close button over the picture")
        session.close_all(crib(session))
        session.wait_exit(hint, "the hint program after /closeall")
    finally:
        close_any_hint(session)


# Typed into notepad, partly under the hint; the caret ends on an empty line, clear of the hint.
TEXT = ("Marksmith types typographic characters in any program.\n"
        "Hold AltGr and press a key: AltGr+minus gives an em dash, AltGr+Shift+minus an en dash,\n"
        "AltGr+L and AltGr+; give curly quotes, AltGr+N the numero sign.\n"
        "The keyboard hint floats above every window, see-through, and leaves the keyboard alone:\n"
        "drag it by the picture, fade it with the mouse wheel, close it with its cross.\n")
PLACE = (330, 80)  # where the hint is stored to open, over notepad's text


def test_wheel_fades_the_window_under_a_compositor(session):
    session.reset_settings()
    session.settings_folder().mkdir(parents=True)
    place = f"[Keyboard]\r\nTop={PLACE[1]}\r\nLeft={PLACE[0]}\r\n"
    session.settings_file().write_bytes(place.encode("ascii"))
    session.wine("notepad")
    notepad = session.find_window("Notepad")
    session.focus(notepad)
    e2e.xdotool("type", "--delay", "5", TEXT)
    # Some 330 keys: on a loaded machine Wine takes them in far slower than
    # xdotool sends them (once still arriving after 20 s), so a wide bound.
    e2e.wait_for_text("notepad's text", lambda: session.run_helper("text", "Notepad")[1], TEXT, timeout=120.0)
    e2e.xdotool("mousemove", "5", "700")
    compositor = subprocess.Popen(["xcompmgr", "-n"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        background = e2e.wait_for("a stable screen under the compositor", lambda: stable(session, *PLACE),
                                  timeout=10)
        hint = session.wine(crib(session))
        if hint_window(session) != (*PLACE, PLACE[0] + WIDTH, PLACE[1] + HEIGHT):
            raise e2e.Failure(f"the hint window opened at {hint_window(session)}")
        picture = picture_pixels()
        e2e.wait_for("the opaque picture on the screen", lambda: showing(session, *PLACE, picture),
                     timeout=10)

        e2e.xdotool("mousemove", str(PLACE[0] + 300), str(PLACE[1] + 150))
        for _ in range(5):
            e2e.xdotool("click", "5")
        e2e.wait_for("the opacity after five notches", lambda: opacity(session) == 195, timeout=10)
        blended = bytes(round((195 * p + (255 - 195) * b) / 255) for p, b in zip(picture, background))
        e2e.xdotool("mousemove", "5", "700")
        e2e.wait_for("the faded picture on the screen",
                     lambda: showing(session, *PLACE, blended, tolerance=2), timeout=10)
        session.screenshot("hint.png", 0, 0, PLACE[0] + WIDTH + 24, PLACE[1] + HEIGHT + 24)
        session.close_all(crib(session))
        session.wait_exit(hint, "the hint program after /closeall")
    finally:
        close_any_hint(session)
        compositor.kill()
        compositor.wait()


def stable(session, left, top):
    """The screen's rectangle under the hint window, if two looks in a row agree."""
    first = session.grab(left, top, WIDTH, HEIGHT)
    time.sleep(0.2)
    return first if session.grab(left, top, WIDTH, HEIGHT) == first else None


if __name__ == "__main__":
    e2e.main(test_start_keeps_the_keyboard_and_a_second_start_closes,
             test_click_drag_and_wheel_leave_the_program_in_use_in_front,
             test_closeall_with_none_open_leaves_nothing,
             test_control_f1_toggles_it_and_the_main_programs_exit_closes_it,
             test_screenshot_shows_the_picture, test_wheel_fades_the_window_under_a_compositor)
