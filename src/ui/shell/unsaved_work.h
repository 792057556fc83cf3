#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// Where screens say whether they hold work the user has not saved yet (a
// changed form, a selection waiting to be posted), so that what could end
// it (signing out from the sign-in-again dialog) asks first.
class UnsavedWork
{
public:
    // Asked as long as `owner` lives.
    void add(QObject *owner, std::function<bool()> hasUnsaved)
    {
        entries_.removeIf([](const Entry &entry) { return !entry.owner; });
        entries_.append({owner, std::move(hasUnsaved)});
    }

    bool any() const
    {
        for (const Entry &entry : entries_)
            if (entry.owner && entry.hasUnsaved())
                return true;
        return false;
    }

private:
    struct Entry
    {
        QPointer<QObject> owner;
        std::function<bool()> hasUnsaved;
    };
    QList<Entry> entries_;
};
