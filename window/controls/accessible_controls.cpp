#include "window/controls/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <type_traits>

#include "window/controls/click_label.h"
#include "window/controls/click_tracker.h"
#include "window/controls/picture_box.h"

namespace {

// A control that answers clicks offers the press action, which does what a click does; a label
// without a name of its own is named by its text. Labels and pictures still take no focus they
// do not take otherwise.
template <typename Control>
class AccessibleClickable : public QAccessibleWidget {
  public:
    AccessibleClickable(Control* control, QAccessible::Role role)
        : QAccessibleWidget(control, role) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if constexpr (std::is_base_of_v<QLabel, Control>) {
            if (kind == QAccessible::Name && text.isEmpty())
                text = control()->text();
        }
        return text;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (control()->clicks()->answersClicks())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && control()->clicks()->answersClicks())
            control()->clicks()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

  private:
    Control* control() const { return static_cast<Control*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (className == QLatin1String("ClickLabel"))
        return new AccessibleClickable<ClickLabel>(static_cast<ClickLabel*>(object),
                                                   QAccessible::StaticText);
    if (className == QLatin1String("PictureBox"))
        return new AccessibleClickable<PictureBox>(static_cast<PictureBox*>(object),
                                                   QAccessible::Graphic);
    // The frameless top-level window is a window, not a filler inside one.
    if (className == QLatin1String("MainWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    (void)installed;
}
