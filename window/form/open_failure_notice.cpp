#include "window/form/open_failure_notice.h"

#include <QMessageBox>
#include <QPushButton>

const QString kOpenFailureText = QStringLiteral("无法打开网页，请复制下面的网址到浏览器中打开：");

QMessageBox* showOpenFailureNotice(QWidget* parent, const QString& url) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("无法打开网页"));
    // The URL holds text typed by the user: never read it as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(kOpenFailureText + QLatin1Char('\n') + url);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->show();
    return box;
}
