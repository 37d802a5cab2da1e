// The window tests run offscreen on two screens, so desktop and screen centring differ.

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) == "offscreen") {
        std::string config = folder.filePath("screens.json").toStdString();
        std::ofstream(config) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
            "screens": [{"name": "primary", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
                        {"name": "second", "x": 1024, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    }
    // The engine's sandbox cannot start as root.
    if (geteuid() == 0) setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // An error report no test waits for (a port taken meanwhile by another test program) would
    // block its modal loop for good: close it and fail instead.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            if (!box->property("SeenByWatchdog").toBool()) {
                box->setProperty("SeenByWatchdog", true);
                continue;
            }
            ADD_FAILURE() << "unexpected error report: " << box->text().toStdString();
            box->reject();
        }
    });
    watchdog.start(2000);
    return RUN_ALL_TESTS();
}
