"""The players the game log names, through the real program: the sides of the
game as it was played, also when the GUI ends the game in force mode.
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import chess_rules as rules
import engine_session as es

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
PGN_LOG = "WinboardGames.pgn"
ENGINE = "Quillon 2.96 RV"


def coordinate(text):
    """A game-record move text (Ng1-f3, e7-e5, O-O) as a coordinate move."""
    text = text.rstrip("+")
    if text in ("O-O", "O-O-O"):
        raise AssertionError("no castling this early: %r" % text)
    text = text.replace("x", "").replace("-", "").replace("=", "")
    return (text[1:] if text[0] in "NBRQK" else text)[:4]


class PlayersAfterForce(unittest.TestCase):
    # A GUI that ends a game after the opponent's move sends "force", that
    # move and "result" in one burst; the engine is then playing neither side.
    # (name, moves before the engine's own, "go" to make the engine White, tags)
    CASES = [
        ("engine as Black", ["e2e4"], [], ("Rival", ENGINE)),
        ("engine as White", [], ["go"], (ENGINE, "Rival")),
    ]

    def test_the_log_names_the_sides_the_engine_and_its_opponent_played(self):
        for name, opening, go, (white, black) in self.CASES:
            with self.subTest(name), es.winboard_session() as engine:
                engine.send("new", "name Rival", "sd 2", *opening, *go)
                reply = engine.read_until(lambda t: t.startswith("move "), timeout=60.0)[-1].split()[1]
                position = rules.parse_fen(START)
                for move in opening + [coordinate(reply)]:
                    position = rules.play(position, move)
                answer = sorted(rules.legal_moves(position))[0]
                engine.send("force", answer, "result 1/2-1/2 {xboard adjudication}")
                engine.ping()
                with open(os.path.join(engine.workdir, PGN_LOG), "rb") as log:
                    tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', log.read().decode()))
                self.assertEqual((tags["White"], tags["Black"]), (white, black), name)
                self.assertEqual(tags["Result"], "1/2-1/2", name)

    def test_a_game_the_engine_never_played_names_the_opponent_twice(self):
        with es.winboard_session() as engine:
            # The engine played the game before; this one it only watched.
            engine.send("new", "name Rival", "sd 2", "go")
            engine.read_until(lambda t: t.startswith("move "), timeout=60.0)
            engine.send("new", "force", "d2d4", "d7d5", "result 1-0")
            engine.ping()
            with open(os.path.join(engine.workdir, PGN_LOG), "rb") as log:
                tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', log.read().decode()))
            self.assertEqual((tags["White"], tags["Black"]), ("Rival", "Rival"))


if __name__ == "__main__":
    es.main()
