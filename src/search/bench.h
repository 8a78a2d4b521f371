#pragma once
// "bench [DEPTH]" command-line mode; returns the exit status.
int runBench(int argc, char** argv);
