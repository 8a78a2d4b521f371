#!/usr/bin/env python3
"""Fails when an include in src/ points up the stack.

The layers, lowest first: platform, board, eval, search, shell. A file may
include headers of its own layer and of the layers below it, never above.
"""
import argparse
import pathlib
import re
import sys

LAYERS = ["platform", "board", "eval", "search", "shell"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z]+)/[^"]+"')


def upward_includes(source_root):
    rank = {name: index for index, name in enumerate(LAYERS)}
    for path in sorted(source_root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.relative_to(source_root).parts[0]
        if layer not in rank:
            yield f"{path}: not in a known layer"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match.group(1) in rank and rank[match.group(1)] > rank[layer]:
                yield f"{path}:{number}: {layer} includes {match.group(1)}: {line.strip()}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True, type=pathlib.Path)
    source_root = parser.parse_args().source_dir / "src"
    problems = list(upward_includes(source_root))
    for problem in problems:
        print(problem)
    if not any(source_root.rglob("*.cpp")):
        print(f"no sources under {source_root}")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
