"""Characters reach a window that reads only the input stream (as UWP and
WinUI apps do) through the input stream, for Right Alt and for Left Ctrl as
the control key, and a plain key types normally afterwards."""

import e2e


def test(session):
    output = session.temp / "host.txt"
    for control_key, setting in ((e2e.RIGHT_ALT, None), ("Control_L", 162)):
        session.reset_settings()
        if setting:
            session.settings_folder().mkdir(parents=True)
            session.settings_file().write_bytes(f"[Options]\r\nMainKey={setting}\r\n".encode("ascii"))
        host_process = session.wine(session.helper, "host", output)
        host = session.find_window("Marksmith modern host")
        e2e.wait_for("the host's file", output.exists)
        marksmith = session.start_marksmith()
        session.focus(host)
        session.control("minus", control_key=control_key)
        session.control("minus", shift=True, control_key=control_key)
        session.type_keys("x")
        # "~" marks a character that did not come from the input stream.
        e2e.wait_for_text(f"the host's characters with {control_key}", lambda: output.read_text("utf-8"),
                          "\u2014\u2013~x")
        session.close_all()
        session.wait_exit(marksmith, "the main program after /closeall")
        host_process.kill()
        host_process.wait()
        output.unlink()


if __name__ == "__main__":
    e2e.main(test)
