#include "app/app_config.h"
#include "app/heap_tuning.h"
#include "app/ready_report.h"
#include "app/start_up.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <cstdio>

int main(int argc, char *argv[])
{
    reportStartUpPhase("main"); // the libraries are loaded
    keepFreedMemoryForReuse();
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    // The command line is read before any window system is needed, so --help
    // and a bad --server work on a machine without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QSettings settings;
    const AppConfigResult loaded
        = loadAppConfig(arguments, QProcessEnvironment::systemEnvironment(), settings);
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

    QApplication app(argc, argv);
    reportStartUpPhase("application"); // connected to the display
    return runApplication(app, *loaded.config);
}
