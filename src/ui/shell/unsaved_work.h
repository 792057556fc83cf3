#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// Where screens say whether they hold work the user has not saved yet (a
// changed form, a selection waiting to be posted), so that what could end
// it (signing out from the sign-in-again dialog) asks first.
class UnsavedWork
{
public:
    // Asked as long as `owner` lives. Work that leaving its page ends (a
    // changed form) names the question to ask before leaving; work kept
    // across pages (a selection) names none and is asked about only when
    // signing out.
    void add(QObject *owner, std::function<bool()> hasUnsaved, QString leavingQuestion = {})
    {
        entries_.removeIf([](const Entry &entry) { return !entry.owner; });
        entries_.append({owner, std::move(hasUnsaved), std::move(leavingQuestion)});
    }

    bool any() const
    {
        for (const Entry &entry : entries_)
            if (entry.owner && entry.hasUnsaved())
                return true;
        return false;
    }

    // What to ask before leaving the page on screen, or empty when leaving loses nothing.
    QString questionBeforeLeaving() const
    {
        for (const Entry &entry : entries_)
            if (entry.owner && !entry.leavingQuestion.isEmpty() && entry.hasUnsaved())
                return entry.leavingQuestion;
        return {};
    }

private:
    struct Entry
    {
        QPointer<QObject> owner;
        std::function<bool()> hasUnsaved;
        QString leavingQuestion;
    };
    QList<Entry> entries_;
};
