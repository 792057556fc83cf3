#include "app/app_config.h"
#include "app/start_up.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    const QSettings settings;
    const AppConfigResult loaded
        = loadAppConfig(app.arguments(), QProcessEnvironment::systemEnvironment(), settings);
    if (!loaded.config) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(loaded.error));
        return 2;
    }
    if (loaded.config->showHelp) {
        std::fputs(qPrintable(loaded.config->helpText), stdout);
        return 0;
    }
    if (loaded.config->showVersion) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    return runApplication(app, *loaded.config);
}
