// Form1's own behaviour: the hint in Text1, Enter in Text1, the close mark, moving the window.
#include <QMouseEvent>

#include "window/form1.h"

void Form1::Text1_Click() {}

void Form1::Text1_KeyPress(int) {}

void Form1::Label1_Click() {}

void Form1::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void Form1::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
