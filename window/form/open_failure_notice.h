// The message shown when a web page could not be opened in a browser.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The message's text before the URL.
extern const QString kOpenFailureText;

// Shows, over `parent`, that the page at `url` could not be opened, with the URL as plain text
// the user can select and copy. The box does not block: it is shown and the call returns at
// once; it deletes itself when the user closes it.
QMessageBox* showOpenFailureNotice(QWidget* parent, const QString& url);
