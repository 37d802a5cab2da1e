// The window tests run offscreen on two screens, so desktop and screen centring differ.

#include <QApplication>
#include <QTemporaryDir>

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
    return RUN_ALL_TESTS();
}
