/*
 * Shows short notices as labels placed directly on the window and keeps no list of them: the
 * object name copyNotice marks those on show. showNotice() adds a label and stacks them all; when
 * its time is up, the label loses the name and the rest are stacked again.
 */
#include "ui/widgets/copy_notice.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// Notices of one window, newest on top of the older ones.
void layOutNotices(QWidget *window)
{
    int bottom = window->height() - 16;
    const auto notices
        = window->findChildren<QLabel *>(QStringLiteral("copyNotice"), Qt::FindDirectChildrenOnly);
    // The last child is the newest and gets the lowest place. In a window 600 high with two
    // notices of 34, the newest has its top at 550 and the older one at 508.
    for (auto it = notices.crbegin(); it != notices.crend(); ++it) {
        QLabel *notice = *it;
        notice->adjustSize();
        notice->move((window->width() - notice->width()) / 2, bottom - notice->height());
        bottom -= notice->height() + 8;
    }
}

} // namespace

void showNotice(
    QWidget *anyWidget, const QString &text, const QString &emphasised, int milliseconds)
{
    if (!anyWidget)
        return;
    QWidget *window = anyWidget->window();
    auto *notice = new QLabel(window);
    notice->setObjectName(QStringLiteral("copyNotice"));
    notice->setTextFormat(Qt::RichText);
    // Both parts are escaped because the label reads rich text, where a copied "<b>" would
    // otherwise vanish as markup.
    notice->setText(text.toHtmlEscaped()
        + (emphasised.isEmpty() ? QString()
                                : QStringLiteral("<span style=\"font-weight:500\">%1</span>")
                                      .arg(emphasised.toHtmlEscaped())));
    notice->setAccessibleName(text + emphasised);
    notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(40, 40, 40, 230); color: white;"
                                         " border-radius: 4px; padding: 8px 16px; }"));
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->show();
    notice->raise();
    layOutNotices(window);
    // With the notice as context, the timer does nothing once the window and its labels are
    // destroyed, so the window pointer is not used after that.
    QTimer::singleShot(milliseconds, notice, [notice, window] {
        notice->hide();
        // The label lives on until the event loop deletes it; with its name it would still be
        // found and leave a gap in the stack.
        notice->setObjectName(QString());
        notice->deleteLater();
        layOutNotices(window);
    });
}

void copyWithNotice(QWidget *source, const QString &text)
{
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    if (source && source->isVisible())
        showNotice(source, QCoreApplication::translate("CopyNotice", "Copied "),
            text.size() > 200 ? text.left(200) + QChar(0x2026) : text);
}
