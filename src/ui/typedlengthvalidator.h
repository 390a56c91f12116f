#pragma once

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

// Limits what the user can type or paste into a line edit to a number of characters, while text
// the program sets stays whole: QLineEdit's own length limit would cut a longer restored text.
// An edit that would leave more characters than that, and more than the field held before, is
// cut to what fits, as the length limit cuts a paste: a restored text that is too long can be
// shortened but never grow.
class TypedLengthValidator final : public QValidator
{
public:
    TypedLengthValidator(int longest, QLineEdit *edit)
        : QValidator(edit), m_longest(longest), m_edit(edit), m_before(edit->text())
    {
    }

    // QLineEdit validates every change of its text, a setText() too, before it takes it. The
    // text the next edit starts from is learnt here rather than from textChanged, which a text
    // set with the field's signals blocked never sends.
    State validate(QString &input, int &cursor) const override
    {
        const State state = limit(input, cursor);
        if (state == Acceptable && input == m_edit->text())
            m_before = input;
        return state;
    }

private:
    State limit(QString &input, int &cursor) const
    {
        const qsizetype room = std::max<qsizetype>(m_longest, m_before.size());
        if (input.size() <= room)
            return Acceptable;
        // Asked about some other text than the field's new one (not from an edit): it does not
        // fit, and is not cut.
        if (input != m_edit->text())
            return Invalid;
        // setText() clears the edit history, so only an edit of the user's counts as modified:
        // a text the program sets is taken whole.
        if (!m_edit->isModified())
            return Acceptable;
        // The user's edit put text in that ends at the cursor; what follows it is the old text.
        const qsizetype after = input.size() - cursor;
        const qsizetype limit = std::clamp<qsizetype>(m_before.size() - after, 0, cursor);
        qsizetype start = 0;
        while (start < limit && input.at(start) == m_before.at(start))
            ++start;
        const qsizetype kept = std::max<qsizetype>(0, room - start - after);
        input = input.left(start + kept) + input.mid(cursor);
        cursor = int(start + kept);
        // Nothing of it fits: refused, so that QLineEdit restores the text and its selection.
        return input == m_before ? Invalid : Acceptable;
    }

    int m_longest;
    QLineEdit *m_edit;
    mutable QString m_before;
};
