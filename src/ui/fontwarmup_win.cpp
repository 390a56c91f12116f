#include "fontwarmup.h"

// Windows fonts come from the system's own font service, which has nothing to read ahead.
FontWarmUp::FontWarmUp() = default;

FontWarmUp::~FontWarmUp() = default;

void FontWarmUp::wait() {}
