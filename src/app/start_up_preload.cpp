#include "app/start_up_preload.h"

#include <QFontDatabase>
#include <QIcon>

StartUpPreload::StartUpPreload()
    : thread_([] { QFontDatabase::families(); })
{ }

StartUpPreload::~StartUpPreload()
{
    thread_.join();
}

void loadIconEngine()
{
    QIcon(QStringLiteral(":/assets/icons/sign_in.svg")).pixmap(QSize(16, 16));
}
