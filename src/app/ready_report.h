#pragma once

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Prints "ready <resident kB>" and ends the process: the start-up benchmark
// times the line's arrival and reads the memory from it.
inline void reportReadyAndExit()
{
    QFile status(QStringLiteral("/proc/self/status"));
    long residentKb = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                residentKb = line.mid(6).trimmed().split(' ').first().toLong();
    std::printf("ready %ld\n", residentKb);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
