#include "inisections.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

namespace builtin {
namespace {

// Hands inih one whole line of the file per call. inih would read a line too long for its
// buffer in pieces and count each piece as a line; whole lines keep its line numbers the file's.
// Lines already found bad are handed over blank, so that the next pass finds the next bad one.
class LineReader
{
public:
    explicit LineReader(std::FILE *file) : m_file(file) {}
    ~LineReader() { std::free(m_text); }
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    void restart(const std::set<int> &blank)
    {
        std::rewind(m_file);
        m_line = 0;
        m_blank = blank;
    }
    int line() const { return m_line; }
    const std::set<int> &tooLong() const { return m_tooLong; }
    int longest() const { return m_longest; }
    int error() const { return m_error; }

    static char *read(char *buffer, int size, void *self)
    {
        return static_cast<LineReader *>(self)->next(buffer, size);
    }

private:
    char *next(char *buffer, int size)
    {
        errno = 0;
        const ssize_t length = getline(&m_text, &m_capacity, m_file);
        if (length < 0) {
            if (std::ferror(m_file))
                m_error = errno ? errno : EIO;
            return nullptr;
        }
        ++m_line;
        std::string_view text(m_text, std::size_t(length));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        // Room for "\r\n" and the terminating zero, as inih counts.
        m_longest = size - 3;
        const bool tooLong = text.size() > std::size_t(m_longest);
        if (tooLong)
            m_tooLong.insert(m_line);
        if (tooLong || m_blank.contains(m_line)) {
            std::strcpy(buffer, "\n");
            return buffer;
        }
        std::memcpy(buffer, m_text, std::size_t(length) + 1);
        return buffer;
    }

    std::FILE *m_file;
    char *m_text = nullptr;
    std::size_t m_capacity = 0;
    int m_line = 0;
    int m_longest = 0;
    int m_error = 0;
    std::set<int> m_blank;
    std::set<int> m_tooLong;
};

struct Collector
{
    const LineReader *reader;
    std::vector<Section> sections;

    // Two sections of one name are one section to inih's handler, and so to the file.
    static int take(void *self, const char *section, const char *key, const char *value)
    {
        auto *collector = static_cast<Collector *>(self);
        auto &sections = collector->sections;
        const int line = collector->reader->line();
        auto found = std::ranges::find(sections, std::string_view(section), &Section::name);
        if (found == sections.end()) {
            sections.push_back({section, line, {}});
            found = sections.end() - 1;
        }
        found->settings.push_back({key, value, line});
        return 1;
    }
};

} // namespace

// inih reports one bad line per pass, the first; each further pass blanks those found so far.
// Past a bad line inih's idea of which section a line belongs to may not be the writer's (a
// header without its "]" hands its settings to the device above), so a file with one is not used.
bool readSections(std::FILE *file, std::vector<Section> &sections, Problems &problems)
{
    LineReader reader(file);
    std::set<int> badLines;
    for (;;) {
        Collector collector{&reader, {}};
        reader.restart(badLines);
        const int result =
            ini_parse_stream(&LineReader::read, &reader, &Collector::take, &collector);
        if (reader.error()) {
            problems.add(0, std::string("kan inte läsas: ") + std::strerror(reader.error()) +
                                "; inga enheter listas");
            return false;
        }
        if (result == -2) {
            problems.add(0, "för lite minne för att läsa filen; inga enheter listas");
            return false;
        }
        if (result > 0 && badLines.insert(result).second)
            continue;
        sections = std::move(collector.sections);
        break;
    }
    for (const int line : badLines)
        problems.add(line, "raden är varken [avsnitt] eller namn = värde");
    for (const int line : reader.tooLong())
        problems.add(line, "raden är längre än " + std::to_string(reader.longest()) + " byte");
    if (badLines.empty() && reader.tooLong().empty())
        return true;
    problems.add(0, "filen används inte förrän raderna är rättade; inga enheter listas");
    sections.clear();
    return false;
}

} // namespace builtin
