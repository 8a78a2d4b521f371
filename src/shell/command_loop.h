#pragma once
// Reads the front end's lines and hands them to the protocol in force; returns
// only through the quit path.
[[noreturn]] void runCommandLoop();
// Ends the process with exit status 0, printing nothing more.
[[noreturn]] void quitEngine();
// Applies every "-H<megabytes>" command-line word in order.
void applyHashOptions(int argc, char** argv);

// One read holds the longest line a front end sends: a UCI "position" line
// carries the whole game, and the longest game the fifty-move rule allows
// (11,898 half-moves, at most six characters each) fits with room to spare.
// A longer line is read in pieces of LineBufferSize - 1 characters.
constexpr int LineBufferSize = 131072;
