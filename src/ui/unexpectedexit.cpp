#include "unexpectedexit.h"

#include "form1.h"

#include <cstdio>
#include <cstdlib>

namespace {
Form1 *g_window = nullptr;

void unloadAtExit()
{
    Form1 *const window = g_window;
    g_window = nullptr;
    if (!window)
        return;
    if (const std::optional<QString> failure = window->unloadQuietly())
        std::fprintf(stderr, "brisolva: %s\n", failure->toLocal8Bit().constData());
}
} // namespace

UnloadAtUnexpectedExit::UnloadAtUnexpectedExit(Form1 &window)
{
    static const bool registered = std::atexit(unloadAtExit) == 0;
    if (registered)
        g_window = &window;
}

UnloadAtUnexpectedExit::~UnloadAtUnexpectedExit()
{
    g_window = nullptr;
}
