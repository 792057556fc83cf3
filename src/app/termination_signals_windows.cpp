#include "app/termination_signals.h"

// Windows sends no signals: at logoff or shutdown it sends WM_ENDSESSION,
// which Qt turns into aboutToQuit, and the layout and settings are already
// in the registry, written as they change.
TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{ }

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::onReadable()
{ }
