#pragma once

#include <QIcon>
#include <QString>
#include <optional>

// A grid's cell icon, made when a cell first shows it: making a QIcon from
// an SVG file reads and parses the file, which a model made for a page that
// is never painted should not pay for. Kept once made, so painting never
// parses it again.
class LazyIcon
{
public:
    explicit LazyIcon(QString path)
        : path_(std::move(path))
    { }

    const QIcon &icon() const
    {
        if (!icon_)
            icon_.emplace(path_);
        return *icon_;
    }

private:
    QString path_;
    mutable std::optional<QIcon> icon_;
};
