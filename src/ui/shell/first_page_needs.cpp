/*
 * Does slow first-use work early: font families on a thread, the icon engine by rendering one
 * icon.
 */
#include "ui/shell/first_page_needs.h"

#include <QFontDatabase>
#include <QIcon>

FontListLoader::FontListLoader()
    : thread_([] { QFontDatabase::families(); })
{ }

FontListLoader::~FontListLoader()
{
    // A std::thread destroyed while still joinable would terminate the program.
    thread_.join();
}

void loadIconEngine()
{
    QIcon(QStringLiteral(":/assets/icons/sign_in.svg")).pixmap(QSize(16, 16));
}
