#include "app/start_up_preload.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QObject>
#include <cstddef>
#include <span>

namespace {

using Step = void (*)();

void loadIconEngine()
{
    QIcon(QStringLiteral(":/assets/icons/sign_in.svg")).pixmap(QSize(16, 16));
}

void loadFontEngine(QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setWeight(weight);
    QFontMetrics(font).horizontalAdvance(QStringLiteral("VELMORA"));
}

// After the font list is read: before it, loading an engine would wait for
// the worker's lock and hold up the store's replies meanwhile.
constexpr Step fontSteps[] {
    [] { loadFontEngine(QFont::Normal); },
    [] { loadFontEngine(QFont::Bold); },
};

// Runs the first step in the context's next turn of the event loop and queues
// the rest again rather than looping, so events that came meanwhile go first.
void runOnePerTurn(QObject *context, std::span<const Step> steps)
{
    if (steps.empty())
        return;
    QMetaObject::invokeMethod(
        context,
        [context, steps] {
            steps.front()();
            runOnePerTurn(context, steps.subspan(1));
        },
        Qt::QueuedConnection);
}

} // namespace

StartUpPreload::StartUpPreload(QObject *context)
    : thread_([context] {
        QFontDatabase::families();
        runOnePerTurn(context, fontSteps);
    })
{
    QMetaObject::invokeMethod(context, &loadIconEngine, Qt::QueuedConnection);
}

StartUpPreload::~StartUpPreload()
{
    thread_.join();
}
