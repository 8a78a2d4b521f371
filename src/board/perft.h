#pragma once
// "perft DEPTH [FEN...]" command-line mode; returns the exit status.
int runPerft(int argc, char** argv);
