#pragma once

#include "features/goods_issue/data/goods_issue_models.h"

#include <QDialog>

// The rows of one goods issue, read-only, in a dialog titled with the
// issue's reference and date.
class GoodsIssueDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    GoodsIssueDetailsDialog(QWidget *window, const GoodsIssueHeaderModel &header);

    static QString titleFor(const GoodsIssueHeaderModel &header);
    // Opens a details dialog over `page`'s window; it deletes itself on close.
    static void open(QWidget *page, const GoodsIssueHeaderModel &header);
};
