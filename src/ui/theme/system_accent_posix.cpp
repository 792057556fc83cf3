#include "ui/theme/app_theme.h"

// Linux and macOS keep no accent that the theme reads.
WindowsAccentValues readWindowsAccentValues()
{
    return {};
}
