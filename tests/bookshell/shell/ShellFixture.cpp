/*
 * Supports the window tests with files in one temporary folder, a bounded event pump and plain
 * blocking sockets. WriteBook turns pages into container bytes and hands them to WriteFile; the
 * folder and the counter behind the file names are shared by the whole test program. HttpGet
 * bypasses Qt and blocks its caller until the answer ends, while WaitFor and CatchErrorReport keep
 * the event loop turning.
 */
#include "tests/bookshell/shell/ShellFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace {

QTemporaryDir& Folder() {
    // Made at the first call and removed with its content when the program exits.
    static QTemporaryDir folder;
    return folder;
}

// Numbers the files book1.bin, book2.bin and so on, so a later file does not overwrite an earlier
// one.
int Counter = 0;

int ConnectTo(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    // A server that accepts but stays silent ends a read after 10 seconds instead of hanging the
    // test.
    timeval timeout{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return s;
}

}  // namespace

QString WriteFile(const std::string& bytes) {
    QString path = Folder().filePath(QString("book%1.bin").arg(++Counter));
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    return path;
}

QString WriteBook(const TBookLayout& header, const std::vector<TPage>& pages) {
    TBookWriter writer;
    writer.Header = header;
    for (const TPage& page : pages) writer.AddEntry(page.Name, MakeBlob(page.Content));
    return WriteFile(writer.ToBytes());
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met in the last round of events still counts.
    return done();
}

int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the kernel picks a free one and getsockname reads it back.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

std::string HttpGet(int port, const std::string& target) {
    int s = ConnectTo(port);
    if (s < 0) return "";
    std::string request = "GET " + target + " HTTP/1.0\r\n\r\n";
    (void)!write(s, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    for (ssize_t n; answer.size() < (1 << 20) && (n = read(s, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    close(s);
    return answer.substr(0, answer.find("\r\n"));
}

TErrorReport CatchErrorReport(const std::function<void()>& action) {
    TErrorReport report;
    QTimer poll;
    poll.setInterval(20);
    // A modal box holds action() in its own event loop, where this timer still fires; accept()
    // then lets action() go on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || box->objectName() != "ErrorReport") continue;
            report.Shown = true;
            report.Title = box->windowTitle();
            report.Text = box->text();
            report.ErrorIcon = box->icon() == QMessageBox::Critical;
            box->accept();
        }
    });
    poll.start();
    action();
    // Gives a box that opens only after action() has returned another 200 ms to be seen.
    WaitFor([&] { return report.Shown; }, 200);
    return report;
}

std::string PngPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toStdString();
}
