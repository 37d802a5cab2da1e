/*
 * Sets the starting state of panels and drives the timer component. The TTimer setters store a
 * value and call UpdateTimer, which alone starts or stops the QTimer; each timeout then reaches
 * the handler through RunHandler and Timer.
 */
#include "pageplayer/toolkit/ExtCtrls.h"

#include <algorithm>
#include <climits>

// Alignment, color and dock manager start as TPanel's Default entries say.
TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
    FAlignment = Tk::TAlignment::taCenter;
    SetColor(clBtnFace);
    FUseDockManager = true;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    // Goes through RunHandler so that an exception from the handler meets the runner and not the
    // event loop. With this as context, the connection ends with the component.
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { RunHandler([this] { Timer(); }); });
}

void TTimer::SetEnabled(bool on) {
    if (on == FEnabled)
        return;
    FEnabled = on;
    UpdateTimer();
}

void TTimer::SetInterval(uint milliseconds) {
    if (milliseconds == FInterval)
        return;
    FInterval = milliseconds;
    UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& handler) {
    FOnTimer = handler;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    // Stopped first, so that a failed condition below leaves the timer idle.
    FTimer.stop();
    // QTimer takes an int, so an interval of 3000000000 runs as 2147483647.
    if (FInterval != 0 && FEnabled && FOnTimer.Assigned())
        FTimer.start(int(std::min<uint>(FInterval, INT_MAX)));
}

void TTimer::Timer() {
    // Checked again because the handler's object may have been destroyed since the timer was
    // started; the QPointer is null then and the tick does nothing.
    if (FOnTimer.Assigned())
        FOnTimer.Code.invoke(FOnTimer.Data.data(), Qt::DirectConnection, Q_ARG(QObject*, this));
}

