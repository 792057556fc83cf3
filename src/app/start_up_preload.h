#pragma once

#include <thread>

class QObject;

// Prepares, while the credential store answers over D-Bus, what every first
// page needs and the first frame does not: the SVG icon engine, the system's
// font list (read on a worker thread; the font database is safe to use from
// any thread) and then, on the context's thread where the pages are drawn,
// the application font's glyph engines, regular and bold: finding the font
// and opening its file. Together they are most of the cost of a page's first
// texts. One step per turn of the event loop, so none of the store's replies
// waits for more than one. Joins the thread when destroyed; the context
// must outlive it.
class StartUpPreload
{
public:
    explicit StartUpPreload(QObject *context);
    ~StartUpPreload();
    StartUpPreload(const StartUpPreload &) = delete;
    StartUpPreload &operator=(const StartUpPreload &) = delete;

private:
    std::thread thread_;
};
