#include "app/app_config.h"
#include "app/console_output.h"
#include "app/heap_tuning.h"
#include "app/ready_report.h"
#include "app/start_up.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSettings>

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
    const AppConfigResult loaded = loadAppConfig(
        arguments, QProcessEnvironment::systemEnvironment(), settings, MachinePolicy::read());
    if (!loaded.config) {
        printErrorToConsole(QStringLiteral("velmora: ") + loaded.error + u'\n');
        return 2;
    }
    if (loaded.config->showHelp) {
        printToConsole(loaded.config->helpText);
        return 0;
    }
    if (loaded.config->showVersion) {
        printToConsole(QStringLiteral("velmora " VELMORA_VERSION "\n"));
        return 0;
    }

    QApplication app(argc, argv);
    reportStartUpPhase("application"); // connected to the display
    AppConfig config = *loaded.config;
    if (const QString error = loadCaCertificates(config); !error.isEmpty()) {
        printErrorToConsole(QStringLiteral("velmora: ") + error + u'\n');
        return 2;
    }
    return runApplication(app, config);
}
