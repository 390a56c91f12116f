#include "countingstream.h"

#include <algorithm>
#include <cstring>

#include <sys/types.h>

struct CountingStream::State
{
    std::string text;
    long long position = 0;
    long long bytesRead = 0;
    int seeks = 0;
    std::FILE *stream = nullptr;

    static ssize_t read(void *self, char *buffer, size_t size)
    {
        auto *state = static_cast<State *>(self);
        const long long count =
            std::min(static_cast<long long>(size),
                     static_cast<long long>(state->text.size()) - state->position);
        std::memcpy(buffer, state->text.data() + state->position, size_t(count));
        state->position += count;
        state->bytesRead += count;
        return ssize_t(count);
    }

    static int seek(void *self, off64_t *offset, int whence)
    {
        auto *state = static_cast<State *>(self);
        ++state->seeks;
        const long long size = static_cast<long long>(state->text.size());
        const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? state->position : size;
        if (base + *offset < 0 || base + *offset > size)
            return -1;
        state->position = base + *offset;
        *offset = state->position;
        return 0;
    }
};

CountingStream::CountingStream(std::string text) : m_state(std::make_unique<State>())
{
    m_state->text = std::move(text);
    const cookie_io_functions_t functions{&State::read, nullptr, &State::seek, nullptr};
    m_state->stream = fopencookie(m_state.get(), "r", functions);
}

CountingStream::~CountingStream()
{
    if (m_state->stream)
        std::fclose(m_state->stream);
}

std::FILE *CountingStream::stream() const
{
    return m_state->stream;
}

long long CountingStream::bytesRead()
{
    return m_state->bytesRead;
}

int CountingStream::seeks() const
{
    return m_state->seeks;
}
