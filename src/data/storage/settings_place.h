#pragma once

#include <QString>

// A settings file's name as an administrator would write it: a registry path
// without the leading backslash Qt puts before it.
inline QString displayedSettingsPlace(QString place)
{
    if (place.startsWith(QLatin1String("\\HKEY_")))
        place.remove(0, 1);
    return place;
}
