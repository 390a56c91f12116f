#pragma once

// Lets the calling thread's timed waits end at most 50 µs late, where the kernel would otherwise
// allow more. Process-wide in effect for the user-interface thread: call once, from main.
void useFineTimerSlack();
