#include "inisections.h"

#include "devicesfiletexts.h"
#include "fileread.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace devicesfile {
namespace {

// What inih makes of one line on its own. A line of the file that gave inih no setting is one
// of these; asking inih again, rather than reading the line ourselves, keeps the verdict inih's.
struct LineVerdict
{
    bool bad = false;
    std::string header; // the section it starts; empty for a blank line or a comment
};

LineVerdict judge(std::string_view text, int line)
{
    // A byte order mark counts only on the first line; a setting after the line tells a
    // header from a comment.
    const std::string alone = (line == 1 ? "" : "\n") + std::string(text) + "\n_=_\n";
    LineVerdict verdict;
    const int result = ini_parse_string(
        alone.c_str(),
        [](void *self, const char *section, const char *, const char *) {
            static_cast<LineVerdict *>(self)->header = section;
            return 1;
        },
        &verdict);
    verdict.bad = result == (line == 1 ? 1 : 2);
    if (verdict.bad)
        verdict.header.clear();
    return verdict;
}

// One pass of inih over the file. inih is handed one whole line per call: it would read a line
// too long for its buffer in pieces and count each piece as a line. Lines it must not see (too
// long, or holding a NUL byte, which would end the value there) are handed over blank.
class Pass
{
public:
    Pass(std::FILE *file, std::size_t byteLimit) : m_file(file), m_byteLimit(byteLimit) {}
    ~Pass() { std::free(m_text); }
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;

    static char *read(char *buffer, int size, void *self)
    {
        return static_cast<Pass *>(self)->next(buffer, size);
    }

    // Two sections of one name are one section to inih's handler, and so to the file.
    static int take(void *self, const char *section, const char *key, const char *value)
    {
        auto *pass = static_cast<Pass *>(self);
        pass->m_taken = true;
        auto [at, fresh] = pass->m_index.try_emplace(section, pass->m_sections.size());
        if (fresh)
            pass->m_sections.push_back({section, pass->m_line, {}});
        pass->m_sections[at->second].settings.push_back({key, value, pass->m_line});
        return 1;
    }

    // After inih is done: the verdict on the last line, and the sections without settings,
    // which inih's handler never sees.
    std::vector<Section> finish()
    {
        judgeLine();
        for (const auto &[name, line] : m_headers) {
            if (!m_index.contains(name))
                m_sections.push_back({name, line, {}});
        }
        std::ranges::stable_sort(m_sections, {}, &Section::firstLine);
        return std::move(m_sections);
    }

    int error() const { return m_error; }
    bool tooLarge() const { return m_tooLarge; }
    int longest() const { return m_longest; }
    const std::vector<int> &badLines() const { return m_badLines; }
    const std::vector<int> &tooLong() const { return m_tooLong; }
    const std::vector<int> &withNul() const { return m_withNul; }

private:
    char *next(char *buffer, int size)
    {
        judgeLine();
        if (m_tooLarge)
            return nullptr;
        errno = 0;
        const ssize_t length = readLine(&m_text, &m_capacity, m_file);
        if (length < 0) {
            if (std::ferror(m_file))
                m_error = errno ? errno : EIO;
            return nullptr;
        }
        m_bytes += std::size_t(length);
        if (m_bytes > m_byteLimit) {
            m_tooLarge = true;
            return nullptr;
        }
        ++m_line;
        m_taken = false;
        m_pending = std::string_view(m_text, std::size_t(length));
        while (!m_pending.empty() && (m_pending.back() == '\n' || m_pending.back() == '\r'))
            m_pending.remove_suffix(1);
        // Room for "\r\n" and the terminating zero, as inih counts.
        m_longest = size - 3;
        const bool tooLong = m_pending.size() > std::size_t(m_longest);
        const bool nul = m_pending.find('\0') != std::string_view::npos;
        if (tooLong)
            m_tooLong.push_back(m_line);
        else if (nul)
            m_withNul.push_back(m_line);
        if (tooLong || nul) {
            m_pending = {};
            std::strcpy(buffer, "\n");
            return buffer;
        }
        std::memcpy(buffer, m_text, std::size_t(length) + 1);
        return buffer;
    }

    // Called before the next line is read, when inih has done with the last one.
    void judgeLine()
    {
        if (m_taken || m_pending.empty())
            return;
        LineVerdict verdict = judge(m_pending, m_line);
        if (verdict.bad)
            m_badLines.push_back(m_line);
        else if (!verdict.header.empty())
            m_headers.try_emplace(std::move(verdict.header), m_line);
        m_pending = {};
    }

    std::FILE *m_file;
    const std::size_t m_byteLimit;
    char *m_text = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_bytes = 0;
    int m_line = 0;
    int m_longest = 0;
    int m_error = 0;
    bool m_tooLarge = false;
    bool m_taken = false;       // whether the current line gave inih a setting
    std::string_view m_pending; // the current line, until it is judged
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t> m_index; // section name to its place
    std::unordered_map<std::string, int> m_headers;       // section name to its first header
    std::vector<int> m_badLines;
    std::vector<int> m_tooLong;
    std::vector<int> m_withNul;
};

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t kMiB = 1024 * 1024;
    return bytes % kMiB == 0 ? texts::mebibytes(bytes / kMiB) : texts::bytes(bytes);
}

} // namespace

// Past a bad line inih's idea of which section a line belongs to may not be the writer's (a
// header without its "]" hands its settings to the device above), so a file with one is not used.
bool readSections(std::FILE *file, std::size_t byteLimit, std::vector<Section> &sections,
                  Problems &problems)
{
    Pass pass(file, byteLimit);
    const int result = ini_parse_stream(&Pass::read, &pass, &Pass::take, &pass);
    std::vector<Section> found = pass.finish();
    if (pass.error()) {
        problems.add(0, texts::nothingListed(texts::cannotRead(std::strerror(pass.error()))));
        return false;
    }
    if (pass.tooLarge()) {
        problems.add(0, texts::fileTooLarge(sizeText(byteLimit)));
        return false;
    }
    if (result == -2) {
        problems.add(0, texts::outOfMemory());
        return false;
    }
    std::vector<int> badLines = pass.badLines();
    if (result > 0 && !std::ranges::binary_search(badLines, result))
        badLines.insert(std::ranges::lower_bound(badLines, result), result);
    for (const int line : badLines)
        problems.add(line, texts::notIniLine());
    for (const int line : pass.tooLong())
        problems.add(line, texts::lineTooLong(pass.longest()));
    for (const int line : pass.withNul())
        problems.add(line, texts::lineWithNul());
    if (badLines.empty() && pass.tooLong().empty() && pass.withNul().empty()) {
        sections = std::move(found);
        return true;
    }
    problems.add(0, texts::linesToMend());
    return false;
}

} // namespace devicesfile
