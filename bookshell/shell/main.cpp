// bookshell: the e-book viewer. The book is the file named by the first argument, or the
// viewer's own executable with the book appended.

#include "bookshell/shell/BookMain.h"
#include "common/ErrorReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QElapsedTimer started;
    started.start();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the web engine asks for it
    QApplication app(argc, argv);
    SetApplicationTitle("eBook");

    std::unique_ptr<TBookMainForm> form;
    try {
        form = std::make_unique<TBookMainForm>(app.arguments());
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
        return 1;
    }
    // Start-up figure for bench/startup.sh: time to the first page loaded, then quit.
    if (const char* report = std::getenv("BOOKSHELL_REPORT_LOAD"); report && *report == '1') {
        QObject::connect(form.get(), &TBookMainForm::PageLoaded, &app, [&](bool ok) {
            std::printf("%s %lld ms\n", ok ? "loaded" : "failed", static_cast<long long>(started.elapsed()));
            std::fflush(stdout);
            app.exit(ok ? 0 : 1);
        });
    }
    form->show();
    return app.exec();
}
