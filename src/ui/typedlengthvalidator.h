#pragma once

#include <QValidator>

// Limits what the user can type into a line edit to a number of characters, while text the
// program sets stays whole: QLineEdit's own length limit would cut a longer restored text.
class TypedLengthValidator final : public QValidator
{
public:
    TypedLengthValidator(int longest, QObject *parent) : QValidator(parent), m_longest(longest) {}

    State validate(QString &input, int &) const override
    {
        return input.size() <= m_longest ? Acceptable : Invalid;
    }

private:
    int m_longest;
};
