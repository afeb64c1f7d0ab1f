// A single-line box holds no control character. Text that an edit brings into the box (a paste by
// keys, context menu or middle button, a drop, an input method) is kept up to its first line
// break, and any other control character in it is dropped, as single-line boxes take pasted
// lines. Typed text never holds one, so typing is unchanged.
#pragma once

#include <QString>

class QLineEdit;

// Watches the edits of `box` from now on.
void keepEditsOnOneLine(QLineEdit* box);

// `inserted` as a single-line box takes it: up to the first line break (CR, LF, NEL, U+2028,
// U+2029), without control characters.
QString oneLineOf(const QString& inserted);
