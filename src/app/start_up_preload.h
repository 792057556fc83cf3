#pragma once

#include <thread>

// Reads the system's font list on a worker thread while the credential store
// opens: the first page needs it (it is most of the cost of its first text),
// the first frame does not. The font database is safe to use from any
// thread. Joins the thread when destroyed.
class StartUpPreload
{
public:
    StartUpPreload();
    ~StartUpPreload();
    StartUpPreload(const StartUpPreload &) = delete;
    StartUpPreload &operator=(const StartUpPreload &) = delete;

private:
    std::thread thread_;
};

// Loads the SVG icon engine, which every first page's icons need.
void loadIconEngine();
