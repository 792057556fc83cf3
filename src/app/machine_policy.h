#pragma once

#include <QString>
#include <optional>

class QSettings;

// What an office's administrator set for every user of this PC, which wins
// over the user's own settings: on Windows the values under
// HKEY_LOCAL_MACHINE\Software\Policies\VELMORA (as Group Policy, the setup
// program's /SERVER= and the MSI's SERVER property write them), elsewhere
// /etc/velmora/policy.conf.
struct MachinePolicy
{
    std::optional<QString> serverUrl; // value "ServerUrl"
    QString place; // where it was read, as an administrator would name it

    // This machine's policy; empty when none is set.
    static MachinePolicy read();
    // The policy in `settings`, named `place` in messages.
    static MachinePolicy readFrom(const QSettings &settings, const QString &place);
};
