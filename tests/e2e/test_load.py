"""The real main program under load and faults: a storm of key reports, a
target that hangs, its own sudden death, and starts at the same moment."""

import sys
import time

import e2e


def storm(session, reports):
    code, out = session.run_helper("storm", str(reports), timeout=170)
    if code != 0:
        raise e2e.Failure(f"the storm did not run: {out!r}")
    figures = {key: int(value) for key, value in (part.split("=") for part in out.split())}
    print(f"storm of {reports}: {figures}")
    if figures["arrived"] != reports or figures["outoforder"] != 0:
        raise e2e.Failure(f"characters lost or out of order: {figures}")
    if figures["unanswered"] != 0:
        raise e2e.Failure(f"the main program did not answer during the storm: {figures}")


def test_storm_of_key_reports(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    storm(session, 2000)  # everything the program allocates once is in place now
    before = session.resident_bytes(marksmith)
    storm(session, 100000)
    after = session.resident_bytes(marksmith)
    print(f"resident memory: {before} bytes before, {after} after")
    if after > before + (4 << 20):
        raise e2e.Failure(f"the main program's memory grew with the storm: {before} to {after} bytes")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


def test_a_hung_target_blocks_nothing(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    hung = session.temp / "hung"
    session.wine(session.helper, "hang", hung)
    # It takes the foreground itself: a click would need it to read its messages.
    e2e.wait_for("the hung target in front", hung.exists)
    # Characters for the hung program: posted, never waited for.
    code = session.run_helper("reports", "500", "Marksmith hung target")[0]
    if code != 0:
        raise e2e.Failure(f"no reports posted (code {code}): the hung target is not in front")
    if not session.receptor_answers():
        raise e2e.Failure("the main program stopped answering while a target hangs")
    # Wine may hand the foreground back from the hung window before every
    # report is handled, so some may land in the other target: count from
    # where its text settles.
    settled = settle(lambda: output.read_text("utf-8"))
    session.focus(target)
    session.control("minus")
    e2e.wait_for_text("the other target's text", lambda: output.read_text("utf-8"), settled + "\u2014")
    # A second start's message reaches the instance past the hung window.
    if session.close_all() != 0:
        raise e2e.Failure("/closeall failed")
    session.wait_exit(marksmith, "the main program after /closeall")


def settle(read, steady=1.0, timeout=20.0):
    """The value once it has not changed for `steady` seconds."""
    last, since = read(), time.monotonic()
    deadline = since + timeout
    while time.monotonic() - since < steady:
        if time.monotonic() > deadline:
            raise e2e.Failure("the value did not settle")
        time.sleep(0.05)
        value = read()
        if value != last:
            last, since = value, time.monotonic()
    return last


def test_a_killed_main_program_leaves_the_keyboard_working(session):
    session.reset_settings()
    output = session.temp / "typed.txt"
    target = session.start_target(output)
    marksmith = session.start_marksmith()
    marksmith.kill()
    marksmith.wait()
    session.focus(target)
    session.type_keys("a", "b")
    session.control("minus")  # no hook: Alt and minus reach the target, which types nothing
    session.type_keys("c")
    e2e.wait_for_text("the target's text without the main program", lambda: output.read_text("utf-8"), "abc")
    # The next start takes over the mutex and the section the killed one left.
    marksmith = session.start_marksmith()
    session.focus(target)
    session.control("minus")
    e2e.wait_for_text("the target's text after the next start", lambda: output.read_text("utf-8"),
                      "abc\u2014")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


def test_starts_at_the_same_moment_make_one_instance(session):
    session.reset_settings()
    exe = session.bin_dir / "marksmith.exe"
    round, failed_starts = 0, 0
    while round < 10:
        first, second = session.wine(exe), session.wine(exe)
        # One of them is the instance, the other a second start that ends.
        ended = e2e.wait_for(f"round {round}: one start to end",
                             lambda: [p for p in (first, second) if p.poll() is not None])
        running = [p for p in (first, second) if p not in ended]
        # A second start lasts a second at least (it leaves the instance time
        # to answer), and a crash leaves Wine's word on standard error: a
        # start that ended sooner, failing and silent, is taken for one Wine
        # ended before it ran, and the round is made again, twice at most.
        if len(running) == 1 and failed_starts < 2 and session.failed_start(ended[0], within=1.0):
            failed_starts += 1
            print(f"round {round}: Wine ended a start before it ran (exit code {ended[0].returncode});"
                  " the round is made again", file=sys.stderr)
        elif len(running) != 1 or ended[0].returncode != 0:
            raise e2e.Failure(f"round {round}: {len(running)} instances running; ended with "
                              + ", ".join(f"exit code {p.returncode} ({session.errors(p)})" for p in ended))
        else:
            round += 1
        if session.run_helper("wait-receptor")[0] != 0:
            raise e2e.Failure(f"round {round}: the instance does not answer")
        session.close_all()
        session.wait_exit(running[0], f"round {round}: the instance after /closeall")


def hint_windows(session):
    code, out = session.run_helper("count", "TfrmCrib")
    if code != 0:
        raise e2e.Failure("cannot count the hint windows")
    return int(out)


def test_hint_starts_at_the_same_moment_open_one_window_at_most(session):
    session.reset_settings()
    crib = session.bin_dir / "crib.en.exe"
    for round in range(10):
        starts = [session.wine(crib), session.wine(crib)]
        # Each pair ends as one open window or none (the second start closed
        # the first's), never two.
        e2e.wait_for(f"round {round}: a start to end", lambda: any(p.poll() is not None for p in starts))
        settled = settle(lambda: (hint_windows(session), sum(p.poll() is None for p in starts)), steady=0.5)
        if settled[0] > 1:
            raise e2e.Failure(f"round {round}: {settled[0]} hint windows")
        session.run_wine(crib, "/closeall")
        for p in starts:
            session.wait_exit(p, f"round {round}: a hint program after /closeall")


def test_broadcast_storms_change_nothing_but_what_they_ask(session):
    session.reset_settings()
    marksmith = session.start_marksmith()
    hint = session.wine(session.bin_dir / "crib.en.exe")
    session.window("TfrmCrib")
    # A storm of second starts of the hint program: the window closes, once.
    session.run_helper("broadcast", "CM_KBDONEINST", "1000", "123")
    session.wait_exit(hint, "the hint program after the storm")
    if hint_windows(session) != 0:
        raise e2e.Failure("a hint window is open after the storm")
    # A storm of plain second starts of the main program: it runs on.
    session.run_helper("broadcast", "CM_ONEINST", "1000", "123")
    if marksmith.poll() is not None or not session.receptor_answers():
        raise e2e.Failure("the main program did not survive a storm of second starts")
    session.close_all()
    session.wait_exit(marksmith, "the main program after /closeall")


if __name__ == "__main__":
    e2e.main(test_storm_of_key_reports, test_a_hung_target_blocks_nothing,
             test_a_killed_main_program_leaves_the_keyboard_working, test_starts_at_the_same_moment_make_one_instance,
             test_hint_starts_at_the_same_moment_open_one_window_at_most,
             test_broadcast_storms_change_nothing_but_what_they_ask)
