#include "countingstream.h"

#include "testplatform.h"

#include <io.h>

#include <algorithm>
#include <optional>
#include <thread>

// Windows has no streams of a program's own: the text comes through a pipe from a thread.
struct CountingStream::State
{
    std::string text;
    int ends[2] = {-1, -1};
    std::FILE *stream = nullptr;
    std::thread writer;
    std::optional<long long> bytesRead;
};

CountingStream::CountingStream(std::string text) : m_state(std::make_unique<State>())
{
    State &state = *m_state;
    state.text = std::move(text);
    if (!makePipe(state.ends))
        return;
    state.stream = _fdopen(state.ends[0], "rb");
    const int writeEnd = state.ends[1];
    state.writer = std::thread([writeEnd, &text = state.text] {
        const char *data = text.data();
        std::size_t left = text.size();
        // Fails once the reader is gone; then the rest is never wanted.
        while (left > 0) {
            const int written =
                _write(writeEnd, data, unsigned(std::min<std::size_t>(left, 65536)));
            if (written <= 0)
                break;
            data += written;
            left -= std::size_t(written);
        }
        _close(writeEnd);
    });
}

CountingStream::~CountingStream()
{
    if (m_state->stream)
        std::fclose(m_state->stream);
    else if (m_state->ends[0] >= 0)
        _close(m_state->ends[0]);
    if (m_state->writer.joinable())
        m_state->writer.join();
}

std::FILE *CountingStream::stream() const
{
    return m_state->stream;
}

long long CountingStream::bytesRead()
{
    if (!m_state->bytesRead) {
        long long left = 0;
        char buffer[65536];
        std::size_t got = 0;
        while (m_state->stream && (got = std::fread(buffer, 1, sizeof buffer, m_state->stream)) > 0)
            left += static_cast<long long>(got);
        m_state->bytesRead = static_cast<long long>(m_state->text.size()) - left;
    }
    return *m_state->bytesRead;
}

int CountingStream::seeks() const
{
    return 0;
}
