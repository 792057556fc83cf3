/*
 * Turns three numbers (the total, the rows per page and the current index) into buttons and
 * labels. The setters, page moves and resizes all end in render(), which works out everything
 * visible afresh. Moves by the user pass through goToPage(), where hook_ can refuse them, while
 * setCurrentPage() skips the hook. The stored index may lie past the last page, so drawing and
 * stepping start from shownPage(), its bounded form. The page buttons are made once and given new
 * page numbers at each render.
 */
#include "ui/grid/grid_pager.h"
#include "ui/widgets/custom_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <limits>

namespace {

// Must match the largest button count among the arrangements in render(), which measures widths
// for that many buttons.
constexpr int maxPageButtons = 5;
constexpr int navButtonSize = 50;
constexpr int pageButtonSize = 50;
constexpr int spacing = 4;

void setUpButton(QPushButton *button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // Keeps Enter in a surrounding dialog from pressing a pager button.
    button->setAutoDefault(false);
}

} // namespace

int GridPager::pageCount(qint64 total, int rowsPerPage)
{
    // An empty grid still has one page, so pages() - 1 is never negative and works as an upper
    // bound.
    if (total <= 0 || rowsPerPage <= 0)
        return 1;
    // Rounds up without first adding to the total, which could overflow: 41 rows at 20 a page give
    // 2 + 1 = 3, and 40 give 2.
    const qint64 pages = total / rowsPerPage + (total % rowsPerPage != 0);
    return int(qMin<qint64>(pages, std::numeric_limits<int>::max()));
}

GridPager::GridPager(const QList<int> &rowsPerPageChoices, QWidget *parent)
    : QWidget(parent)
    , first_(new QPushButton(QStringLiteral("«"), this))
    , previous_(new QPushButton(QStringLiteral("‹"), this))
    , pageLabel_(new QLabel(this))
    , next_(new QPushButton(QStringLiteral("›"), this))
    , last_(new QPushButton(QStringLiteral("»"), this))
    , rowsLabel_(new QLabel(tr("Rows per page"), this))
    , rowsPerPageBox_(new QComboBox(this))
{
    setObjectName(QStringLiteral("pager"));
    setFixedHeight(60);
    // The size hint changes with the buttons shown, so the parent's layout is told to ignore it
    // and the given width alone picks the arrangement.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    struct Named
    {
        QPushButton *button;
        const char *objectName;
        QString caption;
    };
    const QList<Named> named {{first_, "firstPageButton", tr("First page")},
        {previous_, "previousPageButton", tr("Previous page")},
        {next_, "nextPageButton", tr("Next page")}, {last_, "lastPageButton", tr("Last page")}};
    for (const auto &[button, objectName, caption] : named) {
        button->setAccessibleName(caption);
        button->setToolTip(caption);
        button->setObjectName(QLatin1String(objectName));
        button->setFixedSize(navButtonSize, navButtonSize);
        setUpButton(button);
    }
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    for (int choice : rowsPerPageChoices)
        rowsPerPageBox_->addItem(QString::number(choice), choice);
    rowsPerPageBox_->setObjectName(QStringLiteral("rowsPerPageBox"));
    rowsPerPageBox_->setAccessibleName(tr("Rows per page"));
    rowsPerPageBox_->setAccessibleDescription(tr("How many rows each page shows"));
    rowsPerPageBox_->setFocusPolicy(Qt::TabFocus);
    rowsLabel_->setBuddy(rowsPerPageBox_);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch();
    layout->addWidget(first_);
    layout->addWidget(previous_);
    for (int i = 0; i < maxPageButtons; ++i) {
        auto *button = new QPushButton(this);
        button->setFixedSize(pageButtonSize, pageButtonSize);
        button->setCheckable(true);
        setUpButton(button);
        // The page is read at click time because render() gives the same button other pages.
        // Rendering again also restores the check mark when the hook refuses the move.
        connect(button, &QPushButton::clicked, this, [this, button] {
            goToPage(button->property("page").toInt());
            render(); // a click never unticks the page on screen
        });
        pageButtons_.append(button);
        layout->addWidget(button);
    }
    layout->addWidget(pageLabel_);
    layout->addWidget(next_);
    layout->addWidget(last_);
    layout->addSpacing(12);
    layout->addWidget(rowsLabel_);
    layout->addWidget(rowsPerPageBox_);

    connect(first_, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(previous_, &QPushButton::clicked, this, &GridPager::goToPreviousPage);
    connect(next_, &QPushButton::clicked, this, &GridPager::goToNextPage);
    connect(last_, &QPushButton::clicked, this, [this] { goToPage(pages() - 1); });
    // activated comes only from the user's choice, so setCurrentIndex() in setRowsPerPage() does
    // not end up here. rowsPerPage_ is not set here either: it changes only through
    // setRowsPerPage().
    connect(rowsPerPageBox_, &QComboBox::activated, this, [this](int index) {
        const int chosen = rowsPerPageBox_->itemData(index).toInt();
        if (chosen == rowsPerPage_)
            return;
        // The owner loads the first page in the new size: one load, not two.
        Q_EMIT rowsPerPageChosen(chosen);
        setCurrentPage(0);
    });
    render();
}

void GridPager::setTotal(qint64 total)
{
    total_ = total;
    render();
}

void GridPager::setRowsPerPage(int rowsPerPage)
{
    rowsPerPage_ = rowsPerPage;
    const int index = rowsPerPageBox_->findData(rowsPerPage);
    // A size that is not among the choices still counts for the pages, and the box keeps its
    // selection.
    if (index >= 0)
        rowsPerPageBox_->setCurrentIndex(index);
    render();
}

void GridPager::goToPage(int index)
{
    // Bounding makes a step past either end harmless: with 3 pages, 7 becomes 2 and -1 becomes 0.
    index = qBound(0, index, pages() - 1);
    // Compared with the stored index, not the shown one: with 9 stored and 3 pages left, a move to
    // page index 2 still asks the hook, with (9, 2).
    if (index == current_)
        return;
    // The hook runs before current_ changes, so currentPage() still gives the old page inside it.
    if (hook_ && !hook_(current_, index))
        return;
    current_ = index;
    render();
}

void GridPager::setCurrentPage(int index)
{
    // Not bounded above, so a page can be set before the total that contains it arrives.
    current_ = qMax(0, index);
    render();
}

// With 7 stored and 3 pages this gives 2; once the total has grown enough again it gives 7.
int GridPager::shownPage() const
{
    // The page index is kept as it is (a smaller total may come and go);
    // only what is shown is bounded.
    return qBound(0, current_, pages() - 1);
}

int GridPager::widthFor(int pageButtons, bool withPageLabel, bool withRowsLabel) const
{
    // Every gap the layout may put spacing in, the stretch and the fixed
    // 12 px before the rows box included, so no text ends up squeezed.
    int widgets = 4 + pageButtons + 1;
    // For 5 page buttons and the rows text: 200 + 12 + 250, plus 12 gaps of 4, is 510 px, to which
    // the size hints of the box and the text are added.
    int width = 4 * navButtonSize + 12 + rowsPerPageBox_->sizeHint().width();
    width += pageButtons * pageButtonSize;
    if (withPageLabel) {
        width += pageLabel_->sizeHint().width();
        ++widgets;
    }
    if (withRowsLabel) {
        width += rowsLabel_->sizeHint().width();
        ++widgets;
    }
    return width + (widgets + 1) * spacing;
}

QSize GridPager::minimumSizeHint() const
{
    return {widthFor(0, false, false), 60};
}

void GridPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    render();
}

void GridPager::render()
{
    const int shown = shownPage();
    const int count = pages();
    // Set before the arrangement is chosen, since widthFor() measures the label with this text.
    pageLabel_->setText(tr("Page %1 of %2").arg(shown + 1).arg(count));

    // The widest arrangement that fits: fewer page buttons first, then no
    // "Rows per page" text, then "Page 2 of 5" instead of page buttons.
    struct Arrangement
    {
        int buttons;
        bool rowsLabel;
        bool pageLabel;
    };
    // Tried in order, and the first that fits wins. The last one is also the fallback when nothing
    // fits.
    static constexpr Arrangement arrangements[]
        = {{5, true, false}, {4, true, false}, {3, true, false}, {3, false, false},
            {2, false, false}, {1, false, false}, {0, false, true}, {0, false, false}};
    const int available = width();
    Arrangement chosen = arrangements[std::size(arrangements) - 1];
    for (const Arrangement &arrangement : arrangements) {
        // With 2 pages the first entry is measured with 2 buttons, not 5, so the rows text stays
        // at narrower widths.
        const int buttons = qMin(count, arrangement.buttons);
        if (widthFor(buttons, arrangement.pageLabel, arrangement.rowsLabel) <= available) {
            chosen = {buttons, arrangement.rowsLabel, arrangement.pageLabel};
            break;
        }
    }
    const int buttons = chosen.buttons;
    const bool rowsLabel = chosen.rowsLabel;
    const bool pageLabel = chosen.pageLabel;
    rowsLabel_->setVisible(rowsLabel);
    pageLabel_->setVisible(pageLabel);

    // Centres the shown page and stops at both ends. With 10 pages and 5 buttons, index 6 starts
    // at 4, index 0 at 0, and index 9 at 5 rather than 7.
    const int firstShown = qBound(0, shown - buttons / 2, qMax(0, count - buttons));
    for (int i = 0; i < pageButtons_.size(); ++i) {
        QPushButton *button = pageButtons_[i];
        const int page = firstShown + i;
        const bool visible = i < buttons && page < count;
        button->setVisible(visible);
        if (!visible) {
            // A hidden button gives up its name, or a search for "pageButton3" could find it
            // instead of the visible one.
            button->setObjectName(QString());
            continue;
        }
        button->setProperty("page", page);
        button->setText(QString::number(page + 1));
        button->setObjectName(QStringLiteral("pageButton%1").arg(page + 1));
        button->setAccessibleName(tr("Page %1").arg(page + 1));
        button->setAccessibleDescription(
            page == shown ? tr("The page on screen") : tr("Shows page %1").arg(page + 1));
        // setChecked() does not emit clicked, so this does not lead back into goToPage().
        button->setChecked(page == shown);
    }
    first_->setEnabled(shown > 0);
    previous_->setEnabled(shown > 0);
    next_->setEnabled(shown < count - 1);
    last_->setEnabled(shown < count - 1);
}
