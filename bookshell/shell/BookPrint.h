#pragma once
// Printing the page shown: the engine lays the page out as PDF, and each PDF page is drawn onto
// the printer with the header and footer lines around it.

#include "bookshell/shell/BookCaption.h"

#include <QObject>
#include <QString>

#include <memory>

class QPrinter;
class QWebEnginePage;

inline constexpr const char* PrintHeader = "&w&bPage &p of &P";
inline constexpr const char* PrintFooter = "&u&b&d";

class TBookPrintJob : public QObject {
    Q_OBJECT
public:
    // windowTitle, address and date fill &w, &u and &d.
    TBookPrintJob(std::unique_ptr<QPrinter> printer, QString windowTitle, QString address, QString date,
                  QObject* parent = nullptr);
    ~TBookPrintJob() override;
    // Lays the page out and prints it; Finished follows, and the job deletes itself.
    void Start(QWebEnginePage* page);

signals:
    void Finished(bool success);

private:
    bool PaintPages(const QByteArray& pdf);

    std::unique_ptr<QPrinter> Printer;
    TPrintFields Fields;
};
