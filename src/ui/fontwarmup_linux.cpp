#include "fontwarmup.h"

#include <dlfcn.h>

#include <system_error>

// Qt's GUI library links fontconfig, so it is in the process already; looked up rather than
// linked, so that the program needs no more than Qt does. Its set-up is safe on any thread; Qt's
// own FcInit() later finds the configuration made here.
FontWarmUp::FontWarmUp()
{
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        m_thread = std::thread(init);
    } catch (const std::system_error &) {
        // Without a thread Qt reads the configuration itself, as it always has.
    }
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
