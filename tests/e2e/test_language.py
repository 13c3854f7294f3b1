"""The interface's language as a user meets it: [Options] Language=ru gives
Russian dialogs, error box and menu; a Russian display language gives Russian
too, unless Language=en asks for English. Wine takes the display language
from the Linux locale of the process (LC_ALL=ru_RU.UTF-8, which need not be
installed). Menus and balloons cannot be read from another process here: the
menu's width tells its captions apart, the texts themselves are checked
in-process."""

import shutil

import e2e
from test_dialogs import ABOUT_READ, OPTIONS_READ, read_aloud

RUSSIAN_DISPLAY = "ru_RU.UTF-8"
# What changes in the dialogs' readings; key names and the site stay.
RUSSIAN = {
    '"About Marksmith"': '"О программе Marksmith"',
    '"\u00a9 2008 Marksmith authors"': '"\u00a9 2008 авторы Marksmith"',
    '"Thanks to everyone who sent ideas and corrections."': '"Спасибо всем, кто присылал идеи и исправления."',
    '"version 1.5  [August 6, 2008]"': '"версия 1.5  [6 августа 2008 г.]"',
    '"Made on Linux, for Windows."': '"Сделано в Linux для Windows."',
    '" Control Key "': '" Управляющая клавиша "',
    '" Enabling Hot Key "': '" Клавиша включения "',
    'action "Jump"': 'action "Перейти"',
}


def in_russian(lines):
    translated = list(lines)
    for english, russian in RUSSIAN.items():
        translated = [line.replace(english, russian) for line in translated]
    return translated


def check_dialogs(session, russian):
    """Opens both dialogs from the tray menu and reads them as a screen reader
    does; returns the tray menu's width."""
    left, top, right, bottom = session.choose_from_tray_menu("about")
    session.window("TfrmAbout")
    ours, lines = read_aloud(session, "TfrmAbout")
    expected = in_russian(ABOUT_READ) if russian else ABOUT_READ
    if ours != expected:
        raise e2e.Failure("the About dialog reads:\n" + "\n".join(lines))
    session.click_child("TfrmAbout", "\u041e\u041a" if russian else "OK")
    session.wait_gone("TfrmAbout")

    session.choose_from_tray_menu("options")
    session.window("TfrmSettings")
    ours, lines = read_aloud(session, "TfrmSettings")
    expected = in_russian(OPTIONS_READ) if russian else OPTIONS_READ
    edit = [line.strip() for line in lines if line.strip().startswith("window Edit ")]
    if ours != expected or len(edit) != 1 or not edit[0].endswith('"Win"'):
        raise e2e.Failure("the options dialog reads:\n" + "\n".join(lines))
    session.click_child("TfrmSettings", "\u041e\u041a" if russian else "OK")
    session.wait_gone("TfrmSettings")
    return right - left


def test_language_ru_gives_russian_texts(session):
    session.write_settings("[Options]\nLanguage=ru\nStarts=1\n")
    marksmith = session.start_marksmith()
    left, top, right, bottom = session.open_tray_menu()
    session.screenshot("tray-menu.ru.png", 0, 0, right + 24, bottom + 24)
    e2e.xdotool("mousemove", str(left + 30), str(bottom - 10), "click", "1")  # Exit, the last item
    session.wait_exit(marksmith, "the main program after Exit")
    marksmith = session.start_marksmith()
    check_dialogs(session, russian=True)
    # A second start's balloon: its text is checked in-process; here it shows.
    second = session.wine(session.bin_dir / "marksmith.exe")
    session.wait_exit(second, "the second start")
    session.window("tooltips_class32")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")

    # The error box of a start without the hook library.
    folder = session.temp / "no library"
    folder.mkdir()
    shutil.copy(session.bin_dir / "marksmith.exe", folder)
    marksmith = session.wine(folder / "marksmith.exe")
    text = session.answer_message_box("Marksmith")
    if text != "Библиотека DLL не найдена.":
        raise e2e.Failure(f"the error box says {text!r}")
    session.choose_from_tray_menu("exit")
    session.wait_exit(marksmith, "the main program after Exit")


def test_a_russian_display_language_gives_russian_unless_english_is_chosen(session):
    widths = {}
    for setting, russian in (("", True), ("Language=en\n", False), ("Language=xx\n", True)):
        session.write_settings(f"[Options]\n{setting}Starts=1\n")
        marksmith = session.start_marksmith(locale=RUSSIAN_DISPLAY)
        widths[setting] = check_dialogs(session, russian)
        session.close_all()
        session.wait_exit(marksmith, "the main program after /closeall")
    # The Russian captions are longer than the English ones, and the menu is as wide as its longest.
    if not widths[""] > widths["Language=en\n"] or widths[""] != widths["Language=xx\n"]:
        raise e2e.Failure(f"the tray menu's widths: {widths}")


if __name__ == "__main__":
    e2e.main(test_language_ru_gives_russian_texts,
             test_a_russian_display_language_gives_russian_unless_english_is_chosen)
