#pragma once
// The WinBoard/XBoard command set: every test that matches the line fires.
void handleWinboardLine(const char* line);
