"""The programs at one display scale, in a Wine prefix of the scale test's
own whose LogPixels the runner (scale-run) has set: the in-process layout
tests, the real dialogs' sizes, and the real hint window drawn for the DPI
(sharp, not a stretched copy of the 96-DPI picture).

    test_scale.py BIN_DIR HELPER DPI WIN_TESTS KBDIMG"""

import os
import subprocess
import sys
from pathlib import Path

import e2e

FRAME = (0x62, 0x62, 0x62)  # the picture's outer frame line
WHITE = (0xFF, 0xFF, 0xFF)


def scale(value, dpi):
    """MulDiv(value, dpi, 96): rounded half away from zero."""
    product = value * dpi
    return (product + 48) // 96 if product >= 0 else -((-product + 48) // 96)


def gradient_energy(raw, width, height):
    """The mean squared difference of neighbouring pixels: higher when sharper."""
    total, count = 0, 0
    row = width * 3
    for y in range(height - 1):
        base = y * row
        for x in range(width - 1):
            at = base + x * 3
            for channel in range(3):
                value = raw[at + channel]
                dx = raw[at + 3 + channel] - value
                dy = raw[at + row + channel] - value
                total += dx * dx + dy * dy
            count += 1
    return total / count


def stretched(kbdimg, width, height, filter_name):
    """The 96-DPI picture stretched to this size by ImageMagick, as RGB bytes."""
    return subprocess.run(["convert", str(kbdimg), "-filter", filter_name, "-resize", f"{width}x{height}!",
                           "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


def check_dpi(session, dpi):
    code, out = session.run_helper("dpi")
    if code != 0 or int(out) != dpi:
        raise e2e.Failure(f"the prefix reports {out.strip()!r} DPI, expected {dpi}")


def check_in_process(win_tests):
    # Through the test launcher, which starts a program again that Wine ended before it ran.
    launcher = Path(__file__).resolve().parents[2] / "tools" / "wine-test"
    result = subprocess.run([str(launcher), str(win_tests), "--gtest_filter=ScaleTest.*:CribScaleTest.*:"
                             "HintClickTest.EveryKeyAndHalf*:HintClickTest.TheKeyUnderThePress*:HintKeyTipTest.TheTipSpeaks*"],
                            capture_output=True, timeout=300)
    output = result.stdout.decode("utf-8", "replace")
    if result.returncode != 0 or "[  PASSED  ]" not in output:
        raise e2e.Failure("the in-process scale tests failed:\n" + output[-4000:])


def check_hint(session, dpi, kbdimg, russian=False):
    """The hint of the English interface, or of the Russian one: drawn at every
    DPI, for its space bar's legend is Russian, KbdImg's English."""
    session.reset_settings()
    # Near the corner, so that the whole window is on the 1280 x 1024 screen at every scale.
    session.settings_folder().mkdir(parents=True)
    session.settings_file().write_bytes((b"[Options]\r\nLanguage=ru\r\n" if russian else b"") +
                                        b"[Keyboard]\r\nTop=20\r\nLeft=20\r\n")
    hint = session.wine(session.bin_dir / "crib.en.exe")
    _, (left, top, right, bottom) = session.window("TfrmCrib")
    width, height = right - left, bottom - top
    if (width, height) != (scale(593, dpi), scale(208, dpi)):
        raise e2e.Failure(f"the hint window is {width} x {height} at {dpi} DPI")
    shot = session.grab(left, top, width, height)
    line = max(1, round(dpi / 96))
    for y in range(height):
        expected = FRAME if y < line or y >= height - line else None
        if expected and tuple(shot[(y * width + width // 2) * 3:(y * width + width // 2) * 3 + 3]) != expected:
            raise e2e.Failure(f"row {y} of the frame is not the frame's colour at {dpi} DPI")
    below = tuple(shot[(line * width + width // 2) * 3:(line * width + width // 2) * 3 + 3])
    if below != WHITE:
        raise e2e.Failure(f"the frame line is wider than {line} pixels at {dpi} DPI: {below}")
    if dpi == 96:
        # The committed picture itself, but for the close button over the Backspace key.
        expected = stretched(kbdimg, width, height, "Point")
        differing = [i // 3 for i in range(0, len(shot), 3) if shot[i:i + 3] != expected[i:i + 3]
                     and not (573 <= (i // 3) % width < 589 and 4 <= (i // 3) // width < 20)]
        if russian and not differing:
            raise e2e.Failure("the Russian interface's hint is KbdImg, of the English legend")
        if differing and not russian:
            raise e2e.Failure(f"{len(differing)} pixels differ from the picture at 96 DPI")
    else:
        sharp = gradient_energy(shot, width, height)
        soft = gradient_energy(stretched(kbdimg, width, height, "Triangle"), width, height)
        print(f"{dpi} DPI: gradient energy {sharp:.0f}, the picture stretched bilinearly {soft:.0f}")
        if sharp <= soft:
            raise e2e.Failure(f"the hint at {dpi} DPI is no sharper than a stretched picture")
        if shot == stretched(kbdimg, width, height, "Point"):
            raise e2e.Failure(f"the hint at {dpi} DPI is the picture stretched pixel by pixel")
    session.wine(session.bin_dir / "crib.en.exe", "/closeall")
    session.wait_exit(hint, "the hint program after /closeall")


def check_dialogs(session, dpi, russian=False):
    """Both dialogs of the English or the Russian interface: the same sizes and places."""
    session.reset_settings()
    if russian:
        session.write_settings("[Options]\nLanguage=ru\n")
    marksmith = session.start_marksmith()
    ok_text = "\u041e\u041a" if russian else "OK"
    for name, window_class, size, ok in (("options", "TfrmSettings", (364, 270), (281, 237, 75, 25)),
                                         ("about", "TfrmAbout", (354, 243), (269, 195 + 13, 75, 25))):
        session.choose_from_tray_menu(name, dpi)
        code, out = session.run_helper("client", window_class)
        if code != 0:
            raise e2e.Failure(f"no {window_class} window at {dpi} DPI")
        left, top, right, bottom = map(int, out.split())
        if abs(right - left - scale(size[0], dpi)) > 1 or abs(bottom - top - scale(size[1], dpi)) > 1:
            raise e2e.Failure(f"{window_class} has a client area of {right - left} x {bottom - top} at {dpi} DPI")
        if russian and dpi in (96, 192):
            # For the README (tools/screenshots): the Russian dialogs at 100 and 200 %.
            _, frame = session.window(window_class)
            margin = scale(16, dpi)
            session.screenshot(f"{name}.ru-{dpi * 100 // 96}.png", frame[0] - margin, frame[1] - margin,
                               frame[2] + margin, frame[3] + margin)
        button = session.child(window_class, ok_text)
        want = (left + scale(ok[0], dpi), top + scale(ok[1], dpi),
                left + scale(ok[0], dpi) + scale(ok[2], dpi), top + scale(ok[1], dpi) + scale(ok[3], dpi))
        if any(abs(a - b) > 1 for a, b in zip(button, want)):
            raise e2e.Failure(f"{window_class}'s OK button is at {button}, expected {want} at {dpi} DPI")
        if window_class == "TfrmSettings":
            # The check box for the layout's AltGr characters, two lines beside the hot-key group.
            text = "Оставить символы AltGr моей раскладки" if russian else \
                "Keep the AltGr characters of my keyboard layout"
            place = (184, 170, 172, 34) if russian else (176, 170, 180, 34)
            box = session.child(window_class, text)
            want = (left + scale(place[0], dpi), top + scale(place[1], dpi),
                    left + scale(place[0], dpi) + scale(place[2], dpi),
                    top + scale(place[1], dpi) + scale(place[3], dpi))
            if any(abs(a - b) > 1 for a, b in zip(box, want)):
                raise e2e.Failure(f"the check box is at {box}, expected {want} at {dpi} DPI")
        session.click_child(window_class, ok_text)
        session.wait_gone(window_class)
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


def screenshot_over_notepad(session, dpi):
    """For the README: the hint over Notepad at this scale (tools/screenshots)."""
    session.reset_settings()
    session.settings_folder().mkdir(parents=True)
    session.settings_file().write_bytes(b"[Keyboard]\r\nTop=180\r\nLeft=40\r\n")
    session.wine("notepad")
    notepad = session.find_window("Notepad")
    session.focus(notepad)
    text = "Sharp at every scale: the hint at 200 %"
    # Notepad may take its first keys before its box has the focus: typed again until whole.
    for attempt in range(3):
        e2e.xdotool("key", "ctrl+a", "BackSpace")
        e2e.xdotool("type", "--delay", "5", text)
        try:
            e2e.wait_for_text("notepad's text", lambda: session.run_helper("text", "Notepad")[1], text, timeout=5)
            break
        except e2e.Failure:
            if attempt == 2:
                raise
    e2e.xdotool("mousemove", "5", "1000")
    hint = session.wine(session.bin_dir / "crib.en.exe")
    _, (left, top, right, bottom) = session.window("TfrmCrib")
    session.screenshot(f"hint-{dpi * 100 // 96}.png", 0, 0, right + scale(24, dpi), bottom + scale(24, dpi))
    session.wine(session.bin_dir / "crib.en.exe", "/closeall")
    session.wait_exit(hint, "the hint program after /closeall")
    e2e.xdotool("key", "--window", notepad, "alt+F4")


def main():
    bin_dir, helper, dpi, win_tests, kbdimg = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
    try:
        with e2e.Session(bin_dir, helper) as session:
            check_dpi(session, dpi)
            check_in_process(win_tests)
            check_hint(session, dpi, Path(kbdimg))
            check_hint(session, dpi, Path(kbdimg), russian=True)
            check_dialogs(session, dpi)
            check_dialogs(session, dpi, russian=True)
            if dpi == 192 and os.environ.get("MARKSMITH_SCREENSHOTS"):
                screenshot_over_notepad(session, dpi)
    except e2e.Failure as failure:
        print(f"FAILED at {dpi} DPI: {failure}")
        sys.exit(1)
    print(f"PASSED at {dpi} DPI")


if __name__ == "__main__":
    main()
