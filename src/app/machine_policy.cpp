/*
 * Reads the administrator's server address from the registry on Windows and from an INI file
 * elsewhere. Both ways end in readFrom, so trimming and the rule for blanks are the same on each
 * platform.
 */
#include "app/machine_policy.h"

#include <QSettings>

MachinePolicy MachinePolicy::readFrom(const QSettings &settings, const QString &place)
{
    MachinePolicy policy;
    policy.place = place;
    const QString key = QStringLiteral("ServerUrl");
    // Blank is no policy: the MSI writes the value whether or not it was given.
    const QString url = settings.value(key).toString().trimmed();
    // A missing value reads as an empty string, so it too leaves serverUrl unset.
    if (!url.isEmpty())
        policy.serverUrl = url;
    return policy;
}

MachinePolicy MachinePolicy::read()
{
#if defined(Q_OS_WIN)
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Policies\\VELMORA");
    const QSettings settings(key, QSettings::NativeFormat);
    return readFrom(settings, key);
#else
    const QString file = QStringLiteral("/etc/velmora/policy.conf");
    const QSettings settings(file, QSettings::IniFormat);
    return readFrom(settings, file);
#endif
}
