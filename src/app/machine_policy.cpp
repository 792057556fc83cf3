#include "app/machine_policy.h"

#include <QSettings>

MachinePolicy MachinePolicy::readFrom(const QSettings &settings, const QString &place)
{
    MachinePolicy policy;
    policy.place = place;
    const QString key = QStringLiteral("ServerUrl");
    if (settings.contains(key))
        policy.serverUrl = settings.value(key).toString();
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
