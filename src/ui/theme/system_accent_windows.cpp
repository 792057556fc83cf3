/*
 * Fetches the two accent values from the current user's registry. Each goes through
 * readUserValue(), which asks for the size first and then for the bytes; a value that cannot be
 * read stays unset or empty, and the palette code falls back.
 */
#include "ui/theme/app_theme.h"

#include <windows.h>

namespace {

// One value of the current user's registry, as its raw bytes; empty when
// the key or the value is missing.
QByteArray readUserValue(const wchar_t *key, const wchar_t *name, DWORD allowedTypes)
{
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, allowedTypes, nullptr, nullptr, &size)
            != ERROR_SUCCESS
        || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, allowedTypes, nullptr, bytes.data(), &size)
        != ERROR_SUCCESS)
        return {};
    // The second call sets size to the number of bytes it really wrote, which can be fewer than
    // first announced.
    bytes.truncate(qsizetype(size));
    return bytes;
}

} // namespace

WindowsAccentValues readWindowsAccentValues()
{
    WindowsAccentValues values;
    const QByteArray color
        = readUserValue(L"Software\\Microsoft\\Windows\\DWM", L"AccentColor", RRF_RT_REG_DWORD);
    // A failed read gives an empty array, which fails this test and leaves accentColor unset.
    if (color.size() == sizeof(DWORD)) {
        DWORD abgr = 0;
        memcpy(&abgr, color.constData(), sizeof abgr);
        values.accentColor = quint32(abgr);
    }
    values.accentPalette
        = readUserValue(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent",
            L"AccentPalette", RRF_RT_REG_BINARY);
    return values;
}
