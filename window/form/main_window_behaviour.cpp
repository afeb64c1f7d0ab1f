// MainWindow's own behaviour: the hint in domainEdit, the close mark, moving the window.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <vector>

#include "window/controls/click_label.h"
#include "window/form/main_window.h"
#include "window/form/main_window_texts.h"
#include "window/moving/snap.h"
#include "window/platform/surface_move.h"

namespace {

window::PressButton pressButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return window::PressButton::Left;
        case Qt::RightButton:
            return window::PressButton::Right;
        case Qt::MiddleButton:
            return window::PressButton::Middle;
        default:
            return window::PressButton::Other;
    }
}

window::Point pointOf(const QPoint& point) {
    return {point.x(), point.y()};
}

window::Rect rectOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

void MainWindow::removeHintOnFirstClick() {
    if (hintRemoved)
        return;
    // Only the hint itself goes: a domain typed after reaching the box by Tab stays.
    if (domainEdit->text() == QString::fromUtf16(texts::kHint))
        domainEdit->setText(QString());
    hintRemoved = true;
}

void MainWindow::closeAndEnd() {
    close();
    endProgram();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}

void MainWindow::endProgram() {
    ending_ = true;
    // Leaves every event loop, a query run's wait included, also while a notice of a failed
    // browser launch is still open.
    QCoreApplication::exit(0);
}

bool MainWindow::isCloseMarkInput(QWindow* window, const QEvent& event) const {
    if (window != windowHandle())
        return false;
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return childAt(static_cast<const QMouseEvent&>(event).position().toPoint()) ==
                   static_cast<QWidget*>(closeMark);
        default:
            return false;
    }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Where the desktop has a move loop of its own, a left press hands the move to it, and the
    // snap runs on the position where the window was dropped.
    if (event->button() == Qt::LeftButton && !surfaceDrag_.active() && moveBySystem(this)) {
        snapOntoScreen(QCursor::pos());
        return;
    }
    const QPoint pointer = event->globalPosition().toPoint();
    if (surfaceDrag_.press(pressButtonOf(event->button()), pointOf(pointer), pointOf(pos())))
        snapOntoScreen(pointer);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // The press gave this window the mouse grab, so the moves arrive here until the release,
    // wherever the pointer goes.
    if (const auto to = surfaceDrag_.follow(pointOf(event->globalPosition().toPoint())))
        move(to->x, to->y);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (surfaceDrag_.release(pressButtonOf(event->button())))
        snapOntoScreen(event->globalPosition().toPoint());
}

void MainWindow::snapOntoScreen(QPoint pointer) {
    // The screen the window was dropped on: the one under the pointer; with the pointer in a gap
    // that no monitor covers, the one the window lies on most; the primary one when it lies on
    // none either.
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (screen == nullptr) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        std::vector<window::Rect> areas;
        for (const QScreen* each : screens)
            areas.push_back(rectOf(each->geometry()));
        const int most = window::mostOverlapped(rectOf(frameGeometry()), areas);
        if (most >= 0)
            screen = screens.at(most);
    }
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const window::Rect area = rectOf(screen->geometry());
    move(window::snapLeft(rectOf(frameGeometry()), area), pos().y());
    move(pos().x(), window::snapTop(rectOf(frameGeometry()), area));
}
