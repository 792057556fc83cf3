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

    void show(LoadingOverlay::Beneath beneath = LoadingOverlay::Beneath::reads)
    {
        if (!held_ && overlay_) {
            held_ = true;
            beneath_ = beneath;
            overlay_->show(beneath);
        }
    }
    // A save waits under the veil: Esc does not call it off.
    void showSaving() { show(LoadingOverlay::Beneath::save); }
    void hide()
    {
        if (held_ && overlay_)
            overlay_->hide(beneath_);
        held_ = false;
    }

private:
    QPointer<LoadingOverlay> overlay_;
    bool held_ = false;
    LoadingOverlay::Beneath beneath_ = LoadingOverlay::Beneath::reads;
};
