#pragma once

#include "ui/shell/loading_overlay.h"

#include <QPointer>

// One screen's claim on the loading overlay: showing twice counts once,
// and a screen that goes away while holding it lets it go.
class OverlayHold
{
public:
    explicit OverlayHold(LoadingOverlay &overlay)
        : overlay_(&overlay)
    { }
    ~OverlayHold() { hide(); }
    OverlayHold(const OverlayHold &) = delete;
    OverlayHold &operator=(const OverlayHold &) = delete;

    void show()
    {
        if (!held_ && overlay_) {
            held_ = true;
            overlay_->show();
        }
    }
    void hide()
    {
        if (held_ && overlay_)
            overlay_->hide();
        held_ = false;
    }

private:
    QPointer<LoadingOverlay> overlay_;
    bool held_ = false;
};
