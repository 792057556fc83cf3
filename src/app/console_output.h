#pragma once

#include <QString>

// Where the lines printed before any window exists go: --help, --version
// and a refused command line. On Windows VELMORA is a windowed program
// with no console of its own: the lines go to the console of the command
// prompt it was started from, or to where its output is redirected, and
// when there is neither (started from the Start menu) into a message box,
// so a refused setting is never silent.
void printToConsole(const QString &text);
void printErrorToConsole(const QString &text);
