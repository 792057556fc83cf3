/*
 * Finds clipped text by comparing font measurements with the room each widget has, without
 * rendering anything. The walk covers the descendants of `root`, but not `root` itself, and
 * handles labels, buttons, tab bars and horizontal headers each by their own rule. Every finding
 * names the widget, by object name or else class name, followed by the text, so an empty list
 * means nothing was found. A text exactly as wide as its place counts as fitting.
 */
#pragma once

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

// The texts on screen under `root` that do not fit their place: a label,
// button, tab or column header drawn narrower than its words. A column the
// grid scrolls to is not cut; a cell's data may be elided and is not looked at.
inline QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    // The ampersand marks a shortcut letter and takes no room: "&Save" is measured as "Save".
    const auto plain = [](QString text) {
        text.remove(QLatin1Char('&'));
        return text;
    };
    // Line breaks split the text, so only the longest line decides the width.
    const auto widest = [](const QFontMetrics &metrics, const QString &text) {
        int width = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            width = qMax(width, metrics.horizontalAdvance(line));
        return width;
    };
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        // Visibility is judged relative to `root`, so pages hidden inside it are skipped even
        // though `root` itself need not be on screen.
        if (!widget->isVisibleTo(root) || widget->width() <= 0)
            continue;
        const QString where = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            // A wrapping label breaks its lines to suit its width, so its full text length says
            // nothing.
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            QString text = label->text();
            // Markup is reduced to the words it shows, otherwise the tags would be counted as
            // width.
            if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            if (widest(label->fontMetrics(), text) > label->contentsRect().width())
                cut << where + QStringLiteral(": ") + text;
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            const auto *tool = qobject_cast<const QToolButton *>(button);
            if (button->text().isEmpty()
                || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue; // an icon-only button's text is its tooltip and name
            // Padding and the gap beside the icon are left out, so this is the least the button
            // needs: a 60 pixel text with a 16 pixel icon needs 76 and is reported at 70.
            int needs = widest(button->fontMetrics(), plain(button->text()));
            if (!button->icon().isNull())
                needs += button->iconSize().width();
            if (needs > button->contentsRect().width())
                cut << where + QStringLiteral(": ") + plain(button->text());
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->fontMetrics().horizontalAdvance(plain(tabs->tabText(i)))
                    > tabs->tabRect(i).width())
                    cut << where + QStringLiteral(": ") + tabs->tabText(i);
        } else if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            // The style keeps this margin on both sides of a title: with a margin of 4, a 50 pixel
            // title needs 58 and is cut in a 55 pixel column.
            const int margin
                = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                    continue;
                const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                if (header->fontMetrics().horizontalAdvance(title) + 2 * margin
                    > header->sectionSize(i))
                    cut << where + QStringLiteral(" column: ") + title;
            }
        }
    }
    return cut;
}
