#pragma once

#include "app/app_config.h"

class QApplication;

// Opens the credential store, then starts the application; returns the
// process exit status.
int runApplication(QApplication &app, const AppConfig &config);
