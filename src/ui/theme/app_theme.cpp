/*
 * Works out the accent shades and lays them over the system's palette. accentPaletteFromWindows()
 * turns the raw values into seven shades, with a fallback for what is missing; AppTheme keeps
 * them, and palette() picks one by how light the system's window colour is.
 */
#include "ui/theme/app_theme.h"

AccentPalette AccentPalette::fromAccent(const QColor &accent)
{
    return AccentPalette {accent.darker(175), accent.darker(150), accent.darker(125), accent,
        accent.lighter(125), accent.lighter(150), accent.lighter(175)};
}

AccentPalette AccentPalette::standardBlue()
{
    return AccentPalette {QColor(0x00, 0x4a, 0x83), QColor(0x00, 0x5f, 0xa8),
        QColor(0x00, 0x6c, 0xbe), QColor(0x00, 0x78, 0xd4), QColor(0x26, 0x8f, 0xdd),
        QColor(0x4c, 0xa0, 0xe0), QColor(0x60, 0xab, 0xe4)};
}

AccentPalette accentPaletteFromWindows(const WindowsAccentValues &values)
{
    const QByteArray &shades = values.accentPalette;
    // Indexes 0 to 6 are read, four bytes each, so 28 bytes are enough; a shorter array is ignored
    // as a whole.
    const bool hasShades = shades.size() >= 7 * 4;
    const auto shade = [&shades](int index) {
        const auto *rgba = reinterpret_cast<const uchar *>(shades.constData()) + index * 4;
        return QColor(rgba[0], rgba[1], rgba[2]);
    };
    std::optional<QColor> accent;
    if (values.accentColor) {
        // Red is in the lowest byte: 0xFFD47800 gives red 0x00, green 0x78 and blue 0xD4. The top
        // byte is dropped.
        const quint32 abgr = *values.accentColor;
        accent = QColor(abgr & 0xff, (abgr >> 8) & 0xff, (abgr >> 16) & 0xff);
    } else if (hasShades) {
        accent = shade(3);
    }
    if (!accent)
        return AccentPalette::standardBlue();
    if (!hasShades)
        return AccentPalette::fromAccent(*accent);
    // The stored shades run from light to dark and the struct from dark to light, so the indexes
    // count down; the accent takes the place of index 3.
    return AccentPalette {shade(6), shade(5), shade(4), *accent, shade(2), shade(1), shade(0)};
}

AccentPalette systemAccentColor()
{
    // Elsewhere no values are read, which gives the standard blue.
    return accentPaletteFromWindows(readWindowsAccentValues());
}

bool isDesktop()
{
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

AppTheme::AppTheme(AccentPalette accent, QObject *parent)
    : QObject(parent)
    , accent_(accent)
{ }

QPalette AppTheme::palette(const QPalette &systemPalette) const
{
    QPalette palette = systemPalette;
    // Lightness runs from 0 to 255, so a window colour of 30 counts as dark and gets the lighter
    // accent shade.
    const bool dark = systemPalette.color(QPalette::Window).lightness() < 128;
    const QColor highlight = dark ? accent_.light : accent_.normal;
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight);
    return palette;
}
