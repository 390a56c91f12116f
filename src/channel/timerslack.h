#pragma once

// Lets the calling thread's timed waits end at most 50 µs late, where the kernel would otherwise
// allow more. Threads made later inherit it, the switching thread among them: call once, first
// thing in main.
void useFineTimerSlack();
