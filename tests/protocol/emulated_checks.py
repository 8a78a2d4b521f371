"""What a cross-built program must do under its emulator (wine, qemu), as a
GUI on that system would drive it: each handshake, a timed search, and quit.
The first answer gets a longer window, since an emulator's first start may
set itself up."""
import os
import re
import subprocess
import time

MOVE_LINE = re.compile(r"^move (?=.{7}$)(?:[NBRQK]?[a-h][1-8][-x][a-h][1-8](?:=[QRBN])?\+?|O-O(?:-O)?) *$")
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]? ( ponder [a-h][1-8][a-h][1-8][qrbn]? |  )?$")


def cross_build(source_dir, work_dir, toolchain, program, build_seconds):
    """Configures a cross build with the toolchain file (relative to the
    checkout), builds engine64 without the data files and returns the path of
    the program file named."""
    build = os.path.join(work_dir, "build")
    subprocess.run(["cmake", "-S", source_dir, "-B", build, "-DQUILLON_DATA=OFF",
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source_dir, toolchain)],
                   check=True, stdout=subprocess.DEVNULL, timeout=300)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "engine64"],
                   check=True, stdout=subprocess.DEVNULL, timeout=build_seconds)
    return os.path.join(build, program)


FEATURES = 'feature myname="Quillon 2.96 RV" name=1 setboard=1 ping=1 analyze=1 '


def winboard_handshake_and_timed_move(test, engine, first_answer_seconds):
    engine.send("xboard", "protover 2")
    lines = engine.read_until(lambda t: t == "feature done=1", timeout=first_answer_seconds)
    test.assertIn(FEATURES, lines)
    engine.send("new", "level 0 1 0", "time 6000", "otim 6000", "post", "go")
    started = time.monotonic()
    lines = engine.read_until(lambda t: t.startswith("move "), timeout=30)
    test.assertRegex(lines[-1], MOVE_LINE)
    test.assertLess(time.monotonic() - started, 15.0, "the budget is about 1.3 s")
    test.assertTrue(any(re.match(r"^\d+ -?\d+ \d+ \d+ ", t) for t in lines), lines)
    test.assertEqual(engine.ping(3), [])
    engine.send("quit")
    test.assertEqual(engine.wait_exit(timeout=30), 0)


def uci_handshake_and_timed_search(test, engine, first_answer_seconds):
    engine.send("uci")
    lines = engine.read_until(lambda t: t == "uciok", timeout=first_answer_seconds)
    test.assertEqual(lines[0], "id name Quillon 2.96 RV")
    test.assertIn("option name Hash type spin default 24 min 2 max 196", lines)
    engine.send("position startpos moves e2e4", "go wtime 3000 btime 3000")
    started = time.monotonic()
    lines = engine.read_until(lambda t: t.startswith("bestmove"), timeout=30)
    test.assertRegex(lines[-1], BESTMOVE)
    test.assertLess(time.monotonic() - started, 10.0, "the budget is well under a second")
    test.assertTrue(any(t.startswith("info depth ") for t in lines), lines)
    engine.send("quit")
    test.assertEqual(engine.wait_exit(timeout=30), 0)


def perft_5(test, engine):
    """The program started as "perft 5": twenty root moves, the total, exit 0."""
    lines = []
    while True:
        raw = engine.read_line(timeout=120)
        if raw is None:
            break
        lines.append(raw.decode().rstrip("\n"))
    test.assertEqual(engine.wait_exit(timeout=30), 0)
    test.assertEqual(lines[-1], "Nodes searched: 4865609")
    test.assertEqual(len(lines), 21, "twenty root moves and the total")


DRAWN_KPK = "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"   # a draw the KPK bitbase knows; above 0 without it


def kpk_evaluation_and_opening_report(engine, first_answer_seconds):
    """What shows that the program found its data files: the drawn KPK
    ending's "Evaluation:" lines and the report before its first move (a book
    move has depth 0 and no nodes). Quits; also gives the exit status."""
    engine.send("xboard", "protover 2")
    engine.read_until(lambda t: t == "feature done=1", timeout=first_answer_seconds)
    engine.send("setboard " + DRAWN_KPK, "evaluate")
    evaluation = [t for t in engine.ping(1) if t.startswith("Evaluation: ")]
    engine.send("new", "post", "go")
    lines = engine.read_until(lambda t: t.startswith("move "), timeout=30)
    engine.send("quit")
    return evaluation, lines[-2].split(), engine.wait_exit(timeout=30)
