#include "ui/Validators.h"

#include <QRegularExpression>

bool isEmailValid(const QString &text)
{
    // "+-/" in the bracket is a range: it admits "+", ",", "-", "." and "/".
    // Anchored at the start only, so trailing text is accepted.
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
    return pattern.match(text).hasMatch();
}
