#pragma once

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace ReadyReport {

// The kB figures of the lines named in a /proc/self file.
template <size_t N> void readFigures(const char *path, const char *const (&names)[N], long (&kb)[N])
{
    QFile file(QString::fromLatin1(path));
    for (long &figure : kb)
        figure = 0;
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n'))
        for (size_t i = 0; i < N; ++i)
            if (line.startsWith(names[i]))
                kb[i]
                    += line.mid(qsizetype(qstrlen(names[i]))).trimmed().split(' ').first().toLong();
}

} // namespace ReadyReport

// The start-up benchmark runs a program with VELMORA_REPORT_READY set and
// times the arrival of each line it prints: one per phase of the start,
// then the "ready" line.
inline bool startUpIsReported()
{
    static const bool reported = qEnvironmentVariableIsSet("VELMORA_REPORT_READY");
    return reported;
}

inline void reportStartUpPhase(const char *phase)
{
    if (!startUpIsReported())
        return;
    std::printf("%s\n", phase);
    std::fflush(stdout);
}

// Prints "ready <resident kB> <unique kB> <proportional kB>" and ends the
// process: the start-up benchmark times the line's arrival and reads the
// memory from it. Unique memory is the private pages (clean and dirty), what
// this process alone costs; shared library pages count in full in the
// resident figure and by share in the proportional one.
inline void reportReadyAndExit()
{
    long status[1];
    ReadyReport::readFigures("/proc/self/status", {"VmRSS:"}, status);
    long rollup[3];
    ReadyReport::readFigures(
        "/proc/self/smaps_rollup", {"Private_Clean:", "Private_Dirty:", "Pss:"}, rollup);
    std::printf("ready %ld %ld %ld\n", status[0], rollup[0] + rollup[1], rollup[2]);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
