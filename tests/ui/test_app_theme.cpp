/*
 * Checks how an accent palette is derived from the two values Windows stores: an accent colour and
 * a table of shades. The data-driven test passes such pairs straight to accentPaletteFromWindows()
 * and compares seven colour names. The other test goes through systemAccentColor(), which on
 * Windows means writing real registry values and putting the user's own back, and elsewhere means
 * expecting the standard blue.
 */
#include "test_main.h"
#include "ui/theme/app_theme.h"

#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

Q_DECLARE_METATYPE(AccentPalette)

namespace {

// Eight RGBA colours, lightest first, as Explorer keeps AccentPalette.
QByteArray paletteBytes(const QList<QRgb> &colours)
{
    QByteArray bytes;
    for (QRgb rgb : colours) {
        // 0x99ebff becomes the bytes 99 eb ff ff: red, green, blue, then a fixed opaque alpha.
        for (int channel : {qRed(rgb), qGreen(rgb), qBlue(rgb), 0xff})
            bytes += char(channel);
    }
    return bytes;
}

// Eight colours make 32 bytes. The fourth, 0x0078d4, serves as the accent when none is given; the
// last appears in no expected palette.
const QList<QRgb> explorerShades {
    0x99ebff, 0x4cc2ff, 0x0091f8, 0x0078d4, 0x005fb8, 0x004275, 0x002642, 0x88179b};

// Lists the colours darkest first, the reverse of the stored bytes, so expected lists read from
// the third shade back to the first.
QStringList names(const AccentPalette &palette)
{
    QStringList list;
    for (const QColor &colour : {palette.darkest, palette.darker, palette.dark, palette.normal,
             palette.light, palette.lighter, palette.lightest})
        list << colour.name();
    return list;
}

#ifdef Q_OS_WIN
const wchar_t dwmKey[] = L"Software\\Microsoft\\Windows\\DWM";
const wchar_t accentKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";

void removeAccentValues()
{
    // Deleting a value that does not exist only returns an error, which is ignored, so this can
    // run whatever is set.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, dwmKey, L"AccentColor");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, accentKey, L"AccentPalette");
}
#endif

} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paletteFromWhatWindowsKeeps_data()
    {
        QTest::addColumn<WindowsAccentValues>("values");
        QTest::addColumn<QStringList>("expected");
        const QByteArray shades = paletteBytes(explorerShades);
        // DWM's AccentColor is 0xAABBGGRR: 0xff1a2b3c is #3c2b1a.
        QTest::newRow("accent and shades") << WindowsAccentValues {0xff1a2b3cu, shades}
                                           << QStringList {"#002642", "#004275", "#005fb8",
                                                  "#3c2b1a", "#0091f8", "#4cc2ff", "#99ebff"};
        QTest::newRow("shades only: the accent is the fourth")
            << WindowsAccentValues {std::nullopt, shades}
            << QStringList {
                   "#002642", "#004275", "#005fb8", "#0078d4", "#0091f8", "#4cc2ff", "#99ebff"};
        QTest::newRow("accent only: shades made from it") << WindowsAccentValues {
            0xff1a2b3cu, {}} << names(AccentPalette::fromAccent(QColor(0x3c, 0x2b, 0x1a)));
        // Twenty bytes hold five whole colours, yet none is used: the table counts only when
        // complete, and the shades are made from the accent as in the row above.
        QTest::newRow("shades cut short are not read") << WindowsAccentValues {0xff1a2b3cu,
            shades.left(20)} << names(AccentPalette::fromAccent(QColor(0x3c, 0x2b, 0x1a)));
        QTest::newRow("nothing: the standard blue")
            << WindowsAccentValues {} << names(AccentPalette::standardBlue());
        QTest::newRow("short shades alone: the standard blue") << WindowsAccentValues {
            std::nullopt, shades.left(8)} << names(AccentPalette::standardBlue());
    }

    void paletteFromWhatWindowsKeeps()
    {
        QFETCH(WindowsAccentValues, values);
        QFETCH(QStringList, expected);
        QCOMPARE(names(accentPaletteFromWindows(values)), expected);
    }

    // Under Wine: the values written where Windows keeps them are the palette.
    void systemAccentFromTheRegistry()
    {
#ifdef Q_OS_WIN
        // The user's own values come back afterwards.
        auto restore = qScopeGuard([before = readWindowsAccentValues()] {
            // Runs on every way out, including a failed QCOMPARE, which returns early. Clearing
            // first means a value the user did not have stays absent.
            removeAccentValues();
            if (before.accentColor)
                RegSetKeyValueW(HKEY_CURRENT_USER, dwmKey, L"AccentColor", REG_DWORD,
                    &*before.accentColor, sizeof(DWORD));
            if (!before.accentPalette.isEmpty())
                RegSetKeyValueW(HKEY_CURRENT_USER, accentKey, L"AccentPalette", REG_BINARY,
                    before.accentPalette.constData(), DWORD(before.accentPalette.size()));
        });
        // The guard above has already read the user's values, so they can be removed now for a
        // known start.
        removeAccentValues();
        const DWORD abgr = 0xff1a2b3c;
        QCOMPARE(RegSetKeyValueW(
                     HKEY_CURRENT_USER, dwmKey, L"AccentColor", REG_DWORD, &abgr, sizeof abgr),
            LSTATUS(ERROR_SUCCESS));
        QCOMPARE(
            names(systemAccentColor()), names(AccentPalette::fromAccent(QColor(0x3c, 0x2b, 0x1a))));
        const QByteArray shades = paletteBytes(explorerShades);
        QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER, accentKey, L"AccentPalette", REG_BINARY,
                     shades.constData(), DWORD(shades.size())),
            LSTATUS(ERROR_SUCCESS));
        // AccentColor is still set from the step above, so the middle colour is #3c2b1a and not
        // the table's fourth shade, #0078d4.
        QCOMPARE(names(systemAccentColor()),
            (QStringList {
                "#002642", "#004275", "#005fb8", "#3c2b1a", "#0091f8", "#4cc2ff", "#99ebff"}));
        removeAccentValues();
        QCOMPARE(names(systemAccentColor()), names(AccentPalette::standardBlue()));
#else
        // Linux and macOS read no accent.
        QCOMPARE(names(systemAccentColor()), names(AccentPalette::standardBlue()));
#endif
    }
};

// A QCoreApplication is enough here, since colours are compared and no window is opened.
VELMORA_TEST_GUILESS_MAIN(TestAppTheme)
#include "test_app_theme.moc"
