"""Games far longer than a few hundred moves, through the real program: the
repetition test, take-backs and the game log read the whole game.

The knights shuffle out and back in force mode (the engine accepts moves after
a draw it has announced, as a GUI in force mode expects), which gives a long
game whose positions all repeat.
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import chess_rules as rules
import engine_session as es

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]
PGN_LOG = "WinboardGames.pgn"
MOVE_LINE = re.compile(r"^move (\S+)")


def knight_shuffle(half_moves):
    return [SHUFFLE[i % 4] for i in range(half_moves)]


def coordinate(text):
    """A game-record move text (Ng1-f3, e7-e8=Q, O-O is not played here) as e2e4 form."""
    text = text.rstrip("+").replace("x", "").replace("-", "").replace("=", "")
    return (text[1:] if text[0] in "NBRQK" else text)[:4]


class LongGames(unittest.TestCase):
    def session(self, moves):
        engine = es.winboard_session()
        engine.send("new", "force", *moves)
        return engine

    def test_after_800_half_moves_a_take_back_and_a_pawn_move_the_engine_moves(self):
        moves = knight_shuffle(800)
        with self.session(moves) as engine:
            engine.ping(1)
            engine.send("undo", "a7a6", "sd 3", "go")
            lines = engine.read_until(lambda t: t.startswith("move ") or t.startswith("1/2-1/2"), timeout=60.0)
            self.assertTrue(lines[-1].startswith("move "), "the engine moves, no draw: %r" % lines[-5:])
            position = rules.parse_fen(START)
            for move in moves[:-1] + ["a7a6"]:
                position = rules.play(position, move)
            played = coordinate(MOVE_LINE.match(lines[-1]).group(1))
            self.assertIn(played, rules.legal_moves(position), "a move of the game after the take-back")

    def test_take_backs_replay_the_game_played(self):
        # (name, half-moves, take-back commands, a move legal only where the game stands)
        cases = [
            ("remove after 800", 800, ["remove"], "f3g5"),   # both knights out, White to move
            ("undo after 801", 801, ["undo"], "g1h3"),       # both knights home again
            ("three undos after 1502", 1502, ["undo"] * 3, "f6e4"),   # Black's knight out, Black to move
        ]
        for name, count, take_backs, probe in cases:
            with self.subTest(name), self.session(knight_shuffle(count)) as engine:
                engine.ping(1)
                engine.send(*take_backs, probe, "result 1/2-1/2")
                lines = engine.ping(2)
                self.assertFalse([t for t in lines if t.startswith("Illegal move")], "%s: %r" % (name, lines))
                with open(os.path.join(engine.workdir, PGN_LOG), "rb") as log:
                    text = log.read().decode()
                # The log holds every move of the game as it now stands, in order.
                kept = knight_shuffle(count - len(take_backs) * (2 if take_backs == ["remove"] else 1))
                expected = kept + [probe]
                logged = re.findall(r"[NBRQK]?[a-h][1-8][-x][a-h][1-8]", text.split("\n\n", 1)[1])
                self.assertEqual([coordinate(m) for m in logged], expected, name)
                self.assertIn('[Current Ply "%d"]' % (len(expected) + 1), text, name)

    def test_a_move_beyond_the_longest_legal_game_is_refused(self):
        # 12,000 half-moves are more than the fifty-move rule allows a game;
        # the record holds them all and takes no further move.
        moves = knight_shuffle(12000)
        with self.session(moves + ["g1f3", "result 1/2-1/2"]) as engine:
            engine.ping(1, timeout=120.0)
            with open(os.path.join(engine.workdir, PGN_LOG), "rb") as log:
                text = log.read().decode()
            self.assertIn('[Current Ply "12001"]', text)
            self.assertTrue(text.endswith("6000. Nf3-g1  Nf6-g8  \n\n\n"), text[-80:])


if __name__ == "__main__":
    es.main()
