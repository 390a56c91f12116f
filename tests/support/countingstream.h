/*
 * A file in memory, read through a std::FILE, that counts what is read from it and how often it
 * is wound back: for readers that must take a file in one pass. One file per platform behind it.
 */
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class CountingStream
{
public:
    explicit CountingStream(std::string text);
    ~CountingStream();
    CountingStream(const CountingStream &) = delete;
    CountingStream &operator=(const CountingStream &) = delete;

    std::FILE *stream() const;

    // The bytes the reader took. On Windows, where the stream is a pipe fed by a thread, what
    // is left is read away first: ask once the reader is done.
    long long bytesRead();

    // How often the reader wound it back. On Windows a pipe cannot be wound back at all, so
    // this stays 0 and a second pass would find nothing to read.
    int seeks() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
