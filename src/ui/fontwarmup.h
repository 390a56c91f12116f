#pragma once

#include <thread>

// The font configuration that the window's first text needs, read on a thread of its own while
// the application object opens the display: on Linux, fontconfig's set-up (some 60 files parsed),
// which Qt would otherwise do on the window's thread when the first widget measures a text. Where
// there is nothing to read ahead, nothing is started. One file per platform behind it.
class FontWarmUp
{
public:
    FontWarmUp();
    // As wait().
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

    // Until the configuration is read, so that Qt's fonts never meet the thread.
    void wait();

private:
    std::thread m_thread;
};
