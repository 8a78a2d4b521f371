#pragma once
// Reads the front end's lines and hands them to the protocol in force; returns
// only through the quit path.
[[noreturn]] void runCommandLoop();
// Ends the process with exit status 0, printing nothing more.
[[noreturn]] void quitEngine();
// Applies every "-H<megabytes>" command-line word in order.
void applyHashOptions(int argc, char** argv);

constexpr int LineBufferSize = 8192;
