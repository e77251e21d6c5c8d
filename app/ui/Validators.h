#pragma once

#include <QString>

// True when the text starts with an e-mail address: a local part of letters,
// digits and ".!#$%&'*+,-/=?^_`{|}~", "@", a domain label of letters and
// digits, "." and letters. Whatever follows the address is not checked.
bool isEmailValid(const QString &text);
