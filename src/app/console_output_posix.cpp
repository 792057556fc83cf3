/*
 * Writes text to the standard streams in the local encoding, adding no newline.
 */
#include "app/console_output.h"

#include <cstdio>

void printToConsole(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
}

void printErrorToConsole(const QString &text)
{
    std::fputs(qPrintable(text), stderr);
}
