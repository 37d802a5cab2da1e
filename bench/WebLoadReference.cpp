// The start-up reference: a bare web view that loads one URL, prints the time from the start of
// main to its first loadFinished, and quits. Started by startup.sh.

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char* argv[]) {
    QElapsedTimer started;
    started.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: webload_reference URL\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&](bool ok) {
        std::printf("%s %lld ms\n", ok ? "loaded" : "failed", static_cast<long long>(started.elapsed()));
        std::fflush(stdout);
        app.exit(ok ? 0 : 1);
    });
    view.resize(800, 600);
    view.show();
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
