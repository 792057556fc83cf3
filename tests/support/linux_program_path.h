#pragma once

#include <QDir>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// A path as a Linux program that this one starts sees it. The same path on
// Linux; under Wine (the Windows test run) the programs the tests start,
// the demo server and openssl, are the native Linux ones, which Wine starts
// as they are and which know nothing of drive letters.
inline QString pathForLinuxProgram(const QString &path)
{
#ifdef Q_OS_WIN
    using ToUnix = char *(__cdecl *)(const wchar_t *);
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return path;
    const QString native = QDir::toNativeSeparators(path);
    char *unixPath = toUnix(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!unixPath)
        return path;
    const QString result = QString::fromLocal8Bit(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
#else
    return path;
#endif
}

// The program to start for `name` (openssl): under Wine the Linux one, as
// scripts/windows/test.sh names it in VELMORA_LINUX_<NAME>.
inline QString linuxProgram(const QString &name)
{
    return qEnvironmentVariable(
        qPrintable(QStringLiteral("VELMORA_LINUX_") + name.toUpper()), name);
}
