#pragma once

#include "linux_program_path.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>

// A self-signed certificate and its key in `dir` as cert.pem and cert.key,
// for `commonName` and `subjectAltName`; false when openssl fails.
inline bool makeCertificate(
    const QTemporaryDir &dir, const QString &commonName, const QString &subjectAltName)
{
    QProcess openssl;
    openssl.start(linuxProgram(QStringLiteral("openssl")),
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
            "/CN=" + commonName, "-addext", "subjectAltName=" + subjectAltName, "-keyout",
            pathForLinuxProgram(dir.filePath(QStringLiteral("cert.key"))), "-out",
            pathForLinuxProgram(dir.filePath(QStringLiteral("cert.pem")))});
#ifdef Q_OS_WIN
    // Wine cannot wait for the Linux openssl it started: its certificate,
    // written last, is there when it is done.
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(100)) {
        if (!QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem"))).isEmpty())
            return true;
    }
    return false;
#else
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
#endif
}
