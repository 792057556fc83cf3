#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

#include <optional>

// Seven shades of the accent colour; "normal" is the accent itself.
struct AccentPalette
{
    QColor darkest, darker, dark, normal, light, lighter, lightest;

    // The toolkit's standard blue accent.
    static AccentPalette standardBlue();
    // Shades made from one accent colour.
    static AccentPalette fromAccent(const QColor &accent);
};

enum class ThemeMode { light, dark, system };

// The accent as Windows keeps it for the current user: DWM's AccentColor
// (0xAABBGGRR) and Explorer's AccentPalette (eight RGBA colours, lightest first).
struct WindowsAccentValues
{
    std::optional<quint32> accentColor;
    QByteArray accentPalette;
};

// The palette those values describe: "normal" from AccentColor, the other
// shades from AccentPalette; what is missing is made from the accent, and
// with neither value it is the standard blue.
AccentPalette accentPaletteFromWindows(const WindowsAccentValues &values);

// Reads the values above from the registry on Windows; none elsewhere.
WindowsAccentValues readWindowsAccentValues();

// The accent palette of the system on Windows; the standard blue elsewhere.
AccentPalette systemAccentColor();

// True on Windows, Linux and macOS.
bool isDesktop();

// The theme of the whole run: set once, never changed.
class AppTheme : public QObject
{
    Q_OBJECT

public:
    explicit AppTheme(AccentPalette accent = systemAccentColor(), QObject *parent = nullptr);

    const AccentPalette &accentColor() const { return accent_; }
    ThemeMode mode() const { return ThemeMode::system; }

    // The application palette: the system's light or dark colours with the accent.
    QPalette palette(const QPalette &systemPalette) const;

Q_SIGNALS:
    void changed();

private:
    AccentPalette accent_;
};
