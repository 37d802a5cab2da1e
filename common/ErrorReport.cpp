/*
 * Shows exceptions escaping a handler in a modal box, whose title is kept as a property of the
 * application object.
 */
#include "common/ErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QVariant>
#include <QWindow>

namespace {
const char* const TitleProperty = "ApplicationTitle";
}

void SetApplicationTitle(const QString& title) {
    // Without an application object the title is dropped, so set it after that object is created.
    if (auto* app = QCoreApplication::instance()) app->setProperty(TitleProperty, title);
}

QString ApplicationTitle() {
    auto* app = QCoreApplication::instance();
    QVariant title = app ? app->property(TitleProperty) : QVariant();
    return title.isValid() ? title.toString() : QCoreApplication::applicationName();
}

QString ErrorReportText(const QString& message) {
    // Compares character codes: "Failed" gains a full stop, while "Done!" stays, as '!' sorts
    // before '.'.
    if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
    return message;
}

void ShowErrorReport(const QString& message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorReportText(message), QMessageBox::Ok);
    box.setObjectName("ErrorReport");
    box.winId();  // creates the window now, so the property is there before it is activated
    if (box.windowHandle()) box.windowHandle()->setProperty("ErrorReport", true);
    box.exec();
}

void RunHandler(const std::function<void()>& handler) {
    try {
        // Only exceptions derived from std::exception are reported; others pass through to the
        // caller.
        handler();
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}
