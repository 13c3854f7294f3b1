"""Any user name, any folder: the programs installed under a folder whose name
is outside the system's code page, with their settings under another such
folder, start, type, open the keyboard hint and save exactly as they do under
plain ASCII paths."""

import shutil

import e2e

CYRILLIC = "\u0418\u0432\u0430\u043d"  # Иван


def run_from(session, root, target, output, typed_before):
    programs = root / "AppData" / "Local" / "Programs" / "Marksmith"
    roaming = root / "AppData" / "Roaming"
    programs.mkdir(parents=True)
    roaming.mkdir(parents=True)
    for name in ("marksmith.exe", "keysnare.dll", "crib.en.exe"):
        shutil.copy(session.bin_dir / name, programs)
    env = {"APPDATA": session.windows_path(roaming)}
    exe = programs / "marksmith.exe"
    # The receptor is published only after the library was found and bound.
    marksmith = session.start_marksmith(exe, env)
    session.focus(target)
    session.control("minus", "c")
    e2e.wait_for_text(f"typing from {root.name}", lambda: output.read_text("utf-8"),
                      typed_before + "\u2014\u00a9")
    # The hint program, started by the main program from the same folder.
    session.control("F1")
    session.window("TfrmCrib")
    # The main program's end closes the hint, which saves its place.
    session.close_all(exe, env)
    session.wait_exit(marksmith, f"the main program in {root.name} after /closeall")
    session.wait_gone("TfrmCrib")
    if session.run_helper("no-mutex", "quillpad_kbd_mutex")[0] != 0:
        raise e2e.Failure(f"the hint program from {root.name} did not end")
    settings = roaming / "marksmith" / "marksmith.ini"
    if not settings.exists():
        raise e2e.Failure(f"no settings file was saved under {root.name}")
    return settings.read_bytes()


def test(session):
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    plain = run_from(session, session.temp / "Ivan", target, output, "")
    cyrillic = run_from(session, session.temp / CYRILLIC, target, output, "\u2014\u00a9")
    if cyrillic != plain:
        raise e2e.Failure(f"the settings files differ: {plain!r} against {cyrillic!r}")
    if b"[Keyboard]\r\nMinAlphaValue=50\r\nAlphaBlendValue=255\r\nTop=200\r\nLeft=200\r\n" not in cyrillic:
        raise e2e.Failure(f"the hint program saved no place: {cyrillic!r}")


if __name__ == "__main__":
    e2e.main(test)
