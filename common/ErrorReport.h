#pragma once
// The application's default error report: what an exception escaping an event handler ends in.

#include <QString>

#include <exception>
#include <functional>

// The application title: the caption of the error report (and the programs' taskbar text).
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The message as shown: a full stop is appended unless the last character already is one or
// sorts before it.
QString ErrorReportText(const QString& message);

// Modal box with the application title, an error icon, OK and the message; the program goes on.
// The box's window carries the property "ErrorReport", so that activation tracking can tell it
// from the application's own windows.
void ShowErrorReport(const QString& message);

// Runs an event handler; an exception that escapes it is reported and swallowed.
void RunHandler(const std::function<void()>& handler);
