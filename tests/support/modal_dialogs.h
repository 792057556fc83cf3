#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

// The modal dialog that opens next, found by its object name (or by its
// title when `byTitle`), waiting up to `timeoutMs` for it to appear.
inline QDialog *waitForModal(const QString &name, bool byTitle = false, int timeoutMs = 30000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            if ((byTitle ? dialog->windowTitle() : dialog->objectName()) == name)
                return dialog;
        QTest::qWait(10);
    }
    return nullptr;
}

// Presses a message dialog's "OK".
inline void pressOk(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
}
