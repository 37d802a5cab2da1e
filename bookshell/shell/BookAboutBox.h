#pragma once
// The about box: what the book says about itself, and the lines of the tool that made it.

#include "bookshell/container/BookReader.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TBookAboutBoxForm : public QDialog {
    Q_OBJECT
public:
    // Fills the box from the reader and keeps no reference to it.
    TBookAboutBoxForm(QWidget* owner, const TBookReader& reader);

    QPlainTextEdit* DescriptionMemo;
    QLabel* LogoImage;
    QLabel* Label2;
    QLabel* Label3;  // tag 0: a web address
    QLabel* Label4;
    QLabel* Label5;  // tag 1: a mail address
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;  // tag 1
    QPushButton* OkButton;

    // Opens the clicked link label's caption through the desktop; mail addresses as mailto:.
    void LabelsClick(QLabel* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The date as the about box writes it: the user's short date format, date only.
QString BookDateText(double bookDate);
