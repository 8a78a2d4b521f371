/*
 * Declares the handshake answer and the handler for one UCI line.
 */
#pragma once
void answerUciHandshake();
void handleUciLine(const char* line);
