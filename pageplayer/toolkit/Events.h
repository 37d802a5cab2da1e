#pragma once
// Events are method pointers: the object and the published operation that handles the event.
// Each event type is its own property type, so that an operation can be checked against the
// parameters the event passes.

#include "pageplayer/toolkit/TkTypes.h"

#include <QMetaMethod>
#include <QPointer>

#include <functional>
#include <vector>

// Where handlers that the event loop starts (timers, a film's frame step) run. The loop must not see
// an exception, so the application passes its error report here; until then an escaping exception
// is logged. A null runner puts the logging one back.
using THandlerRunner = void (*)(const std::function<void()>& handler);
void SetHandlerRunner(THandlerRunner run);
void RunHandler(const std::function<void()>& handler);

struct TMethod {
    QPointer<QObject> Data;
    QMetaMethod Code;

    bool Assigned() const { return Data && Code.isValid(); }
    bool operator==(const TMethod& other) const { return Data == other.Data && Code == other.Code; }
};

struct TNotifyEvent : TMethod {};
struct TMouseEvent : TMethod {};
struct TMouseMoveEvent : TMethod {};
struct TKeyEvent : TMethod {};
struct TKeyPressEvent : TMethod {};
struct TDragDropEvent : TMethod {};
struct TDragOverEvent : TMethod {};
struct TEndDragEvent : TMethod {};
struct TStartDragEvent : TMethod {};
struct TStartDockEvent : TMethod {};
struct TCanResizeEvent : TMethod {};
struct TConstrainedResizeEvent : TMethod {};
struct TDockDropEvent : TMethod {};
struct TDockOverEvent : TMethod {};
struct TGetSiteInfoEvent : TMethod {};
struct TUnDockEvent : TMethod {};
struct TCloseEvent : TMethod {};
struct TCloseQueryEvent : TMethod {};
struct TMouseWheelEvent : TMethod {};
struct TMouseWheelUpDownEvent : TMethod {};
struct TShortCutEvent : TMethod {};
struct TMenuDrawItemEvent : TMethod {};
struct TMenuMeasureItemEvent : TMethod {};
struct TProgressEvent : TMethod {};

// Opaque parameter types of events that the player never raises.
struct TDragObject;
struct TDragDockObject;
struct TCanvas;
struct TWMKey;
Q_DECLARE_OPAQUE_POINTER(TDragObject*)
Q_DECLARE_OPAQUE_POINTER(TDragDockObject*)
Q_DECLARE_OPAQUE_POINTER(TCanvas*)
Q_DECLARE_OPAQUE_POINTER(TWMKey*)

// The parameter types an event passes, or nullptr when the type is no event type.
const std::vector<QMetaType>* EventParameters(QMetaType eventType);

// Whether the operation can handle events of that type: the same parameter types, no result.
bool MethodSuitsEvent(const QMetaMethod& method, QMetaType eventType);
